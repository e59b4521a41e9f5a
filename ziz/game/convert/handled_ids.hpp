#pragma once
// The save form ids a conversion pass took. A pass walks the change forms
// in file order, and the save keeps them mostly by ascending id: such ids
// are appended to a sorted run, and only an id below the run's end goes to
// a flat table under the keyed hash (the ids come from the save), open
// addressing with linear probes. No tree node per id; only membership is
// ever asked, never an order.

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
    if (run_.empty() || run_.back() < id) {
      if (rest_size_ != 0 && in_rest(id)) return false;
      run_.push_back(id);
      return true;
    }
    if (std::binary_search(run_.begin(), run_.end(), id)) return false;
    return insert_rest(id);
  }
  bool contains(std::uint32_t id) const {
    // A pass asks mostly of the id it is about to append: past the run's end,
    // no search of the run.
    const bool in_run = !run_.empty() && id <= run_.back() && std::binary_search(run_.begin(), run_.end(), id);
    return in_run || (rest_size_ != 0 && in_rest(id));
  }
  // Room on the run for `n` more ids, for a pass that knows how many forms
  // it walks at most; the table of ids out of order still grows as they come.
  void reserve_more(std::size_t n) { run_.reserve(run_.size() + n); }
  std::size_t size() const noexcept { return run_.size() + rest_size_; }
  bool empty() const noexcept { return size() == 0; }
  // The ids in ascending order, for a check that wants them all.
  std::vector<std::uint32_t> sorted() const {
    std::vector<std::uint32_t> out(run_);
    for (std::uint32_t id : rest_)
      if (id != EMPTY) out.push_back(id);
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  // The all-ones id, above every other, always goes onto the run (or is
  // found at its end): it never needs a slot, and so marks an empty one.
  static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;

  bool in_rest(std::uint32_t id) const { return id != EMPTY && rest_[probe(id)] == id; }
  bool insert_rest(std::uint32_t id) {
    if (rest_.empty() || 2 * (rest_size_ + 1) > rest_.size()) grow(rest_.empty() ? 16 : 2 * rest_.size());
    std::uint32_t& slot = rest_[probe(id)];
    if (slot == id) return false;
    slot = id;
    ++rest_size_;
    return true;
  }
  // The id's slot, else the empty slot that ends its run of probes.
  std::size_t probe(std::uint32_t id) const {
    const std::size_t mask = rest_.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash_(id)) & mask;
    while (rest_[i] != EMPTY && rest_[i] != id) i = (i + 1) & mask;
    return i;
  }
  void grow(std::size_t n) {
    std::vector<std::uint32_t> old = std::exchange(rest_, std::vector<std::uint32_t>(n, EMPTY));
    for (std::uint32_t id : old)
      if (id != EMPTY) rest_[probe(id)] = id;
  }

  std::vector<std::uint32_t> run_;  // ascending, each id once
  IdHash hash_;
  std::vector<std::uint32_t> rest_;  // a power of two of slots, at most half full
  std::size_t rest_size_ = 0;        // ids in the table's slots
};

}  // namespace ziz::game
