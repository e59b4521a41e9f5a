#include "ziz/game/convert/report.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace ziz::game {

std::string missing_plugins_warning(std::span<const std::string> plugins) {
  return fmt::format("save references {} plugin(s) not in the loaded order: {}", plugins.size(),
                     fmt::join(plugins, ", "));
}

// A pass counts once or more per change form; the key is spelled into a
// buffer kept from call to call, so that finding its count allocates nothing.
ReportCounts::value_type& count_report_key(ReportCounts& counts, std::string_view key) {
  thread_local std::string spelled;
  spelled.assign(key);
  auto it = counts.find(spelled);
  if (it == counts.end()) return *counts.emplace(spelled, 1).first;
  ++it->second;
  return *it;
}

ReportCounts::value_type& count_report_pair(ReportCounts& counts, std::string_view category, std::string_view reason) {
  thread_local std::string spelled;
  spelled.assign(category).append(": ").append(reason);
  return count_report_key(counts, spelled);
}

}  // namespace ziz::game
