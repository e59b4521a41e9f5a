#pragma once
// Form lists as the running game holds them: the entries scripts added,
// newest first, before the members the game data gives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The members of a form list; empty for a form that is no form list.
std::vector<FormId> form_list_members(const Game& game, FormId list);
// The same members for a command that walks a list a script named: the
// running script's steps pay for them first, and a run that cannot pay
// gets none (the command answers its failure and changes nothing).
std::optional<std::vector<FormId>> paid_form_list_members(Game& game, FormId list);
// Member `index` of those, without copying them; none past the last.
std::optional<FormId> form_list_member(const Game& game, FormId list, std::size_t index);
bool form_list_contains(const Game& game, FormId list, FormId form);
// The same search of a list a script named, its members paid from the
// running script's steps; false when the run cannot pay.
bool paid_form_list_contains(Game& game, FormId list, FormId form);

}  // namespace ziz::game
