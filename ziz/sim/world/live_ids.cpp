#include "ziz/sim/world/live_ids.hpp"

#include <algorithm>

namespace ziz::sim {

namespace {

// Small enough that shifting within a block is one short move, large enough
// that the block list stays a few thousand entries for a whole world.
constexpr std::size_t BLOCK_IDS = 512;

}  // namespace

const FormId& LiveIds::const_iterator::operator*() const { return ids_->blocks_[block_][at_]; }

LiveIds::const_iterator& LiveIds::const_iterator::operator++() {
  if (++at_ == ids_->blocks_[block_].size()) {
    ++block_;
    at_ = 0;
  }
  return *this;
}

LiveIds::const_iterator& LiveIds::const_iterator::operator--() {
  if (at_ == 0) {
    --block_;
    at_ = ids_->blocks_[block_].size();
  }
  --at_;
  return *this;
}

std::size_t LiveIds::block_for(FormId id) const {
  return static_cast<std::size_t>(std::ranges::lower_bound(lasts_, id) - lasts_.begin());
}

std::pair<LiveIds::const_iterator, bool> LiveIds::insert(FormId id) {
  // Ids mostly arrive in order: one past the last needs no search.
  std::size_t b = !lasts_.empty() && lasts_.back() < id ? blocks_.size() : block_for(id);
  if (b == blocks_.size()) {
    // Past the last id: ids arriving in order fill each block whole.
    if (blocks_.empty() || blocks_.back().size() >= BLOCK_IDS) {
      blocks_.emplace_back().reserve(BLOCK_IDS);
      lasts_.push_back(id);
    }
    blocks_.back().push_back(id);
    lasts_.back() = id;
    ++size_;
    return {const_iterator(this, blocks_.size() - 1, blocks_.back().size() - 1), true};
  }
  // One search in the block finds the id or where it goes.
  auto at = std::ranges::lower_bound(blocks_[b], id);
  if (at != blocks_[b].end() && *at == id)
    return {const_iterator(this, b, static_cast<std::size_t>(at - blocks_[b].begin())), false};
  if (blocks_[b].size() >= BLOCK_IDS) {
    // A full block splits in two halves before it would regrow.
    std::vector<FormId>& full = blocks_[b];
    const auto half = static_cast<std::ptrdiff_t>(full.size() / 2);
    std::vector<FormId> upper;
    upper.reserve(BLOCK_IDS);
    upper.assign(full.begin() + half, full.end());
    full.resize(static_cast<std::size_t>(half));
    lasts_[b] = full.back();
    const FormId upper_last = upper.back();
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
    lasts_.insert(lasts_.begin() + static_cast<std::ptrdiff_t>(b) + 1, upper_last);
    if (id > lasts_[b]) ++b;
    at = std::ranges::lower_bound(blocks_[b], id);
  }
  std::vector<FormId>& block = blocks_[b];
  at = block.insert(at, id);
  ++size_;
  return {const_iterator(this, b, static_cast<std::size_t>(at - block.begin())), true};
}

LiveIds::const_iterator LiveIds::insert(const_iterator, FormId id) { return insert(id).first; }

LiveIds::size_type LiveIds::erase(FormId id) {
  const std::size_t b = block_for(id);
  if (b == blocks_.size()) return 0;
  std::vector<FormId>& block = blocks_[b];
  auto at = std::ranges::lower_bound(block, id);
  if (*at != id) return 0;
  block.erase(at);
  --size_;
  if (block.empty()) {
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    lasts_.erase(lasts_.begin() + static_cast<std::ptrdiff_t>(b));
  } else {
    lasts_[b] = block.back();
  }
  return 1;
}

void LiveIds::clear() {
  // The memory goes too: the set is cleared once its world is taken apart.
  std::vector<std::vector<FormId>>().swap(blocks_);
  std::vector<FormId>().swap(lasts_);
  size_ = 0;
}

LiveIds::const_iterator LiveIds::lower_bound(FormId id) const {
  const std::size_t b = block_for(id);
  if (b == blocks_.size()) return end();
  const std::vector<FormId>& block = blocks_[b];
  return {this, b, static_cast<std::size_t>(std::ranges::lower_bound(block, id) - block.begin())};
}

LiveIds::const_iterator LiveIds::find(FormId id) const {
  const_iterator it = lower_bound(id);
  return it != end() && *it == id ? it : end();
}

bool LiveIds::contains(FormId id) const { return find(id) != end(); }

}  // namespace ziz::sim
