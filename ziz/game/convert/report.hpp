#pragma once
// The counts of the PC-save conversion's report: what was converted and
// what was left out, each under a key, in byte order of the keys.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace ziz::game {

using ReportCounts = std::map<std::string, std::uint64_t, std::less<>>;

// Raises the key's count by one, adding it at 1.
inline void count_report_key(ReportCounts& counts, std::string_view key) {
  auto it = counts.find(key);
  if (it == counts.end()) counts.emplace(std::string(key), 1);
  else ++it->second;
}

// Counts the key "{category}: {reason}".
inline void count_report_pair(ReportCounts& counts, std::string_view category, std::string_view reason) {
  count_report_key(counts, fmt::format("{}: {}", category, reason));
}

}  // namespace ziz::game
