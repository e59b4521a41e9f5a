#include "ziz/snap/u32_lists_map.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ziz::snap {

bool operator==(const U32List& a, const U32List& b) noexcept {
  return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.ids(), b.ids(), a.size_ * sizeof(std::uint32_t)) == 0);
}

U32Block::~U32Block() { std::free(data_); }

void U32Block::reallocate(std::size_t capacity) {
  if (capacity == 0) {
    std::free(data_);
    data_ = nullptr;
  } else {
    if (capacity > SIZE_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
    void* grown = std::realloc(data_, capacity * sizeof(std::uint32_t));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<std::uint32_t*>(grown);
  }
  capacity_ = capacity;
}

std::uint32_t* U32Block::room_for(std::size_t n) {
  if (capacity_ - size_ < n) reallocate(std::max(size_ + n, capacity_ + capacity_ / 2));
  return data_ + size_;
}

void U32Block::reserve(std::size_t n) {
  if (n > capacity_) reallocate(n);
}

void U32Block::trim() {
  if (size_ < capacity_) reallocate(size_);
}

U32ListsMap::U32ListsMap(std::initializer_list<std::pair<std::uint32_t, std::vector<std::uint32_t>>> lists) {
  for (const auto& [key, ids] : lists) assign(key, ids);
}

U32ListsMap::U32ListsMap(const U32ListsMap& o) : entries_(o.entries_) {
  // The entries still point into `o`'s block; copy the lists out of it.
  repack(SIZE_MAX, 0, o.ids_held());
}

U32ListsMap& U32ListsMap::operator=(const U32ListsMap& o) {
  if (this != &o) {
    U32ListsMap copy(o);
    *this = std::move(copy);
  }
  return *this;
}

const U32List& U32ListsMap::at(std::uint32_t key) const {
  const auto it = find(key);
  if (it == end()) throw std::out_of_range("U32ListsMap::at: no such key");
  return it->second;
}

std::size_t U32ListsMap::ids_held() const noexcept {
  std::size_t n = 0;
  for (const auto& e : entries_) n += e.second.size_;
  return n;
}

std::size_t U32ListsMap::entry(std::uint32_t key) {
  if (rooms_.size() != entries_.size()) {
    // The first change to a table read whole: each list has room for its ids.
    rooms_.clear();
    rooms_.reserve(entries_.size());
    for (const auto& e : entries_) rooms_.push_back(e.second.size_);
  }
  const auto [it, made] = entries_.try_emplace(key);
  const auto i = static_cast<std::size_t>(it - entries_.begin());
  if (made) {
    try {
      rooms_.insert(rooms_.begin() + static_cast<std::ptrdiff_t>(i), 0);
    } catch (...) {
      rooms_.clear();  // the rooms are taken from the lists again next time
      throw;
    }
  }
  return i;
}

void U32ListsMap::repack(std::size_t grown, std::size_t grown_room, std::size_t capacity) {
  U32Block block;
  block.reserve(capacity);
  const bool rooms = rooms_.size() == entries_.size();
  std::size_t i = 0;
  for (auto& e : entries_) {
    U32List& list = e.second;
    const std::size_t room = i == grown ? grown_room : list.size_;
    std::uint32_t* at = block.room_for(room);  // never reallocates: the capacity holds every list
    if (list.size_ != 0) std::memcpy(at, list.ids(), list.size_ * sizeof(std::uint32_t));
    block.grow_by(room);
    list.set_ids(at);
    if (rooms) rooms_[i] = static_cast<std::uint32_t>(room);
    ++i;
  }
  // A copy's lists have no more room than their ids.
  if (!rooms) rooms_.clear();
  block_ = std::move(block);
}

void U32ListsMap::make_room(std::size_t i, std::size_t need) {
  if (need > UINT32_MAX) throw std::length_error("U32ListsMap: a list of more than 2^32 - 1 ids");
  U32List& list = list_at(i);
  const std::size_t room =
      std::min<std::size_t>(UINT32_MAX, std::max<std::size_t>({need, 2 * std::size_t{rooms_[i]}, 4}));
  if (block_.capacity() - block_.size() >= room) {
    // Moved to the end of the block; the ids it leaves behind are dropped
    // when the block is next repacked.
    std::uint32_t* at = block_.room_for(room);
    if (list.size_ != 0) std::memmove(at, list.ids(), list.size_ * sizeof(std::uint32_t));
    block_.grow_by(room);
    list.set_ids(at);
    rooms_[i] = static_cast<std::uint32_t>(room);
    return;
  }
  // A full block is repacked with as much room again as its lists hold, so
  // that repacking stays rare however the lists take turns growing.
  const std::size_t held = ids_held() - list.size_ + room;
  repack(i, room, 2 * held);
}

void U32ListsMap::append(std::uint32_t key, std::uint32_t id) {
  const std::size_t i = entry(key);
  U32List& list = list_at(i);
  if (list.size_ == rooms_[i]) make_room(i, std::size_t{list.size_} + 1);
  list.ids()[list.size_++] = id;
}

void U32ListsMap::assign(std::uint32_t key, std::span<const std::uint32_t> ids) {
  // The ids may be this table's own, which making room can move.
  const std::vector<std::uint32_t> copy(ids.begin(), ids.end());
  const std::size_t i = entry(key);
  U32List& list = list_at(i);
  list.size_ = 0;
  if (copy.size() > rooms_[i]) make_room(i, copy.size());
  if (!copy.empty()) std::memcpy(list.ids(), copy.data(), copy.size() * sizeof(std::uint32_t));
  list.size_ = static_cast<std::uint32_t>(copy.size());
}

void U32ListsMap::clear() noexcept {
  entries_.clear();
  rooms_.clear();
  block_ = U32Block();
}

Result<U32ListsMap> read_u32_lists_map(SnapReader& r) {
  const std::uint64_t count = ZIZ_TRY(read_varint(r));
  U32ListsMap out;
  FlatMap<std::uint32_t, U32List>::container_type items;
  reserve_capped(items, r, count);
  U32Block& block = out.block_;
  bool in_key_order = true;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint32_t key = ZIZ_TRY(read_u32(r));
    const std::uint64_t ids = ZIZ_TRY(read_varint(r));
    // Decoded straight into the block, which grows as ids arrive rather
    // than by what the count claims.
    for (std::uint64_t got = 0; got < ids;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(ids - got, U32_RUN));
      std::uint32_t* at = block.room_for(want);
      const std::size_t n = take_buffered_u32s(r, at, want);
      block.grow_by(n);
      got += n;
      if (n < want) {
        at[n] = ZIZ_TRY(read_u32(r));
        block.grow_by(1);
        ++got;
      }
    }
    if (ids > UINT32_MAX) return fail("a list of {} ids, more than a table holds", ids);
    if (!items.empty() && !(items.back().first < key)) in_key_order = false;
    // Where the list starts is set once the block stops moving.
    U32List list;
    list.size_ = static_cast<std::uint32_t>(ids);
    items.emplace_back(key, list);
  }
  block.trim();
  std::uint32_t* at = block.data();
  for (auto& e : items) {
    e.second.set_ids(at);
    at += e.second.size_;
  }
  // Sorted by key, of equal keys the later one kept, as a map read entry by
  // entry keeps it; the ids of the lists dropped stay unused in the block.
  out.entries_ = FlatMap<std::uint32_t, U32List>::from_entries(std::move(items), in_key_order);
  return out;
}

}  // namespace ziz::snap
