#include "ziz/game/convert/report.hpp"

namespace ziz::game {

// A pass counts once or more per change form; the key is spelled into a
// buffer kept from call to call, so that finding its count allocates nothing.
void count_report_key(ReportCounts& counts, std::string_view key) {
  thread_local std::string spelled;
  spelled.assign(key);
  auto it = counts.find(spelled);
  if (it == counts.end()) counts.emplace(spelled, 1);
  else ++it->second;
}

void count_report_pair(ReportCounts& counts, std::string_view category, std::string_view reason) {
  thread_local std::string spelled;
  spelled.assign(category).append(": ").append(reason);
  auto it = counts.find(spelled);
  if (it == counts.end()) counts.emplace(spelled, 1);
  else ++it->second;
}

}  // namespace ziz::game
