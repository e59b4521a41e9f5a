#pragma once
// The player's crime-made faction enmities as readers see them.

namespace ziz::game {

struct Game;

// Brings the player's crime-made enmities up to date before a reader looks
// at them. The crime code records each enmity in `enemy_of_crimes` and
// `enemy_of` as the crime happens, and no rule lets one lapse, so there is
// nothing left to settle when a script asks.
void actor_crime_state(Game& game);

}  // namespace ziz::game
