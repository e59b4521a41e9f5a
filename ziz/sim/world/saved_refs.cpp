#include "ziz/sim/world/saved_refs.hpp"

#include <algorithm>
#include <array>

namespace ziz::sim {

SavedRefs::SavedRefs(const SavedRefs& other) {
  // The copy's slots follow the id order: the first id first.
  snap::FlatMap<FormId, std::uint32_t>::container_type order;
  try {
    pool_.expect(other.size());
    order.reserve(other.size());
    for (const auto& [id, state] : other) {
      // A copy moved in, as a fill moves its states in: one way to fill a slot.
      const std::uint32_t at = pool_.put(id, RefState(state));
      order.emplace_back(id, at);
    }
    order_ = snap::FlatMap<FormId, std::uint32_t>::from_entries(std::move(order), true);
    pool_.end_expectation();
  } catch (...) {
    for (const auto& [id, at] : order) std::destroy_at(slot(at));
    pool_.release();
    throw;
  }
}

SavedRefs::SavedRefs(SavedRefs&& other) noexcept : pool_(std::move(other.pool_)), order_(std::move(other.order_)) {
  other.order_.clear();
}

SavedRefs& SavedRefs::operator=(const SavedRefs& other) {
  if (this != &other) *this = SavedRefs(other);
  return *this;
}

SavedRefs& SavedRefs::operator=(SavedRefs&& other) noexcept {
  if (this == &other) return *this;
  clear();
  pool_ = std::move(other.pool_);
  order_ = std::move(other.order_);
  other.order_.clear();
  return *this;
}

SavedRefs::~SavedRefs() { clear(); }

void SavedRefs::clear() noexcept {
  for (const auto& [id, at] : order_) std::destroy_at(slot(at));
  order_.clear();
  pool_.release();
}

void SavedRefs::order_by_id(std::vector<std::pair<FormId, std::uint32_t>>& put_order) {
  // Ascending id, a byte of the id at a time from the lowest: four stable
  // passes with no comparison, where a comparison sort of as many references
  // takes several times as long. Equal ids keep the order they were put in.
  std::vector<std::pair<FormId, std::uint32_t>> other(put_order.size());
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<std::size_t, 257> start{};
    for (const auto& e : put_order) ++start[((e.first >> shift) & 0xFF) + 1];
    // A byte that every id shares moves nothing.
    if (std::ranges::find(start, put_order.size()) != start.end()) continue;
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const auto& e : put_order) other[start[(e.first >> shift) & 0xFF]++] = e;
    put_order.swap(other);
  }
  std::vector<std::pair<FormId, std::uint32_t>>().swap(other);
  auto kept = put_order.begin();
  for (auto it = put_order.begin(); it != put_order.end(); ++it) {
    if (kept != put_order.begin() && std::prev(kept)->first == it->first) pool_.give_back(it->second);
    else *kept++ = *it;
  }
  put_order.erase(kept, put_order.end());
  order_ = snap::FlatMap<FormId, std::uint32_t>::from_entries(std::move(put_order), true);
}

std::vector<bool> SavedRefs::live_slots() const {
  std::vector<bool> live(pool_.used(), false);
  for (const auto& [id, at] : order_) live[at] = true;
  return live;
}

bool operator==(const SavedRefs& a, const SavedRefs& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace ziz::sim
