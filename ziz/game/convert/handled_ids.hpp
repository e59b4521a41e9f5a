#pragma once
// The save form ids a conversion pass took: one flat table of ids under the
// keyed hash (the ids come from the save), open addressing with linear
// probes, instead of a tree node per id. Only membership is ever asked of
// it; it has no order to give.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz::game {

class HandledIds {
 public:
  // True when the id was not in the set.
  bool insert(std::uint32_t id) {
    if (id == EMPTY) return !std::exchange(has_empty_id_, true);
    if (slots_.empty() || 2 * (size_ + 1) > slots_.size()) grow(slots_.empty() ? 16 : 2 * slots_.size());
    std::uint32_t& slot = slots_[probe(id)];
    if (slot == id) return false;
    slot = id;
    ++size_;
    return true;
  }
  bool contains(std::uint32_t id) const {
    if (id == EMPTY) return has_empty_id_;
    return !slots_.empty() && slots_[probe(id)] == id;
  }
  std::size_t size() const noexcept { return size_ + (has_empty_id_ ? 1 : 0); }
  bool empty() const noexcept { return size() == 0; }
  // The ids in ascending order, for a check that wants them all.
  std::vector<std::uint32_t> sorted() const {
    std::vector<std::uint32_t> out;
    out.reserve(size());
    for (std::uint32_t id : slots_)
      if (id != EMPTY) out.push_back(id);
    if (has_empty_id_) out.push_back(EMPTY);
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  // The one id that cannot sit in a slot marks an empty one; it is kept apart.
  static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;

  // The id's slot, else the empty slot that ends its run of probes.
  std::size_t probe(std::uint32_t id) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(sip13_word(key_, id)) & mask;
    while (slots_[i] != EMPTY && slots_[i] != id) i = (i + 1) & mask;
    return i;
  }
  void grow(std::size_t n) {
    std::vector<std::uint32_t> old = std::exchange(slots_, std::vector<std::uint32_t>(n, EMPTY));
    for (std::uint32_t id : old)
      if (id != EMPTY) slots_[probe(id)] = id;
  }

  HashKey key_ = current_hash_key();
  std::vector<std::uint32_t> slots_;  // a power of two of slots, at most half full
  std::size_t size_ = 0;              // ids in the slots
  bool has_empty_id_ = false;
};

}  // namespace ziz::game
