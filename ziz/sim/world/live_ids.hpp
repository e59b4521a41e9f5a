#pragma once
// The ids of every reference with a live state, in ascending order: placed
// references once first touched, and those made during play. A converted save
// touches a hundred thousand references and more, so the ids sit in sorted
// blocks of a few hundred each (four bytes an id, up to twice that after
// splits) rather than in a tree node apiece. A block is found by a binary
// search over the blocks' last ids; one that fills up splits in two.
//
// Inserting or erasing invalidates every iterator, as a vector's does.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace ziz::sim {

using FormId = std::uint32_t;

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

  std::pair<const_iterator, bool> insert(FormId id);
  // The hint is not needed: an id past the last goes straight to the end.
  const_iterator insert(const_iterator hint, FormId id);
  size_type erase(FormId id);
  void clear();

  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool contains(FormId id) const;
  const_iterator find(FormId id) const;
  const_iterator lower_bound(FormId id) const;

  const_iterator begin() const { return {this, 0, 0}; }
  const_iterator end() const { return {this, blocks_.size(), 0}; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

 private:
  // The first block whose last id is at least `id`, or the block count.
  std::size_t block_for(FormId id) const;

  // Never an empty block: a block emptied by an erase goes.
  std::vector<std::vector<FormId>> blocks_;
  std::vector<FormId> lasts_;  // each block's last id, for the search
  size_type size_ = 0;
};

}  // namespace ziz::sim
