#include "ziz/game/convert/recent_counts.hpp"

#include <algorithm>
#include <cstring>

namespace ziz::game {

namespace {

std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Whether `n` bytes at `a` and `b` are alike, eight at a time in line: the
// keys are a few dozen bytes, which a call to compare them costs more than.
bool same_bytes(const char* a, const char* b, std::size_t n) {
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (load8(a + i) != load8(b + i)) return false;
  return load8(a + n - 8) == load8(b + n - 8);  // the last eight, overlapping
}

}  // namespace

RecentCounts::Print RecentCounts::print_of(std::string_view key) {
  Print p;
  p.size = key.size();
  const std::size_t n = std::min<std::size_t>(key.size(), 8);
  if (n == 0) return p;  // an empty view may point nowhere
  std::memcpy(&p.head, key.data(), n);
  std::memcpy(&p.tail, key.data() + key.size() - n, n);
  return p;
}

RecentCounts::Print RecentCounts::print_of(std::string_view category, std::string_view reason) {
  Print p;
  p.size = category.size() + 2 + reason.size();
  const std::size_t n = std::min<std::size_t>(p.size, 8);
  if (category.size() >= 8 && reason.size() >= 8) {
    // The usual pair: the first eight bytes are the category's, the last the reason's.
    std::memcpy(&p.head, category.data(), 8);
    std::memcpy(&p.tail, reason.data() + reason.size() - 8, 8);
    return p;
  }
  const auto at = [&](std::size_t i) -> char {
    if (i < category.size()) return category[i];
    if (i < category.size() + 2) return i == category.size() ? ':' : ' ';
    return reason[i - category.size() - 2];
  };
  char head[8] = {}, tail[8] = {};
  for (std::size_t i = 0; i < n; ++i) {
    head[i] = at(i);
    tail[i] = at(p.size - n + i);
  }
  std::memcpy(&p.head, head, 8);
  std::memcpy(&p.tail, tail, 8);
  return p;
}

void RecentCounts::add(std::string_view key) {
  const Print print = print_of(key);
  for (const Recent& r : recent_) {
    // Alike in print, a key of up to sixteen bytes is alike whole; a longer
    // one is compared between its first and last eight.
    if (r.entry != nullptr && r.print == print &&
        (key.size() <= 16 || same_bytes(r.entry->first.data() + 8, key.data() + 8, key.size() - 16))) {
      ++r.entry->second;
      return;
    }
  }
  keep(count_report_key(*counts_, key), print);
}

void RecentCounts::add(std::string_view category, std::string_view reason) {
  // The key "category: reason" recognised without spelling it.
  const Print print = print_of(category, reason);
  for (const Recent& r : recent_) {
    if (r.entry == nullptr || r.print != print) continue;
    const char* k = r.entry->first.data();
    if (same_bytes(k, category.data(), category.size()) && k[category.size()] == ':' &&
        k[category.size() + 1] == ' ' && same_bytes(k + category.size() + 2, reason.data(), reason.size())) {
      ++r.entry->second;
      return;
    }
  }
  ReportCounts::value_type& entry = count_report_pair(*counts_, category, reason);
  keep(entry, print);
}

void RecentCounts::keep(ReportCounts::value_type& entry, const Print& print) {
  recent_[next_] = Recent{&entry, print};
  next_ = (next_ + 1) % KEPT;
}

}  // namespace ziz::game
