/*
 * Sizes the probe index and stores key texts in blocks. A text's 32-bit place packs its block's
 * number and its offset there, so both must stay fixed once handed out.
 */
#include "ziz/base/open_hash_map.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ziz {

std::size_t ProbeIndex::slot_count(std::size_t entries) {
  // Entries are numbered in 32 bits below NONE, and a slot's 32 bits hold
  // its entry's place among at most 2^32 slots.
  constexpr std::uint64_t MAX_ENTRIES = std::uint64_t{1} << 31;
  if (entries > MAX_ENTRIES) throw std::length_error("ProbeIndex: too many entries");
  // For 9 entries, 18 rounds up to 32 slots; 8 or fewer get the least 16.
  return static_cast<std::size_t>(std::max<std::uint64_t>(MIN_SLOTS, std::bit_ceil(std::uint64_t{entries} * 2)));
}

// Blocks keep their order and size, so places held by copied entries name the same texts here.
TextBlocks::TextBlocks(const TextBlocks& o) : used_(o.used_) {
  blocks_.reserve(o.blocks_.size());
  for (const Block& b : o.blocks_) {
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(b.size), b.size});
    std::memcpy(blocks_.back().data.get(), b.data.get(), b.size);
  }
}

std::uint32_t TextBlocks::keep(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("TextBlocks: text too long");
  const auto size = static_cast<std::uint32_t>(text.size());
  if (blocks_.empty() || size > blocks_.back().size - used_) {
    // The block's number has 16 bits of the place, which allows 65536 blocks.
    if (blocks_.size() > OFFSET_MASK) throw std::length_error("TextBlocks: too many blocks");
    const std::uint64_t last = blocks_.empty() ? 0 : blocks_.back().size;
    // A text over 16384 bytes fills a block of exactly its size from offset 0, so even one longer
    // than 65536 has an offset that fits 16 bits.
    const std::uint32_t block =
        size > MAX_BLOCK_BYTES / 4
            ? size
            : std::max(size, static_cast<std::uint32_t>(std::clamp<std::uint64_t>(last * 2, MIN_BLOCK_BYTES, MAX_BLOCK_BYTES)));
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(block), block});
    used_ = 0;
  }
  const auto place = (static_cast<std::uint32_t>(blocks_.size() - 1) << OFFSET_BITS) | used_;
  std::memcpy(blocks_.back().data.get() + used_, text.data(), size);
  used_ += size;
  return place;
}

}  // namespace ziz
