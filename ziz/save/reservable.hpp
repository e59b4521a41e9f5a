#pragma once

// How much room a reader of save bytes makes for a list whose count the
// file gives: never more than the bytes left could hold at the list's
// smallest item, nor than a cap past which the list grows with what it reads.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ziz::save {

inline std::size_t reservable_items(std::uint64_t count, std::size_t remaining, std::size_t min_size,
                                    std::size_t cap) {
  const std::uint64_t fit = remaining / std::max<std::size_t>(min_size, 1);
  return static_cast<std::size_t>(std::min<std::uint64_t>({count, fit, cap}));
}

}  // namespace ziz::save
