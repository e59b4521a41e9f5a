#include "ziz/sim/world/live_refs.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace ziz::sim {

LiveRefs::LiveRefs(LiveRefs&& other) noexcept
    : hash_(other.hash_),
      index_(std::move(other.index_)),
      pool_(std::move(other.pool_)),
      tags_(std::move(other.tags_)),
      size_(std::exchange(other.size_, 0)),
      hint_(other.hint_.load(std::memory_order_relaxed)) {
  other.tags_.clear();
}

LiveRefs& LiveRefs::operator=(LiveRefs&& other) noexcept {
  if (this == &other) return *this;
  clear();
  hash_ = other.hash_;
  index_ = std::move(other.index_);
  pool_ = std::move(other.pool_);
  tags_ = std::move(other.tags_);
  size_ = std::exchange(other.size_, 0);
  hint_.store(other.hint_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  other.tags_.clear();
  return *this;
}

LiveRefs::~LiveRefs() { clear(); }

void LiveRefs::clear() noexcept {
  for (std::uint32_t at = 0; at < pool_.used(); ++at)
    if (is_live(at)) std::destroy_at(entry(at));
  index_ = {};
  pool_.release();
  std::vector<Tag>().swap(tags_);  // a cleared table holds no memory of its states
  size_ = 0;
  hint_.store(0, std::memory_order_relaxed);
}

void LiveRefs::adopt(RefPool& pool, std::span<const std::pair<FormId, std::uint32_t>> placed) {
  clear();
  bool taken = false;
  try {
    tags_.assign(pool.used(), Tag{});
    for (const auto& [id, at] : placed) tags_[at] = {id, LIVE};
    size_ = placed.size();
    pool_ = std::move(pool);
    taken = true;
    // The index the pool kept finds every state of `placed` when it finds as
    // many: the pool had no slot taken or given back since.
    if (RefPool::IdIndex kept = pool_.take_index(); !kept.slots.empty() && kept.entries == size_) {
      hash_ = IdHash(kept.key);
      index_ = std::move(kept.slots);
    } else {
      // With each id once, the index gives no state back: when it throws,
      // every state is where it came.
      index_all();
    }
  } catch (...) {
    // The pool goes back with its owner's way with new blocks, and the
    // table keeps its own.
    if (taken) pool = std::move(pool_);
    pool_.set_pages(RefPool::Pages::AtOnce);
    index_ = {};
    std::vector<Tag>().swap(tags_);
    size_ = 0;
    throw;
  }
  // The live side's own way with new blocks, and its new states after the
  // ones it takes, so that iteration keeps the order the pool had.
  pool_.set_pages(RefPool::Pages::AtOnce);
  pool_.keep_holes();
}

void LiveRefs::reserve(size_type n) {
  if (const std::size_t slots = index_slots_for(n); slots > index_.size()) grow_index(slots);
  pool_.reserve(n);
  tags_.reserve(n);
  // The tags are written one by one as the states come: the pages of their
  // room come in at once rather than at a fault each.
  prefault_pages(tags_.data() + tags_.size(), (tags_.capacity() - tags_.size()) * sizeof(Tag));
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

const LiveRefs::Slot* LiveRefs::find_slot(FormId id, std::uint64_t hash) const noexcept {
  const Slot* end = index_.data() + index_.size();
  if (size_ == 0) return end;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& s = index_[i];
    if (s.at == EMPTY) return end;
    if (s.id == id) return &s;
  }
}

std::uint32_t LiveRefs::hinted_entry(FormId id) const noexcept {
  const auto holds = [&](std::uint32_t at) { return tags_[at].first == id && tags_[at].second != 0; };
  std::uint32_t at = hint_.load(std::memory_order_relaxed);
  if (at < pool_.used() && holds(at)) return at;
  if (++at < pool_.used() && holds(at)) {
    hint_.store(at, std::memory_order_relaxed);
    return at;
  }
  return pool_.used();
}

std::uint32_t LiveRefs::indexed_entry(FormId id, std::uint64_t hash) const noexcept {
  const Slot* found = find_slot(id, hash);
  if (found == index_.data() + index_.size()) return pool_.used();
  hint_.store(found->at, std::memory_order_relaxed);
  return found->at;
}

std::uint32_t LiveRefs::find_entry(FormId id) const noexcept {
  if (const std::uint32_t at = hinted_entry(id); at != pool_.used()) return at;
  return indexed_entry(id, hash_(id));
}

std::uint32_t LiveRefs::find_entry(FormId id, std::uint64_t hash) const noexcept {
  if (const std::uint32_t at = hinted_entry(id); at != pool_.used()) return at;
  return indexed_entry(id, hash);
}

std::pair<LiveRefs::Slot*, bool> LiveRefs::slot_for(FormId id, std::uint64_t hash) {
  // The index grows only for a new id, so that assigning to a live state
  // keeps iterators valid. A new id goes into the free slot that ends its
  // run, found by the same walk, unless the index grows first.
  if (!index_.empty()) {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
      Slot& s = index_[i];
      if (s.at == EMPTY) {
        if (index_holds(size_ + 1, index_.size())) return {&s, false};
        break;
      }
      if (s.id == id) return {&s, true};
    }
  }
  grow_index(index_.empty() ? 16 : index_.size() * 2);
  const std::size_t mask = index_.size() - 1;
  std::size_t i = static_cast<std::size_t>(hash) & mask;
  while (index_[i].at != EMPTY) i = (i + 1) & mask;
  return {&index_[i], false};
}

void LiveRefs::index_all() {
  const std::size_t slots = index_slots_for(size_);
  index_ = RefPool::IdSlots(slots);
  // The entries by the block of slots their home lies in (a counting sort),
  // then put in block after block: each block's probes stay within a few
  // cache lines.
  const unsigned slot_bits = static_cast<unsigned>(std::countr_zero(slots));
  const unsigned shift = slot_bits > 12 ? slot_bits - 12 : 0;
  std::vector<std::uint32_t> starts((slots >> shift) + 1, 0);
  std::vector<std::uint32_t> homes(pool_.used());
  for (std::uint32_t at = 0; at < pool_.used(); ++at) {
    if (!is_live(at)) continue;
    homes[at] = static_cast<std::uint32_t>(home(tags_[at].first));
    ++starts[(homes[at] >> shift) + 1];
  }
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  // Each entry goes into the order with its id and home, so that the pass
  // that puts them reads one array in turn, not the tags and homes of
  // entries in no order.
  struct Put {
    std::uint32_t at;
    FormId id;
    std::uint32_t home;
  };
  std::vector<Put> order(size_);
  for (std::uint32_t at = 0; at < pool_.used(); ++at)
    if (is_live(at)) order[starts[homes[at] >> shift]++] = Put{at, tags_[at].first, homes[at]};
  std::vector<std::uint32_t>().swap(homes);
  const std::size_t mask = slots - 1;
  for (const auto& [at, id, first] : order) {
    std::size_t i = first;
    while (index_[i].at != EMPTY && index_[i].id != id) i = (i + 1) & mask;
    if (index_[i].at == EMPTY) {
      index_[i] = Slot{id, at};
      continue;
    }
    // The id's second entry (one home, so one block, taken in the pool's
    // order): the first one put keeps it.
    pool_.give_back(at);
    tags_[at] = Tag{};
    --size_;
  }
}

void LiveRefs::grow_index(std::size_t slots) {
  const RefPool::IdSlots old = std::exchange(index_, RefPool::IdSlots(slots));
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
  pool_.give_back(index_[hole].at);
  tags_[index_[hole].at] = Tag{};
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
