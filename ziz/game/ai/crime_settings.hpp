#pragma once
// Crime settings: the numbers the crime rules judge by, from the karma
// globals and the game settings.

#include "ziz/game/state/game.hpp"

namespace ziz::game {

// The ten settings read afresh from the globals and game settings, each
// missing or non-numeric one at its default.
CrimeSettings crime_settings(const Game& game);

// The settings of this game, read on first use and kept from then on.
const CrimeSettings& cached_crime_settings(Game& game);

}  // namespace ziz::game
