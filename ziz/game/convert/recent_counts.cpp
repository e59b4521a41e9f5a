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

// The prints of keys shorter than eight bytes, put together a byte at a time.
RecentCounts::Print RecentCounts::short_print(std::string_view category, std::string_view reason, bool pair) {
  Print p;
  p.size = pair ? category.size() + 2 + reason.size() : category.size();
  const std::size_t n = std::min<std::size_t>(p.size, 8);
  const auto at = [&](std::size_t i) -> char {
    if (!pair || i < category.size()) return category[i];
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

// The usual keys are of eight bytes or more, whose ends are two loads: in
// line, so that the print stays in registers.
inline RecentCounts::Print RecentCounts::print_of(std::string_view key) {
  if (key.size() < 8) return short_print(key, {}, false);
  return Print{key.size(), load8(key.data()), load8(key.data() + key.size() - 8)};
}

inline RecentCounts::Print RecentCounts::print_of(std::string_view category, std::string_view reason) {
  // The usual pair: the first eight bytes are the category's, the last the reason's.
  if (category.size() < 8 || reason.size() < 8) return short_print(category, reason, true);
  return Print{category.size() + 2 + reason.size(), load8(category.data()),
               load8(reason.data() + reason.size() - 8)};
}

ReportCounts::value_type& RecentCounts::add(std::string_view key) {
  const Print print = print_of(key);
  for (const Recent& r : recent_) {
    // Alike in print, a key of up to sixteen bytes is alike whole; a longer
    // one is compared between its first and last eight.
    if (r.entry != nullptr && r.print == print &&
        (key.size() <= 16 || same_bytes(r.entry->first.data() + 8, key.data() + 8, key.size() - 16))) {
      ++r.entry->second;
      return *r.entry;
    }
  }
  ReportCounts::value_type& entry = count_report_key(*counts_, key);
  keep(entry, print);
  return entry;
}

ReportCounts::value_type& RecentCounts::add(std::string_view category, std::string_view reason) {
  // The key "category: reason" recognised without spelling it.
  const Print print = print_of(category, reason);
  for (const Recent& r : recent_) {
    if (r.entry == nullptr || r.print != print) continue;
    const char* k = r.entry->first.data();
    if (same_bytes(k, category.data(), category.size()) && k[category.size()] == ':' &&
        k[category.size() + 1] == ' ' && same_bytes(k + category.size() + 2, reason.data(), reason.size())) {
      ++r.entry->second;
      return *r.entry;
    }
  }
  ReportCounts::value_type& entry = count_report_pair(*counts_, category, reason);
  keep(entry, print);
  return entry;
}

void RecentCounts::keep(ReportCounts::value_type& entry, const Print& print) {
  recent_[next_] = Recent{&entry, print};
  next_ = (next_ + 1) % KEPT;
}

}  // namespace ziz::game
