#include "ziz/sim/world/live_refs.hpp"

#include <algorithm>
#include <stdexcept>

namespace ziz::sim {

LiveRefs::LiveRefs(LiveRefs&& other) noexcept
    : key_(other.key_),
      index_(std::move(other.index_)),
      chunks_(std::move(other.chunks_)),
      free_(std::move(other.free_)),
      used_(std::exchange(other.used_, 0)),
      size_(std::exchange(other.size_, 0)) {
  other.index_.clear();
}

LiveRefs& LiveRefs::operator=(LiveRefs&& other) noexcept {
  if (this == &other) return *this;
  clear();
  key_ = other.key_;
  index_ = std::move(other.index_);
  chunks_ = std::move(other.chunks_);
  free_ = std::move(other.free_);
  used_ = std::exchange(other.used_, 0);
  size_ = std::exchange(other.size_, 0);
  other.index_.clear();
  return *this;
}

LiveRefs::~LiveRefs() { clear(); }

void LiveRefs::clear() noexcept {
  // The states in the pool's order, chunk after chunk, rather than in the
  // index's scattered one: every entry handed out and not given back holds one.
  std::sort(free_.begin(), free_.end());
  auto given_back = free_.begin();
  for (std::uint32_t at = 0; at < used_; ++at) {
    if (given_back != free_.end() && *given_back == at) {
      ++given_back;
      continue;
    }
    std::destroy_at(entry(at));
  }
  index_.clear();
  chunks_.clear();
  free_.clear();
  used_ = 0;
  size_ = 0;
}

void LiveRefs::abandon_drain(std::uint32_t at) noexcept {
  // `free_` is sorted; the chunks before `at`'s are already given back.
  for (; at < used_; ++at)
    if (!std::binary_search(free_.begin(), free_.end(), at)) std::destroy_at(entry(at));
  index_.clear();
  chunks_.clear();
  free_.clear();
  used_ = 0;
  size_ = 0;
}

void LiveRefs::reserve(size_type n) {
  std::size_t slots = 16;
  while (slots / 2 < n) slots *= 2;
  if (slots > index_.size()) grow_index(slots);
  const std::size_t chunks = (n + CHUNK - 1) / CHUNK;
  chunks_.reserve(chunks);
}

RefState& LiveRefs::at(FormId id) {
  auto it = find(id);
  if (it == end()) throw std::out_of_range("LiveRefs::at: no such reference");
  return it->second;
}

const RefState& LiveRefs::at(FormId id) const {
  auto it = find(id);
  if (it == end()) throw std::out_of_range("LiveRefs::at: no such reference");
  return it->second;
}

const LiveRefs::Slot* LiveRefs::find_slot(FormId id) const noexcept {
  const Slot* end = index_.data() + index_.size();
  if (size_ == 0) return end;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = home(id);; i = (i + 1) & mask) {
    const Slot& s = index_[i];
    if (s.at == EMPTY) return end;
    if (s.id == id) return &s;
  }
}

std::pair<LiveRefs::Slot*, bool> LiveRefs::slot_for(FormId id) {
  // The index grows only for a new id, so that assigning to a live state
  // keeps iterators valid.
  if (const Slot* found = find_slot(id); found != index_.data() + index_.size())
    return {const_cast<Slot*>(found), true};
  // At most half full: most look-ups are of references that have no live
  // state yet, and a miss walks its whole run of probes.
  if (index_.empty() || size_ + 1 > index_.size() / 2) grow_index(index_.empty() ? 16 : index_.size() * 2);
  const std::size_t mask = index_.size() - 1;
  std::size_t i = home(id);
  while (index_[i].at != EMPTY) i = (i + 1) & mask;
  return {&index_[i], false};
}

std::uint32_t LiveRefs::take_entry() {
  if (!free_.empty()) {
    const std::uint32_t at = free_.back();
    free_.pop_back();
    return at;
  }
  if (used_ / CHUNK == chunks_.size()) chunks_.push_back(std::make_unique_for_overwrite<Chunk>());
  return used_++;
}

void LiveRefs::grow_index(std::size_t slots) {
  std::vector<Slot> old = std::exchange(index_, std::vector<Slot>(slots));
  const std::size_t mask = slots - 1;
  for (const Slot& s : old) {
    if (s.at == EMPTY) continue;
    std::size_t i = home(s.id);
    while (index_[i].at != EMPTY) i = (i + 1) & mask;
    index_[i] = s;
  }
}

LiveRefs::size_type LiveRefs::erase(FormId id) {
  const Slot* found = find_slot(id);
  if (found == index_.data() + index_.size()) return 0;
  std::size_t hole = static_cast<std::size_t>(found - index_.data());
  std::destroy_at(entry(index_[hole].at));
  free_.push_back(index_[hole].at);
  --size_;
  // Back-shift: a later entry of the run moves into the hole unless its home
  // lies after the hole (cyclically, up to its own place).
  const std::size_t mask = index_.size() - 1;
  for (std::size_t j = (hole + 1) & mask; index_[j].at != EMPTY; j = (j + 1) & mask) {
    const std::size_t h = home(index_[j].id);
    const bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
    if (stays) continue;
    index_[hole] = index_[j];
    hole = j;
  }
  index_[hole].at = EMPTY;
  return 1;
}

bool ChangedIds::contains(FormId id) const {
  const auto sorted_end = ids_.begin() + static_cast<std::ptrdiff_t>(sorted_);
  return std::binary_search(ids_.begin(), sorted_end, id) || std::find(sorted_end, ids_.end(), id) != ids_.end();
}

void ChangedIds::compact() {
  // Only the ids since the last compaction are out of order, and they mostly
  // come in ascending runs: sort that tail alone and merge it in.
  const auto tail = ids_.begin() + static_cast<std::ptrdiff_t>(sorted_);
  if (!std::is_sorted(tail, ids_.end())) std::sort(tail, ids_.end());
  if (tail != ids_.begin() && tail != ids_.end() && *tail < *(tail - 1))
    std::inplace_merge(ids_.begin(), tail, ids_.end());
  ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  sorted_ = ids_.size();
}

}  // namespace ziz::sim
