#pragma once
// The time-based easing of a HUD value between two ends: shape 1 ramps in
// and out over a sixth of the duration, 2 is a triangle and 3 a sawtooth
// (both repeating every duration), any other shape runs once and holds.

#include <cstdint>

namespace ziz::game {

double hud_bar_ease(double start, double end, double duration, std::uint8_t shape, double elapsed);

}  // namespace ziz::game
