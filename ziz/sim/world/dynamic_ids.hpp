#pragma once
// The range of ids that references made during play take.

#include <cstdint>

namespace ziz::sim {

using FormId = std::uint32_t;

// References created during play take ids from here to 0xFFFFFFFF.
inline constexpr FormId DYNAMIC_FIRST = 0xFF000000;

}  // namespace ziz::sim
