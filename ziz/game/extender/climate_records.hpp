#pragma once
// A climate's weather list as the game sees it: a list scripts rewrote,
// else the record's "WLST" entries.

#include <cstdint>
#include <vector>

#include "ziz/game/extender/gaps/gaps_state.hpp"

namespace ziz::game {

struct Game;

// The rewritten list of the climate as asked, else of its clone source,
// else the record's entries that name a weather, in order.
std::vector<ClimateWeather> climate_weather_list(const Game& game, FormId climate);

}  // namespace ziz::game
