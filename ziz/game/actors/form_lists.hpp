#pragma once
// Form lists as the running game holds them: the entries scripts added,
// newest first, before the members the game data gives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The members of a form list; empty for a form that is no form list.
std::vector<FormId> form_list_members(const Game& game, FormId list);
// Member `index` of those, without copying them; none past the last.
std::optional<FormId> form_list_member(const Game& game, FormId list, std::size_t index);
bool form_list_contains(const Game& game, FormId list, FormId form);

// IsInList and AddFormToFormList.
FunctionFamily form_list_functions();

}  // namespace ziz::game
