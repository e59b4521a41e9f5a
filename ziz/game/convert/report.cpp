#include "ziz/game/convert/report.hpp"

namespace ziz::game {

void count_report_key(ReportCounts& counts, std::string_view key) {
  auto it = counts.find(std::string(key));
  if (it == counts.end()) counts.emplace(std::string(key), 1);
  else ++it->second;
}

void count_report_pair(ReportCounts& counts, std::string_view category, std::string_view reason) {
  std::string key;
  key.reserve(category.size() + 2 + reason.size());
  key.append(category).append(": ").append(reason);
  auto [it, inserted] = counts.try_emplace(std::move(key), 1);
  if (!inserted) ++it->second;
}

std::uint64_t report_count(const ReportCounts& counts, std::string_view key) {
  auto it = counts.find(std::string(key));
  return it == counts.end() ? 0 : it->second;
}

}  // namespace ziz::game
