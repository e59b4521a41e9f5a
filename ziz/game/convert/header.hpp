#pragma once
// The port save's header and thumbnail, filled from the converted game once
// it is saved.

#include <cstdint>
#include <vector>

#include "ziz/save/port_header.hpp"

namespace ziz::game {

struct Conversion;
struct GameSnapshot;

void make_save_header(Conversion& c, const GameSnapshot& snapshot, save::SaveHeader& header,
                      std::vector<std::uint8_t>& thumbnail);

// A clock value as the header's whole number: truncated toward zero, 0 below
// 0 and for NaN and the infinities, the largest u32 above 4294967040.
std::uint32_t clock_whole(float value);

}  // namespace ziz::game
