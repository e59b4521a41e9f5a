#pragma once
// A set of 32-bit ids (form ids, save form ids) in one open-addressed array
// under the keyed hash, at most half full: one probe run per insert or look-up
// and no node per id. The ids come from files, hence the keyed hash. It keeps
// no order; code that walks ids in order keeps a sorted structure.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ziz/base/hash.hpp"

namespace ziz {

class IdSet {
 public:
  IdSet() = default;

  std::size_t size() const noexcept { return size_ + (has_zero_ ? 1 : 0); }
  bool empty() const noexcept { return size() == 0; }

  // True when `id` was not there before.
  bool insert(std::uint32_t id) {
    if (id == 0) {
      const bool fresh = !has_zero_;
      has_zero_ = true;
      return fresh;
    }
    if (2 * (size_ + 1) > slots_.size()) grow(slots_.empty() ? 16 : 2 * slots_.size());
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(id);; i = (i + 1) & mask) {
      if (slots_[i] == id) return false;
      if (slots_[i] == 0) {
        slots_[i] = id;
        ++size_;
        return true;
      }
    }
  }

  bool contains(std::uint32_t id) const noexcept {
    if (id == 0) return has_zero_;
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(id);; i = (i + 1) & mask) {
      if (slots_[i] == id) return true;
      if (slots_[i] == 0) return false;
    }
  }
  std::size_t count(std::uint32_t id) const noexcept { return contains(id) ? 1 : 0; }

  // The ids in ascending order, made anew on each call.
  std::vector<std::uint32_t> sorted() const {
    std::vector<std::uint32_t> out;
    out.reserve(size());
    if (has_zero_) out.push_back(0);
    for (std::uint32_t id : slots_)
      if (id != 0) out.push_back(id);
    std::sort(out.begin(), out.end());
    return out;
  }

  void clear() noexcept {
    slots_.clear();
    size_ = 0;
    has_zero_ = false;
  }

 private:
  std::size_t home(std::uint32_t id) const noexcept {
    return static_cast<std::size_t>(sip13_word(key_, id)) & (slots_.size() - 1);
  }
  void grow(std::size_t slots) {
    std::vector<std::uint32_t> old(slots, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t id : old) {
      if (id == 0) continue;
      std::size_t i = home(id);
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = id;
    }
  }

  HashKey key_ = current_hash_key();
  std::vector<std::uint32_t> slots_;  // 0 marks a free slot; the id 0 is `has_zero_`
  std::size_t size_ = 0;              // ids in `slots_`
  bool has_zero_ = false;
};

}  // namespace ziz
