#pragma once
// A table of "game.snap" mapping a form id to a list of form ids: the
// references of each cell, the placed containers. A world has tens of
// thousands of such lists, most a few dozen ids long; every list's ids live
// in one block owned by the table, each entry a range into it, so reading
// the table makes one allocation instead of one a list, and dropping the
// world frees one.
//
// Entries are sorted by key, as in `FlatMap`, and read the same way:
// `find`, `at`, `contains`, iteration over `std::pair<key, U32List>`. The
// lists are views: a list taken from the table is valid until the table is
// changed, as an iterator is.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "ziz/snap/flat_map.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

class U32ListsMap;

// One list of a `U32ListsMap`: the ids in the order they were given.
class U32List {
 public:
  using value_type = std::uint32_t;
  using size_type = std::size_t;
  using const_iterator = const std::uint32_t*;
  using iterator = const_iterator;

  U32List() = default;

  const std::uint32_t* begin() const noexcept { return data(); }
  const std::uint32_t* end() const noexcept { return data() + size_; }
  const std::uint32_t* data() const noexcept { return ids(); }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::uint32_t operator[](std::size_t i) const noexcept { return ids()[i]; }
  std::uint32_t front() const noexcept { return ids()[0]; }
  std::uint32_t back() const noexcept { return ids()[size_ - 1]; }
  operator std::span<const std::uint32_t>() const noexcept { return {ids(), size_}; }

  // Lists are equal by their ids, wherever they are held.
  friend bool operator==(const U32List& a, const U32List& b) noexcept;

 private:
  friend class U32ListsMap;
  friend Result<U32ListsMap> read_u32_lists_map(SnapReader& r);

  std::uint32_t* ids() const noexcept {
    std::uint32_t* p;
    std::memcpy(&p, at_, sizeof p);
    return p;
  }
  void set_ids(std::uint32_t* p) noexcept { std::memcpy(at_, &p, sizeof p); }

  // Where the list's ids start, in 4-byte halves: a list aligned as its ids
  // makes a table's entry, key and list, 16 bytes rather than 24.
  // Sized from `void*`, of the same size as the ids' pointer: the pointer's
  // own type over its element's reads to the compiler as an array's length
  // mistaken.
  static_assert(sizeof(void*) == sizeof(std::uint32_t*));
  std::uint32_t at_[sizeof(void*) / sizeof(std::uint32_t)] = {};
  std::uint32_t size_ = 0;
};

// The ids of every list, grown with `realloc` so that growing or trimming a
// large block remaps its pages instead of copying them.
class U32Block {
 public:
  U32Block() = default;
  U32Block(U32Block&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)),
        size_(std::exchange(o.size_, 0)),
        capacity_(std::exchange(o.capacity_, 0)) {}
  U32Block& operator=(U32Block&& o) noexcept {
    swap(o);
    return *this;
  }
  U32Block(const U32Block&) = delete;
  U32Block& operator=(const U32Block&) = delete;
  ~U32Block();

  std::uint32_t* data() noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  // Room for `n` ids past the end, growing by half at least: the space
  // past `data() + size()`, to be taken with `grow_by`.
  std::uint32_t* room_for(std::size_t n);
  void grow_by(std::size_t n) noexcept { size_ += n; }
  void reserve(std::size_t n);
  // Gives back the capacity past the ids held.
  void trim();
  void swap(U32Block& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
  }

 private:
  void reallocate(std::size_t capacity);

  std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class U32ListsMap {
 public:
  using key_type = std::uint32_t;
  using mapped_type = U32List;
  using value_type = std::pair<std::uint32_t, U32List>;
  using const_iterator = FlatMap<std::uint32_t, U32List>::const_iterator;
  using iterator = const_iterator;
  using size_type = std::size_t;

  U32ListsMap() = default;
  // Lists in any key order; a repeated key keeps the later list.
  U32ListsMap(std::initializer_list<std::pair<std::uint32_t, std::vector<std::uint32_t>>> lists);
  U32ListsMap(const U32ListsMap& o);
  U32ListsMap& operator=(const U32ListsMap& o);
  // Moving keeps the block, so the lists stay where they are.
  U32ListsMap(U32ListsMap&&) noexcept = default;
  U32ListsMap& operator=(U32ListsMap&&) noexcept = default;

  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  const_iterator cbegin() const noexcept { return entries_.begin(); }
  const_iterator cend() const noexcept { return entries_.end(); }
  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }

  const_iterator lower_bound(std::uint32_t key) const noexcept { return entries_.lower_bound(key); }
  const_iterator find(std::uint32_t key) const noexcept { return entries_.find(key); }
  bool contains(std::uint32_t key) const noexcept { return entries_.contains(key); }
  std::size_t count(std::uint32_t key) const noexcept { return contains(key) ? 1 : 0; }
  // Throws `std::out_of_range` for a key not in the table.
  const U32List& at(std::uint32_t key) const;

  // For tables built by hand. Each keeps the other lists' ids, but may move
  // them: lists and iterators taken before are no longer valid.
  // Adds `id` at the end of the key's list, making the list if it is new.
  void append(std::uint32_t key, std::uint32_t id);
  // Makes the key's list these ids (none: an empty list, which still counts
  // as an entry).
  void assign(std::uint32_t key, std::span<const std::uint32_t> ids);
  void assign(std::uint32_t key, std::initializer_list<std::uint32_t> ids) {
    assign(key, std::span<const std::uint32_t>(ids.begin(), ids.size()));
  }
  void clear() noexcept;

  friend bool operator==(const U32ListsMap& a, const U32ListsMap& b) noexcept { return a.entries_ == b.entries_; }

 private:
  friend Result<U32ListsMap> read_u32_lists_map(SnapReader& r);

  // The place of the key's list among the entries, made empty if the key is
  // new.
  std::size_t entry(std::uint32_t key);
  // Gives the list at `i` room for at least `need` ids, its ids kept.
  void make_room(std::size_t i, std::size_t need);
  // Copies every list into a new block of `capacity` ids (at least what the
  // lists hold), each with room for its ids alone but the one at `grown`,
  // which gets `grown_room`. Drops the ids no list holds any more.
  void repack(std::size_t grown, std::size_t grown_room, std::size_t capacity);
  std::size_t ids_held() const noexcept;
  U32List& list_at(std::size_t i) noexcept { return entries_.begin()[static_cast<std::ptrdiff_t>(i)].second; }

  FlatMap<std::uint32_t, U32List> entries_;
  // For a table built by hand, the ids the block keeps for each list from
  // its start on, by the list's place among the entries: a list appended to
  // while it has room grows in place. A table read whole has none, each
  // list's room its ids, until it is first changed.
  std::vector<std::uint32_t> rooms_;
  U32Block block_;
};

// A varint count of entries, each a u32 key and a u32 list; a repeated key
// keeps the later list.
Result<U32ListsMap> read_u32_lists_map(SnapReader& r);

}  // namespace ziz::snap
