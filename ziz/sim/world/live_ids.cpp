#include "ziz/sim/world/live_ids.hpp"

#include <algorithm>
#include <array>

namespace ziz::sim {

namespace {

// Sorts `ids`: a few thousand and more by their digits, eleven bits at a
// time from the lowest, which is linear where a comparison sort of the
// touches of a whole save is not; a pass whose digit all share moves
// nothing and is skipped (ids of one plugin share their top bits).
void sort_ids(std::vector<FormId>& ids) {
  if (std::ranges::is_sorted(ids)) return;
  if (ids.size() < 2048) {
    std::ranges::sort(ids);
    return;
  }
  constexpr unsigned BITS = 11;
  constexpr std::size_t DIGITS = std::size_t{1} << BITS;
  constexpr unsigned PASSES = (32 + BITS - 1) / BITS;
  std::array<std::array<std::uint32_t, DIGITS>, PASSES> counts{};  // a save holds far fewer than 2^32 ids
  for (const FormId id : ids)
    for (unsigned pass = 0; pass < PASSES; ++pass) ++counts[pass][(id >> (pass * BITS)) & (DIGITS - 1)];
  std::vector<FormId> other(ids.size());
  FormId* from = ids.data();
  FormId* to = other.data();
  const std::size_t n = ids.size();
  for (unsigned pass = 0; pass < PASSES; ++pass) {
    const unsigned shift = pass * BITS;
    std::array<std::uint32_t, DIGITS>& at = counts[pass];
    if (at[(from[0] >> shift) & (DIGITS - 1)] == n) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : at) sum += std::exchange(c, sum);
    for (std::size_t i = 0; i < n; ++i) to[at[(from[i] >> shift) & (DIGITS - 1)]++] = from[i];
    std::swap(from, to);
  }
  if (from == other.data()) ids.swap(other);
}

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

LiveIds::LiveIds(const LiveIds& other) {
  other.settle();
  blocks_ = other.blocks_;
  lasts_ = other.lasts_;
  size_ = other.size_;
  dynamic_ = other.dynamic_;
}

LiveIds::LiveIds(LiveIds&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      lasts_(std::move(other.lasts_)),
      size_(std::exchange(other.size_, 0)),
      dynamic_(std::exchange(other.dynamic_, 0)),
      aside_(std::move(other.aside_)),
      unsettled_(other.unsettled_.exchange(false)) {
  other.blocks_.clear();
  other.lasts_.clear();
  other.aside_.clear();
}

LiveIds& LiveIds::operator=(const LiveIds& other) {
  if (this != &other) *this = LiveIds(other);
  return *this;
}

LiveIds& LiveIds::operator=(LiveIds&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  lasts_ = std::move(other.lasts_);
  size_ = std::exchange(other.size_, 0);
  dynamic_ = std::exchange(other.dynamic_, 0);
  aside_ = std::move(other.aside_);
  unsettled_.store(other.unsettled_.exchange(false));
  other.blocks_.clear();
  other.lasts_.clear();
  other.aside_.clear();
  return *this;
}

std::size_t LiveIds::block_for(FormId id) const {
  return static_cast<std::size_t>(std::ranges::lower_bound(lasts_, id) - lasts_.begin());
}

LiveIds::Filler::Filler(std::size_t expected) { blocks_.reserve((expected + BLOCK_IDS - 1) / BLOCK_IDS); }

void LiveIds::Filler::open_block() {
  std::vector<FormId> block;
  block.reserve(BLOCK_IDS);
  blocks_.push_back(std::move(block));
  open_ = &blocks_.back();
}

void LiveIds::Filler::into(LiveIds& ids) {
  std::vector<FormId> lasts;
  lasts.reserve(blocks_.size());
  for (const std::vector<FormId>& block : blocks_) lasts.push_back(block.back());
  ids.clear();
  ids.blocks_ = std::move(blocks_);
  ids.lasts_ = std::move(lasts);
  ids.size_ = size_;
  ids.dynamic_ = dynamic_;
  open_ = nullptr;
  size_ = 0;
  dynamic_ = 0;
}

LiveIds::const_iterator LiveIds::append(FormId id) {
  // Ids arriving in order fill each block whole.
  if (blocks_.empty() || blocks_.back().size() >= BLOCK_IDS) {
    std::vector<FormId> block;
    block.reserve(BLOCK_IDS);
    room_for_a_block();
    blocks_.push_back(std::move(block));
    lasts_.push_back(id);
  }
  blocks_.back().push_back(id);
  lasts_.back() = id;
  ++size_;
  if (id >= DYNAMIC_FIRST) ++dynamic_;
  return const_iterator(this, blocks_.size() - 1, blocks_.back().size() - 1);
}

void LiveIds::room_for_a_block() {
  // Doubling, as the lists would grow by themselves; a list that cannot
  // grow throws here, before a block is cut or half made.
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 1);
  if (lasts_.size() == lasts_.capacity()) lasts_.reserve(lasts_.size() * 2 + 1);
}

std::pair<LiveIds::const_iterator, bool> LiveIds::insert(FormId id) {
  settle();
  return insert_settled(id);
}

std::pair<LiveIds::const_iterator, bool> LiveIds::insert_settled(FormId id) {
  // Ids mostly arrive in order: one past the last needs no search.
  std::size_t b = !lasts_.empty() && lasts_.back() < id ? blocks_.size() : block_for(id);
  if (b == blocks_.size()) return {append(id), true};
  // One search in the block finds the id or where it goes.
  auto at = std::ranges::lower_bound(blocks_[b], id);
  if (at != blocks_[b].end() && *at == id)
    return {const_iterator(this, b, static_cast<std::size_t>(at - blocks_[b].begin())), false};
  if (blocks_[b].size() >= BLOCK_IDS) {
    // A full block splits in two halves before it would regrow.
    room_for_a_block();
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
  if (id >= DYNAMIC_FIRST) ++dynamic_;
  return {const_iterator(this, b, static_cast<std::size_t>(at - block.begin())), true};
}

LiveIds::const_iterator LiveIds::insert(const_iterator, FormId id) { return insert(id).first; }

void LiveIds::add(FormId id) {
  // Past the last (also with ids aside, all below it), it goes in at once.
  if (blocks_.empty() || lasts_.back() < id) {
    append(id);
    return;
  }
  aside_.push_back(id);
  unsettled_.store(true, std::memory_order_relaxed);  // no reader runs beside a change
}

void LiveIds::reserve(size_type n) {
  const std::size_t blocks = blocks_.size() + (n + BLOCK_IDS - 1) / BLOCK_IDS;
  blocks_.reserve(blocks);
  lasts_.reserve(blocks);
  aside_.reserve(aside_.size() + n);
}

void LiveIds::settle_aside() const {
  const std::lock_guard lock(settling_);
  if (!unsettled_.load(std::memory_order_relaxed)) return;  // another reader merged them meanwhile
  // Every member is mutable: the set is the same set, now in order.
  LiveIds& self = const_cast<LiveIds&>(*this);
  sort_ids(self.aside_);
  self.aside_.erase(std::unique(self.aside_.begin(), self.aside_.end()), self.aside_.end());
  self.merge_sorted(self.aside_);
  std::vector<FormId>().swap(self.aside_);
  unsettled_.store(false, std::memory_order_release);
}

void LiveIds::merge_sorted(const std::vector<FormId>& ids) {
  // Into the blocks one by one costs a search and a short move each; afresh,
  // a pass over the whole set: the latter once they are a fair share of it.
  if (ids.size() * 32 < size_) {
    for (const FormId id : ids) insert_settled(id);
    return;
  }
  std::vector<FormId> all;
  all.reserve(size_ + ids.size());
  auto in = ids.begin();
  for (const std::vector<FormId>& block : blocks_) {
    for (const FormId id : block) {
      while (in != ids.end() && *in < id) all.push_back(*in++);
      if (in != ids.end() && *in == id) ++in;
      all.push_back(id);
    }
  }
  all.insert(all.end(), in, ids.end());
  std::vector<std::vector<FormId>> blocks;
  std::vector<FormId> lasts;
  const std::size_t count = (all.size() + BLOCK_IDS - 1) / BLOCK_IDS;
  blocks.reserve(count);
  lasts.reserve(count);
  for (std::size_t from = 0; from < all.size(); from += BLOCK_IDS) {
    const std::size_t to = std::min(from + BLOCK_IDS, all.size());
    std::vector<FormId>& block = blocks.emplace_back();
    block.reserve(BLOCK_IDS);
    block.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to));
    lasts.push_back(block.back());
  }
  blocks_.swap(blocks);
  lasts_.swap(lasts);
  size_ = all.size();
  dynamic_ = static_cast<size_type>(all.end() - std::ranges::lower_bound(all, DYNAMIC_FIRST));
}

LiveIds::size_type LiveIds::erase(FormId id) {
  settle();
  const std::size_t b = block_for(id);
  if (b == blocks_.size()) return 0;
  std::vector<FormId>& block = blocks_[b];
  auto at = std::ranges::lower_bound(block, id);
  if (*at != id) return 0;
  block.erase(at);
  --size_;
  if (id >= DYNAMIC_FIRST) --dynamic_;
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
  std::vector<FormId>().swap(aside_);
  unsettled_.store(false, std::memory_order_relaxed);
  size_ = 0;
  dynamic_ = 0;
}

LiveIds::const_iterator LiveIds::lower_bound(FormId id) const {
  settle();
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
