#pragma once
// Random bytes from the operating system: getrandom on Linux, the system's
// preferred generator through BCryptGenRandom on Windows.

#include <cstdint>
#include <span>

#include "ziz/base/result.hpp"

namespace ziz {

// Fills all of `out`, or fails with the system's reason.
Result<void> os_random_bytes(std::span<std::uint8_t> out);

// What the process draws its keys with; tests pass fakes.
using RandomFill = Result<void> (*)(std::span<std::uint8_t>);

}  // namespace ziz
