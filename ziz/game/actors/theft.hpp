#pragma once
// Theft: SendStealingAlarm's judgement of the player taking what another
// owns.

#include <cstdint>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// True when taking `count` of `item` from the target was a crime (also when
// only karma was charged because stealing sends no alarm); false when the
// target has no owner or the player counts as its owner.
bool crime_on_steal(Game& game, FormId target, FormId item, std::uint32_t count);

}  // namespace ziz::game
