/*
 * Changes an ordered vector and its lookup index together, for inventory pairs and for references
 * due an event. The pair table stores slot numbers, not pairs, so a pair must be in the vector
 * before it is indexed. The reference list asks its set first and searches the vector just for a
 * removal.
 */
#include "ziz/game/state/ref_lists.hpp"

#include <algorithm>
#include <bit>

namespace ziz::game {

// ---- temporary inventory references ------------------------------------------------

TempInventoryRefs::TempInventoryRefs(std::initializer_list<Pair> pairs) {
  for (const Pair& p : pairs) push_back(p);
}

TempInventoryRefs& TempInventoryRefs::operator=(std::initializer_list<Pair> pairs) {
  clear();
  for (const Pair& p : pairs) push_back(p);
  return *this;
}

std::size_t TempInventoryRefs::home_of(Pair pair) const {
  const std::uint64_t key = (static_cast<std::uint64_t>(pair.first) << 32) | pair.second;
  return hash_(key) & (buckets_.size() - 1);
}

std::optional<std::size_t> TempInventoryRefs::slot_of(Pair pair) const {
  if (buckets_.empty()) return std::nullopt;
  // The probe ends because at least half the buckets stay free; the mask wraps it from the last
  // bucket to the first.
  for (std::size_t b = home_of(pair);; b = (b + 1) & (buckets_.size() - 1)) {
    const std::uint32_t held = buckets_[b];
    if (held == 0) return std::nullopt;
    if (pairs_[held - 1] == pair) return held - 1;
  }
}

void TempInventoryRefs::index(std::uint32_t slot) {
  // With 8 pairs indexed in 16 buckets, the next call makes 32. That rebuild already indexes this
  // slot, so the loop below finds the pair and returns without counting it twice.
  if ((indexed_ + 1) * 2 > buckets_.size()) rebuild(std::max<std::size_t>(16, buckets_.size() * 2));
  for (std::size_t b = home_of(pairs_[slot]);; b = (b + 1) & (buckets_.size() - 1)) {
    std::uint32_t& held = buckets_[b];
    if (held == 0) {
      held = slot + 1;
      ++indexed_;
      return;
    }
    if (pairs_[held - 1] == pairs_[slot]) return;  // the earlier slot stays the pair's
  }
}

void TempInventoryRefs::rebuild(std::size_t buckets) {
  buckets_.assign(buckets, 0);
  indexed_ = 0;
  for (std::size_t slot = 0; slot < pairs_.size(); ++slot) {
    // Only the first slot of each pair is indexed, and slots come in order.
    for (std::size_t b = home_of(pairs_[slot]);; b = (b + 1) & (buckets_.size() - 1)) {
      std::uint32_t& held = buckets_[b];
      if (held == 0) {
        held = static_cast<std::uint32_t>(slot + 1);
        ++indexed_;
        break;
      }
      if (pairs_[held - 1] == pairs_[slot]) break;
    }
  }
}

void TempInventoryRefs::push_back(Pair pair) {
  pairs_.push_back(pair);
  index(static_cast<std::uint32_t>(pairs_.size() - 1));
}

void TempInventoryRefs::resize(std::size_t n) {
  const std::size_t before = pairs_.size();
  pairs_.resize(n);
  if (n < before) {
    // Old buckets may name slots now gone. For n = 9 the new table has bit_ceil(18) = 32 buckets,
    // for 0 it has 16.
    rebuild(std::max<std::size_t>(16, std::bit_ceil(n * 2)));
  } else if (n > before) {
    index(static_cast<std::uint32_t>(before));  // the pairs added are alike
  }
}

void TempInventoryRefs::clear() {
  pairs_.clear();
  buckets_.clear();
  indexed_ = 0;
}

// ---- references due an OnLoad event ------------------------------------------------

PendingOnLoad::PendingOnLoad(std::vector<std::uint32_t> refs) : refs_(std::move(refs)) {
  listed_.reserve(refs_.size());
  listed_.insert(refs_.begin(), refs_.end());
}

void PendingOnLoad::add(std::uint32_t ref) {
  if (listed_.insert(ref).second) refs_.push_back(ref);
}

void PendingOnLoad::remove(std::uint32_t ref) {
  // Repeats given to the constructor stay in refs_ while listed_ holds one, so all copies go
  // together.
  if (listed_.erase(ref) != 0) std::erase(refs_, ref);
}

void PendingOnLoad::clear() {
  refs_.clear();
  listed_.clear();
}

}  // namespace ziz::game
