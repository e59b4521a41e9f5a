#include "ziz/game/convert/recent_counts.hpp"

#include <algorithm>
#include <cstring>

namespace ziz::game {

RecentCounts::Print RecentCounts::print_of(std::string_view key) {
  Print p;
  p.size = key.size();
  const std::size_t n = std::min<std::size_t>(key.size(), 8);
  if (n == 0) return p;  // an empty view may point nowhere
  std::memcpy(&p.head, key.data(), n);
  std::memcpy(&p.tail, key.data() + key.size() - n, n);
  return p;
}

void RecentCounts::add(std::string_view key) {
  const Print print = print_of(key);
  for (const Recent& r : recent_) {
    if (r.entry != nullptr && r.print == print && (key.size() <= 16 || r.entry->first == key)) {
      ++r.entry->second;
      return;
    }
  }
  keep(count_report_key(*counts_, key), print);
}

void RecentCounts::add(std::string_view category, std::string_view reason) {
  // The key "category: reason" recognised without spelling it.
  const std::size_t size = category.size() + 2 + reason.size();
  for (const Recent& r : recent_) {
    if (r.entry == nullptr || r.print.size != size) continue;
    const std::string_view k = r.entry->first;
    if (k.starts_with(category) && k.substr(category.size(), 2) == ": " && k.ends_with(reason)) {
      ++r.entry->second;
      return;
    }
  }
  ReportCounts::value_type& entry = count_report_pair(*counts_, category, reason);
  keep(entry, print_of(entry.first));
}

void RecentCounts::keep(ReportCounts::value_type& entry, const Print& print) {
  recent_[next_] = Recent{&entry, print};
  next_ = (next_ + 1) % KEPT;
}

}  // namespace ziz::game
