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

namespace {

using Placed = std::pair<FormId, std::uint32_t>;

// Where each ascending run of ids starts, and the end; nothing when there
// are more than `most` runs.
std::vector<std::size_t> ascending_runs(const std::vector<Placed>& put_order, std::size_t most) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < put_order.size(); ++i) {
    if (put_order[i].first >= put_order[i - 1].first) continue;
    if (starts.size() == most) return {};
    starts.push_back(i);
  }
  starts.push_back(put_order.size());
  return starts;
}

// Ascending id, a byte of the id at a time from the lowest: stable passes
// with no comparison, where a comparison sort of as many references takes
// several times as long. The counts of all four bytes come from one pass.
void sort_by_id_bytes(std::vector<Placed>& put_order) {
  std::array<std::array<std::size_t, 257>, 4> starts{};
  for (const auto& e : put_order)
    for (int b = 0; b < 4; ++b) ++starts[b][((e.first >> (8 * b)) & 0xFF) + 1];
  std::vector<Placed> other;
  for (int b = 0; b < 4; ++b) {
    auto& start = starts[b];
    // A byte that every id shares moves nothing.
    if (std::ranges::find(start, put_order.size()) != start.end()) continue;
    if (other.empty()) other.resize(put_order.size());
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    const int shift = 8 * b;
    for (const auto& e : put_order) other[start[(e.first >> shift) & 0xFF]++] = e;
    put_order.swap(other);
  }
}

}  // namespace

void SavedRefs::order_by_id(std::vector<std::pair<FormId, std::uint32_t>>& put_order) {
  // The live pool is walked in the order its states were made, which for a
  // converted save follows its forms: a few ascending runs, merged where they
  // stand rather than passed over byte by byte. Equal ids keep the order they
  // were put in, either way.
  constexpr std::size_t MERGED_RUNS = 8;
  if (std::vector<std::size_t> runs = ascending_runs(put_order, MERGED_RUNS); !runs.empty()) {
    const auto by_id = [](const Placed& a, const Placed& b) { return a.first < b.first; };
    const auto at = [&](std::size_t i) { return put_order.begin() + static_cast<std::ptrdiff_t>(i); };
    while (runs.size() > 2) {
      // Runs side by side merged two by two, so that no entry moves more
      // than a few times.
      std::size_t kept = 1;
      for (std::size_t r = 0; r + 2 < runs.size(); r += 2) {
        std::inplace_merge(at(runs[r]), at(runs[r + 1]), at(runs[r + 2]), by_id);
        runs[kept++] = runs[r + 2];
      }
      if (runs.size() % 2 == 1) runs.resize(kept);
      else {
        runs[kept++] = runs.back();
        runs.resize(kept);
      }
    }
  } else {
    sort_by_id_bytes(put_order);
  }
  auto kept = put_order.begin();
  for (auto it = put_order.begin(); it != put_order.end(); ++it) {
    if (kept != put_order.begin() && std::prev(kept)->first == it->first) pool_.give_back(it->second);
    else *kept++ = *it;
  }
  put_order.erase(kept, put_order.end());
  order_ = snap::FlatMap<FormId, std::uint32_t>::from_entries(std::move(put_order), true);
}

void SavedRefs::adopt(RefPool& pool, std::vector<Placed>& placed) {
  clear();
  pool_ = std::move(pool);
  try {
    order_by_id(placed);
  } catch (...) {
    pool = std::move(pool_);  // nothing ordered: every state is where it came
    pool_.set_pages(RefPool::Pages::AsTouched);  // the store's own, not the pool's owner's
    throw;
  }
  // The saved side's own way with new blocks, and its later states after the
  // ones it takes.
  pool_.set_pages(RefPool::Pages::AsTouched);
  pool_.keep_holes();
}

bool operator==(const SavedRefs& a, const SavedRefs& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace ziz::sim
