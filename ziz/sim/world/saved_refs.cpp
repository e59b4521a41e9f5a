#include "ziz/sim/world/saved_refs.hpp"

#include <algorithm>
#include <array>

namespace ziz::sim {

SavedRefs::SavedRefs(const SavedRefs& other) {
  // The copy's slots follow the id order: the first id first.
  snap::FlatMap<FormId, std::uint32_t>::container_type order;
  try {
    blocks_.reserve((other.size() + BLOCK - 1) / BLOCK);
    wanted_ = other.size();
    order.reserve(other.size());
    for (const auto& [id, state] : other) {
      // A copy moved in, as a fill moves its states in: one way to fill a slot.
      const std::uint32_t at = put_slot(id, RefState(state));
      order.emplace_back(id, at);
    }
    order_ = snap::FlatMap<FormId, std::uint32_t>::from_entries(std::move(order), true);
    wanted_ = 0;
  } catch (...) {
    for (const auto& [id, at] : order) std::destroy_at(slot(at));
    release_blocks();
    throw;
  }
}

SavedRefs::SavedRefs(SavedRefs&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      order_(std::move(other.order_)),
      free_(std::move(other.free_)),
      used_(std::exchange(other.used_, 0)),
      room_end_(std::exchange(other.room_end_, 0)),
      wanted_(std::exchange(other.wanted_, 0)) {
  other.blocks_.clear();
  other.order_.clear();
  other.free_.clear();
}

SavedRefs& SavedRefs::operator=(const SavedRefs& other) {
  if (this != &other) *this = SavedRefs(other);
  return *this;
}

SavedRefs& SavedRefs::operator=(SavedRefs&& other) noexcept {
  if (this == &other) return *this;
  clear();
  blocks_ = std::move(other.blocks_);
  order_ = std::move(other.order_);
  free_ = std::move(other.free_);
  used_ = std::exchange(other.used_, 0);
  room_end_ = std::exchange(other.room_end_, 0);
  wanted_ = std::exchange(other.wanted_, 0);
  other.blocks_.clear();
  other.order_.clear();
  other.free_.clear();
  return *this;
}

SavedRefs::~SavedRefs() { clear(); }

void SavedRefs::clear() noexcept {
  for (const auto& [id, at] : order_) std::destroy_at(slot(at));
  order_.clear();
  free_.clear();
  release_blocks();
}

void SavedRefs::release_blocks() noexcept {
  std::vector<std::unique_ptr<std::byte[]>>().swap(blocks_);
  used_ = 0;
  room_end_ = 0;
  wanted_ = 0;
}

std::uint32_t SavedRefs::take_slot() {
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
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(room * sizeof(value_type)));
    used_ = static_cast<std::uint32_t>(first);
    room_end_ = static_cast<std::uint32_t>(first + room);
  }
  return used_++;
}

void SavedRefs::give_back(std::uint32_t at) noexcept {
  std::destroy_at(slot(at));
  // An erase that cannot file its slot leaves the slot unused: no state is lost.
  try {
    free_.push_back(at);
  } catch (...) {
  }
}

void SavedRefs::order_by_id(std::vector<std::pair<FormId, std::uint32_t>>& put_order) {
  // Ascending id, a byte of the id at a time from the lowest: four stable
  // passes with no comparison, where a comparison sort of as many references
  // takes several times as long. Equal ids keep the order they were put in.
  std::vector<std::pair<FormId, std::uint32_t>> other(put_order.size());
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (const auto& e : put_order) ++start[((e.first >> shift) & 0xFF) + 1];
    // A byte that every id shares moves nothing.
    if (std::ranges::find(start, put_order.size()) != start.end()) continue;
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const auto& e : put_order) other[start[(e.first >> shift) & 0xFF]++] = e;
    put_order.swap(other);
  }
  std::vector<std::pair<FormId, std::uint32_t>>().swap(other);
  auto kept = put_order.begin();
  for (auto it = put_order.begin(); it != put_order.end(); ++it) {
    if (kept != put_order.begin() && std::prev(kept)->first == it->first) give_back(it->second);
    else *kept++ = *it;
  }
  put_order.erase(kept, put_order.end());
  order_ = snap::FlatMap<FormId, std::uint32_t>::from_entries(std::move(put_order), true);
}

std::vector<bool> SavedRefs::live_slots() const {
  std::vector<bool> live(used_, false);
  for (const auto& [id, at] : order_) live[at] = true;
  return live;
}

bool operator==(const SavedRefs& a, const SavedRefs& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace ziz::sim
