#include "ziz/base/open_hash_map.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace ziz {

std::size_t ProbeIndex::slot_count(std::size_t entries) {
  // Entries are numbered in 32 bits below NONE, and a slot's 32 bits hold
  // its entry's place among at most 2^32 slots.
  constexpr std::uint64_t MAX_ENTRIES = std::uint64_t{1} << 31;
  if (entries > MAX_ENTRIES) throw std::length_error("ProbeIndex: too many entries");
  return static_cast<std::size_t>(std::max<std::uint64_t>(MIN_SLOTS, std::bit_ceil(std::uint64_t{entries} * 2)));
}

}  // namespace ziz
