#include "ziz/sim/world/ref_pool.hpp"

#include <algorithm>
#include <new>

#include "ziz/base/os_memory.hpp"

namespace ziz::sim {

RefPool::IdSlots::IdSlots(std::size_t n) : size_(n) {
  if (n == 0) return;
  if (n * sizeof(IdSlot) >= HugePages::PAGE_BYTES) pages_ = HugePages::map(n * sizeof(IdSlot));
  if (pages_.data() != nullptr) {
    data_ = std::uninitialized_fill_n(reinterpret_cast<IdSlot*>(pages_.data()), n, IdSlot{}) - n;
    return;
  }
  heap_ = std::make_unique<IdSlot[]>(n);
  data_ = heap_.get();
}

RefPool::RefPool(RefPool&& other) noexcept
    : huge_(std::move(other.huge_)),
      huge_at_(std::exchange(other.huge_at_, 0)),
      huge_next_(std::exchange(other.huge_next_, 0)),
      huge_present_(std::exchange(other.huge_present_, 0)),
      huge_planned_(std::exchange(other.huge_planned_, 0)),
      blocks_(std::move(other.blocks_)),
      free_(std::move(other.free_)),
      used_(std::exchange(other.used_, 0)),
      room_end_(std::exchange(other.room_end_, 0)),
      wanted_(std::exchange(other.wanted_, 0)),
      index_(std::exchange(other.index_, IdIndex{})),
      pages_(other.pages_) {
  other.blocks_.clear();
  other.huge_.clear();
  other.free_.clear();
}

RefPool& RefPool::operator=(RefPool&& other) noexcept {
  if (this == &other) return *this;
  // This pool's blocks go before the huge pages they may lie in.
  blocks_ = std::move(other.blocks_);
  huge_ = std::move(other.huge_);
  huge_at_ = std::exchange(other.huge_at_, 0);
  huge_next_ = std::exchange(other.huge_next_, 0);
  huge_present_ = std::exchange(other.huge_present_, 0);
  huge_planned_ = std::exchange(other.huge_planned_, 0);
  free_ = std::move(other.free_);
  used_ = std::exchange(other.used_, 0);
  room_end_ = std::exchange(other.room_end_, 0);
  wanted_ = std::exchange(other.wanted_, 0);
  index_ = std::exchange(other.index_, IdIndex{});
  pages_ = other.pages_;
  other.blocks_.clear();
  other.huge_.clear();
  other.free_.clear();
  return *this;
}

void RefPool::reserve(std::size_t n) {
  const std::size_t blocks = (n + BLOCK - 1) / BLOCK;
  blocks_.reserve(blocks);
  const std::size_t coming = blocks > blocks_.size() ? blocks - blocks_.size() : 0;
  std::size_t held = 0;
  for (std::size_t r = huge_at_; r < huge_.size(); ++r)
    held += (huge_[r].size() - (r == huge_at_ ? huge_next_ : 0)) / BLOCK_BYTES;
  // Mapped only once the heap gives a fresh block (`new_block`).
  huge_planned_ = coming > held ? coming - held : 0;
}

RefPool::Block RefPool::new_block(std::size_t bytes) {
  if (std::byte* huge = huge_room(bytes)) return Block(huge, BlockFree{false});
  Block heap(new std::byte[bytes]);
  if (huge_planned_ == 0) return heap;
  // Heap memory that is in already (what the work before gave back) faults
  // nothing in: the planned blocks take it first. The first fresh block says
  // the heap has no more, and the rest planned goes into huge pages.
  // Untouched, they hold nothing.
  if (pages_resident(heap.get(), bytes)) {
    --huge_planned_;
    return heap;
  }
  std::size_t run = huge_planned_ * BLOCK_BYTES;
  // A last huge page the blocks would fill less than half is left to the
  // heap, for it would hold more idle than filled; one filled half or more
  // is taken, for the heap's fresh 4 KiB pages cost more to bring in, one by
  // one, than its idle rest is worth.
  if (const std::size_t part = run % HugePages::PAGE_BYTES; part < HugePages::PAGE_BYTES / 2)
    run -= part;
  else
    run += HugePages::PAGE_BYTES - part;
  huge_planned_ = 0;
  if (run == 0) return heap;
  try {
    huge_.reserve(huge_.size() + 1);
  } catch (const std::bad_alloc&) {
    return heap;  // the heap's block serves as well: no put fails for want of huge pages
  }
  HugePages pages = HugePages::map(run);
  if (pages.size() < bytes) return heap;
  huge_.push_back(std::move(pages));
  return Block(huge_room(bytes), BlockFree{false});
}

std::byte* RefPool::huge_room(std::size_t bytes) noexcept {
  for (; huge_at_ < huge_.size(); ++huge_at_, huge_next_ = 0, huge_present_ = 0)
    if (huge_[huge_at_].size() - huge_next_ >= bytes) return huge_[huge_at_].data() + huge_next_;
  return nullptr;
}

void RefPool::huge_present_to(std::size_t end) noexcept {
  if (end <= huge_present_) return;
  // The bytes of the block just taken that lie past those present: the
  // huge page they reach into comes in whole with them.
  std::byte* const run = huge_[huge_at_].data();
  const auto from = std::max(huge_present_, static_cast<std::size_t>(blocks_.back().get() - run));
  prefault_pages(run + from, end - from);
  // The huge page the block ends in came in whole, unless the system gave
  // small pages there, its end then still out (or reached by the block): the
  // next blocks bring theirs in themselves.
  constexpr std::size_t PAGE = HugePages::PAGE_BYTES;
  constexpr std::size_t TAIL = std::size_t{64} << 10;
  const std::size_t page_end = (end - 1) / PAGE * PAGE + PAGE;  // runs are whole huge pages
  huge_present_ = pages_resident(run + page_end - TAIL, TAIL) ? page_end : end;
}

void RefPool::release() noexcept {
  std::vector<Block>().swap(blocks_);
  std::vector<HugePages>().swap(huge_);
  huge_at_ = 0;
  huge_next_ = 0;
  huge_present_ = 0;
  huge_planned_ = 0;
  std::vector<std::uint32_t>().swap(free_);
  used_ = 0;
  room_end_ = 0;
  wanted_ = 0;
  index_ = IdIndex{};
}

std::uint32_t RefPool::take() {
  forget_index();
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
    blocks_.push_back(new_block(bytes));
    const bool huge = !blocks_.back().get_deleter().heap;
    if (huge) huge_next_ += bytes;
    // A block about to be filled state by state from fresh memory: its pages
    // in one call rather than a fault at each. A huge page comes in whole at
    // the first block that touches it, so the blocks after it in that page
    // make no call: most of the seventy would find their pages present.
    if (pages_ == Pages::AtOnce) {
      if (huge) huge_present_to(huge_next_);
      else prefault_pages(blocks_.back().get(), bytes);
    }
    used_ = static_cast<std::uint32_t>(first);
    room_end_ = static_cast<std::uint32_t>(first + room);
  }
  return used_++;
}

void RefPool::file(std::uint32_t at) noexcept {
  forget_index();
  try {
    free_.push_back(at);
  } catch (...) {
  }
}

}  // namespace ziz::sim
