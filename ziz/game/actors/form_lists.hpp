#pragma once
// Form lists as the running game holds them.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The members of a form list, changed at run time or as the game data
// gives them; empty for a form that is no form list.
std::vector<FormId> form_list_members(const Game& game, FormId list);

}  // namespace ziz::game
