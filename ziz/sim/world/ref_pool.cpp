#include "ziz/sim/world/ref_pool.hpp"

#include <algorithm>

#include "ziz/base/os_memory.hpp"

namespace ziz::sim {

RefPool::RefPool(RefPool&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      free_(std::move(other.free_)),
      used_(std::exchange(other.used_, 0)),
      room_end_(std::exchange(other.room_end_, 0)),
      wanted_(std::exchange(other.wanted_, 0)),
      pages_(other.pages_) {
  other.blocks_.clear();
  other.free_.clear();
}

RefPool& RefPool::operator=(RefPool&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  free_ = std::move(other.free_);
  used_ = std::exchange(other.used_, 0);
  room_end_ = std::exchange(other.room_end_, 0);
  wanted_ = std::exchange(other.wanted_, 0);
  pages_ = other.pages_;
  other.blocks_.clear();
  other.free_.clear();
  return *this;
}

void RefPool::release() noexcept {
  std::vector<std::unique_ptr<std::byte[]>>().swap(blocks_);
  std::vector<std::uint32_t>().swap(free_);
  used_ = 0;
  room_end_ = 0;
  wanted_ = 0;
}

std::uint32_t RefPool::take() {
  if (!free_.empty()) {
    const std::uint32_t at = free_.back();
    free_.pop_back();
    return at;
  }
  if (used_ == room_end_) {
    // A short last block is full: the next block starts at its own place,
    // the slots the short one lacks never handed out.
    const std::size_t first = blocks_.size() * BLOCK;
    const std::size_t room = wanted_ > first ? std::min(wanted_ - first, BLOCK) : BLOCK;
    const std::size_t bytes = room * sizeof(value_type);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    // A block about to be filled state by state from fresh memory: its pages
    // in one call rather than a fault at each.
    if (pages_ == Pages::AtOnce) prefault_pages(blocks_.back().get(), bytes);
    used_ = static_cast<std::uint32_t>(first);
    room_end_ = static_cast<std::uint32_t>(first + room);
  }
  return used_++;
}

void RefPool::file(std::uint32_t at) noexcept {
  try {
    free_.push_back(at);
  } catch (...) {
  }
}

}  // namespace ziz::sim
