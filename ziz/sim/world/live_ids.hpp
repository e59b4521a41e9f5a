#pragma once
// The ids of every reference with a live state, in ascending order: placed
// references once first touched, and those made during play. A converted save
// touches a hundred thousand references and more, so the ids sit in sorted
// blocks of a few hundred each (four bytes an id, up to twice that after
// splits) rather than in a tree node apiece. A block is found by a binary
// search over the blocks' last ids; one that fills up splits in two.
//
// The first touches of a converted save come in the save's order, not the
// ids': `add` puts an id that is not past the last aside, unsorted, and the
// next read that needs the order (iterating, a search, the size, an insert
// or erase) sorts those put aside and merges them in at once. Readers
// sharing a const set race on nothing: the first of them merges, under a
// lock, and the others wait for it.
//
// Adding, inserting or erasing invalidates every iterator, as a vector's
// changes do.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <ranges>
#include <utility>
#include <vector>

#include "ziz/sim/world/dynamic_ids.hpp"

namespace ziz::sim {

class LiveIds {
 public:
  class const_iterator {
   public:
    using iterator_concept = std::bidirectional_iterator_tag;
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = FormId;
    using difference_type = std::ptrdiff_t;
    using pointer = const FormId*;
    using reference = const FormId&;

    const_iterator() = default;
    const FormId& operator*() const;
    const FormId* operator->() const { return &**this; }
    const_iterator& operator++();
    const_iterator& operator--();
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    const_iterator operator--(int) {
      const_iterator was = *this;
      --*this;
      return was;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.block_ == b.block_ && a.at_ == b.at_;
    }

   private:
    friend class LiveIds;
    const_iterator(const LiveIds* ids, std::size_t block, std::size_t at)
        : ids_(ids), block_(block), at_(at) {}
    const LiveIds* ids_ = nullptr;
    std::size_t block_ = 0;  // past the last block at the end
    std::size_t at_ = 0;
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = const_reverse_iterator;
  using value_type = FormId;
  using key_type = FormId;
  using size_type = std::size_t;

  LiveIds() = default;
  LiveIds(const LiveIds& other);
  LiveIds(LiveIds&& other) noexcept;
  LiveIds& operator=(const LiveIds& other);
  LiveIds& operator=(LiveIds&& other) noexcept;
  ~LiveIds() = default;

  std::pair<const_iterator, bool> insert(FormId id);
  // The hint is not needed: an id past the last goes straight to the end.
  const_iterator insert(const_iterator hint, FormId id);
  // `insert` without its answer, cheap in any order of ids: one not past the
  // last is merged in at the next ordered read. An id there already stays
  // once.
  void add(FormId id);
  // Room for `n` ids more from `add`, wherever they go: the blocks' lists
  // and the ids put aside then take one buffer each rather than doubling.
  void reserve(size_type n);
  size_type erase(FormId id);
  void clear();
  // The set made afresh from `ids`: blocks filled whole from an ascending
  // run, as a saved world's ids come, with no search or settling per id.
  // An id not past the one before it is added as `add` would.
  template <std::ranges::input_range R>
  void assign(R&& ids);

  size_type size() const {
    settle();
    return size_;
  }
  bool empty() const { return size() == 0; }
  // The ids of the dynamic range, from DYNAMIC_FIRST: references made
  // during play.
  size_type dynamic_size() const {
    settle();
    return dynamic_;
  }
  bool contains(FormId id) const;
  const_iterator find(FormId id) const;
  const_iterator lower_bound(FormId id) const;

  const_iterator begin() const {
    settle();
    return {this, 0, 0};
  }
  const_iterator end() const {
    settle();
    return {this, blocks_.size(), 0};
  }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

 private:
  // Small enough that shifting within a block is one short move, large enough
  // that the block list stays a few thousand entries for a whole world.
  static constexpr std::size_t BLOCK_IDS = 512;

  // The ids the blocks will hold, cut into blocks of the usual size.
  class Filler {
   public:
    explicit Filler(std::size_t expected);
    void push(FormId id) {
      if (open_ == nullptr || open_->size() == BLOCK_IDS) open_block();
      open_->push_back(id);
      ++size_;
      if (id >= DYNAMIC_FIRST) ++dynamic_;
    }
    FormId last() const { return open_->back(); }
    bool empty() const { return open_ == nullptr; }
    void into(LiveIds& ids);

   private:
    void open_block();
    std::vector<std::vector<FormId>> blocks_;
    std::vector<FormId>* open_ = nullptr;
    size_type size_ = 0;
    size_type dynamic_ = 0;
  };

  // The first block whose last id is at least `id`, or the block count.
  std::size_t block_for(FormId id) const;
  // Merges the ids put aside, if any, before an ordered read.
  void settle() const {
    if (unsettled_.load(std::memory_order_acquire)) settle_aside();
  }
  void settle_aside() const;
  // Puts the sorted, unique `ids` into the blocks: one by one when they are
  // few beside the set, or by making the blocks afresh from a merge. When it
  // throws, the blocks hold the set they held or some of `ids` more.
  void merge_sorted(const std::vector<FormId>& ids);
  std::pair<const_iterator, bool> insert_settled(FormId id);
  // An id past the last, at the end of the last block or of a new one.
  const_iterator append(FormId id);
  // Room in the block list for one block more, made before a block opens or
  // splits: running out of memory then leaves every id where it was.
  void room_for_a_block();

  // What an ordered read sees, made up to date by whoever reads first once
  // ids were put aside. Never an empty block: a block emptied by an erase
  // goes.
  mutable std::vector<std::vector<FormId>> blocks_;
  mutable std::vector<FormId> lasts_;  // each block's last id, for the search
  mutable size_type size_ = 0;         // the ids in the blocks
  mutable size_type dynamic_ = 0;      // of them, those from DYNAMIC_FIRST
  mutable std::vector<FormId> aside_;  // added below the last, unsorted, maybe present already
  mutable std::atomic<bool> unsettled_{false};  // whether `aside_` holds any
  mutable std::mutex settling_;
};

template <std::ranges::input_range R>
void LiveIds::assign(R&& ids) {
  std::size_t expected = 0;
  if constexpr (std::ranges::sized_range<R>) expected = static_cast<std::size_t>(std::ranges::size(ids));
  Filler filler(expected);
  std::vector<FormId> later;  // out of order, added once the blocks stand
  for (const FormId id : ids) {
    if (filler.empty() || filler.last() < id) filler.push(id);
    else later.push_back(id);
  }
  filler.into(*this);
  // Below the run's last, they are put aside as `add` would put them, moved
  // in whole: nothing left to allocate once the old set is gone.
  if (!later.empty()) {
    aside_ = std::move(later);
    unsettled_.store(true, std::memory_order_relaxed);  // no reader runs beside a change
  }
}

}  // namespace ziz::sim
