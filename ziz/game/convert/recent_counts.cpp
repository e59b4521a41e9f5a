#include "ziz/game/convert/recent_counts.hpp"

namespace ziz::game {

void RecentCounts::add(std::string_view key) {
  for (ReportCounts::value_type* r : recent_) {
    if (r != nullptr && r->first == key) {
      ++r->second;
      return;
    }
  }
  keep(count_report_key(*counts_, key));
}

void RecentCounts::add(std::string_view category, std::string_view reason) {
  // The key "category: reason" recognised without spelling it.
  const std::size_t size = category.size() + 2 + reason.size();
  for (ReportCounts::value_type* r : recent_) {
    if (r == nullptr || r->first.size() != size) continue;
    const std::string_view k = r->first;
    if (k.starts_with(category) && k.substr(category.size(), 2) == ": " && k.ends_with(reason)) {
      ++r->second;
      return;
    }
  }
  keep(count_report_pair(*counts_, category, reason));
}

void RecentCounts::keep(ReportCounts::value_type& entry) {
  recent_[next_] = &entry;
  next_ = (next_ + 1) % KEPT;
}

}  // namespace ziz::game
