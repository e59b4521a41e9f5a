#pragma once
// The Mister Sandman and Cannibal perk acts: a kill of a sleeper, or a meal
// of a corpse, that completes a few seconds after it began.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Carries out and drops every act whose end has come: a sandman act kills
// its target by the performer, a cannibal act leaves the body eaten.
void run_due_perk_actions(Game& game);

// Starts the killer's sandman act on a sleeper lying in a bed, in place of
// any act the killer had going; false, with nothing started, when it does
// not sleep there or is the player's teammate.
bool sandman_check(Game& game, FormId sleeper, FormId killer);

// Starts the eater's meal of the body, in place of any act it had going.
void cannibal_check(Game& game, FormId body, FormId eater);

}  // namespace ziz::game
