/*
 * Turns a save's plugin names and the conversion's counts into the text a player reads. Names that
 * match nothing in PORT_PLUGINS are collected first; the caller can then pass that list on to be
 * quoted into a single warning line. The conversion report is built apart from this, from two maps
 * of counts and a list of warnings. No function here keeps state or prints: each returns new
 * strings.
 */
#include "kzr/dizaviriz/report.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/windows_1252.hpp"

namespace kzr::dizaviriz {

std::vector<std::string> plugins_not_in_port(std::span<const std::string> save_plugins) {
  std::vector<std::string> unknown;
  for (const std::string& name : save_plugins) {
    // Only ASCII letters fold: a name that differs in any other way is not
    // one of the ten.
    const std::string lower = ziz::ascii_lowercase(name);
    // Both sides are folded because the table itself is in mixed case: "FALLOUTNV.ESM" finds
    // "FalloutNV.esm", while "FalloutNV.esm " with a trailing space stays unknown.
    const bool known = std::ranges::any_of(PORT_PLUGINS, [&](std::string_view p) { return ziz::ascii_lowercase(p) == lower; });
    if (!known) unknown.push_back(name);
  }
  return unknown;
}

std::string quote_text(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    // The loop has no step of its own and relies on next_utf8 to move pos on, for undecodable
    // bytes too; otherwise the continue below would never end. Each failed decode leaves one
    // U+FFFD in the output.
    const auto cp = ziz::next_utf8(text, pos);
    if (!cp) {
      ziz::append_utf8(out, U'\uFFFD');
      continue;
    }
    switch (*cp) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (*cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F))
          fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(*cp));
        else
          ziz::append_utf8(out, *cp);
    }
  }
  out += '"';
  return out;
}

std::string quoted_list(std::span<const std::string> texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += quote_text(texts[i]);
  }
  out += ']';
  return out;
}

std::string unknown_plugins_line(std::span<const std::string> plugins) {
  return fmt::format("warning: the save was made with plugins Quendar does not have; what they added is left out: {}",
                     quoted_list(plugins));
}

std::vector<std::string> conversion_report_lines(const std::map<std::string, std::uint64_t>& converted,
                                                 const std::map<std::string, std::uint64_t>& left_out,
                                                 std::span<const std::string> warnings,
                                                 std::size_t earlier_warnings) {
  std::uint64_t parts = 0;
  for (const auto& [key, count] : converted) parts += count;
  std::uint64_t dropped = 0;
  for (const auto& [key, count] : left_out) dropped += count;

  std::vector<std::string> lines;
  // The totals cover every entry, including those that the caps below keep from being listed.
  lines.push_back(
      fmt::format("converted: {} parts, {} left out, {} warnings", parts, dropped, earlier_warnings + warnings.size()));

  // The views point at the keys of left_out, which must stay alive until the lines are formatted.
  // The map hands its entries over in key order, and the stable sort keeps that order among equal
  // counts.
  std::vector<std::pair<std::string_view, std::uint64_t>> largest(left_out.begin(), left_out.end());
  std::ranges::stable_sort(largest, [](const auto& a, const auto& b) { return a.second > b.second; });
  for (std::size_t i = 0; i < largest.size() && i < 8; ++i)
    lines.push_back(fmt::format("  left out: {} {}", largest[i].second, largest[i].first));
  for (std::size_t i = 0; i < warnings.size() && i < 10; ++i) lines.push_back(fmt::format("  warning: {}", warnings[i]));
  return lines;
}

}  // namespace kzr::dizaviriz
