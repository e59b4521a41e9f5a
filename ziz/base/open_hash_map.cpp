#include "ziz/base/open_hash_map.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace ziz {

void ProbeIndex::grow(std::size_t entries) {
  // Entries are numbered in 32 bits below NONE, and the 32 bits of hash a
  // slot keeps place it among at most 2^32 slots.
  constexpr std::uint64_t MAX_ENTRIES = std::uint64_t{1} << 31;
  if (entries > MAX_ENTRIES) throw std::length_error("ProbeIndex: too many entries");
  const auto count =
      static_cast<std::size_t>(std::max<std::uint64_t>(MIN_SLOTS, std::bit_ceil(std::uint64_t{entries} * 2)));
  std::vector<Slot> slots(count);
  const std::size_t mask = count - 1;
  for (const Slot& s : slots_) {
    if (s.entry == NONE) continue;
    std::size_t i = s.hash & mask;
    while (slots[i].entry != NONE) i = (i + 1) & mask;
    slots[i] = s;
  }
  slots_ = std::move(slots);
}

}  // namespace ziz
