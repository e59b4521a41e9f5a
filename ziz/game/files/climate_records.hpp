#pragma once
// A climate's weather list as the game sees it: the list scripts made for
// it, else the record's "WLST" entries.

#include <cstdint>
#include <vector>

#include "ziz/game/extender/jip_record_edits.hpp"

namespace ziz::game {

struct Game;

// The edited list under the id as given, then under the form it was cloned
// from; else the record's entries that name a weather. A chance that is no
// whole number within 64 bits reads as 0.
std::vector<ClimateWeather> climate_weather_list(const Game& game, FormId climate);

}  // namespace ziz::game
