#pragma once
// The conversion's report: what was carried over from the PC save, what was
// left out and why, and the warnings. Every pass counts into it through the
// two counting operations below; the importer prints the totals.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ziz::game {

inline constexpr std::string_view CONVERT_REPORT_FORMAT = "ziz.save.fos_convert/1";

// Key to count, ordered by the keys' bytes.
using ReportCounts = std::map<std::string, std::uint64_t>;

struct ConvertReport {
  std::string format{CONVERT_REPORT_FORMAT};
  std::vector<std::string> missing_plugins;  // save plugins not in the load order, in save order
  std::vector<std::string> warnings;
  ReportCounts converted;
  ReportCounts hypothesis_fields;  // keys end in " [hypothesis]"
  ReportCounts left_out;           // keys are "category: reason"
  bool cosave_ignored = false;
  bool cosave_used = false;
  friend bool operator==(const ConvertReport&, const ConvertReport&) = default;
};

// The warning of a save whose plugins are not all in the load order; the
// importer, which names them in a warning of its own, drops this one.
std::string missing_plugins_warning(std::span<const std::string> plugins);

// One more of `key`; answers the key's entry, which stays where it is while
// other keys are added.
ReportCounts::value_type& count_report_key(ReportCounts& counts, std::string_view key);
// One more of "category: reason"; answers the key's entry.
ReportCounts::value_type& count_report_pair(ReportCounts& counts, std::string_view category, std::string_view reason);

}  // namespace ziz::game
