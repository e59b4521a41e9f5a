/*
 * Hashes the arguments into one 64-bit state and takes numbered draws from it, so equal arguments
 * give equal masks and nothing is stored between calls. The draws decide in turn whether there are
 * mods, how many, and which.
 */
#include "ziz/game/rules/weapon_mods.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace ziz::game {

namespace {

constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

std::uint8_t weapon_mod_roll(std::uint64_t seed, std::uint32_t actor, std::uint32_t weapon, std::uint32_t counter,
                             std::int32_t level, std::uint8_t available) {
  std::array<std::uint8_t, 3> candidates{};
  std::size_t n = 0;
  for (const std::uint8_t bit : {1, 2, 4})
    if ((available & bit) != 0) candidates[n++] = bit;
  if (n == 0) return 0;

  const std::uint64_t s = seed ^ (std::uint64_t{actor} * 0xD6E8FEB86659FD93ull) ^
                          (std::uint64_t{weapon} * 0xAC9C4FF10C5A0000ull) ^ (std::uint64_t{counter} * GOLDEN) ^
                          0x4E5043574D4F4453ull;
  // Each k gives its own number, so a skipped draw does not shift the later ones.
  const auto draw = [&](std::uint64_t k) { return mix(s + k * GOLDEN); };

  // Twice the level in 32 bits, wrapping as the game's does.
  const std::int32_t twice = static_cast<std::int32_t>(static_cast<std::uint32_t>(level) * 2u);
  // Level 3 gives 10 percent, level 20 gives 40, and level 30 or any negative level gives 60.
  const std::uint64_t limit = level < 0 ? 60 : static_cast<std::uint64_t>(std::min(60, std::max(10, twice)));
  if (draw(1) % 100 >= limit) return 0;

  std::size_t count = 1;
  if (n == 2) count = draw(2) % 100 >= 80 ? 2 : 1;
  if (n == 3) {
    const std::uint64_t d = draw(2) % 100;
    count = d < 75 ? 1 : d < 95 ? 2 : 3;
  }
  // A partial shuffle from the back: the first `count` candidates end up as the random choice.
  if (n >= 2) std::swap(candidates[n - 1], candidates[draw(3) % n]);
  if (n == 3) std::swap(candidates[1], candidates[draw(4) % 2]);

  std::uint8_t mask = 0;
  for (std::size_t i = 0; i < count; ++i) mask |= candidates[i];
  return mask;
}

}  // namespace ziz::game
