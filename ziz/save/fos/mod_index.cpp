/*
 * Pairs the plugins a save was made with against the current load order, so that ids from the save
 * can be renumbered. The result holds one entry per save plugin in save order, which lets a form
 * id's top byte serve directly as the subscript. A separate parser turns a dotted play time into
 * seconds.
 */
#include "ziz/save/fos/mod_index.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"

namespace ziz::save {

ModIndexMap build_mod_index_map(std::span<const std::string> save_plugins,
                                std::span<const std::string> load_order) {
  ModIndexMap map;
  map.entries.reserve(save_plugins.size());
  for (const auto& name : save_plugins) {
    ModIndexEntry e;
    for (std::size_t j = 0; j < load_order.size(); ++j) {
      if (!iequals(name, load_order[j])) continue;
      // Indexes 255 and up cannot stand in a form id's top byte.
      e.found = j < 255;
      // The cast wraps past 255, so position 256 would store 0; the index has meaning only when
      // found is set.
      e.index = static_cast<std::uint8_t>(j);
      break;
    }
    // Pushed without a match as well, or later entries would slide away from their save index.
    map.entries.push_back(e);
  }
  map.save_plugins.assign(save_plugins.begin(), save_plugins.end());
  return map;
}

std::vector<std::string> unmatched_save_plugins(const ModIndexMap& map) {
  std::vector<std::string> out;
  const std::size_t n = std::min(map.entries.size(), map.save_plugins.size());
  for (std::size_t i = 0; i < n; ++i)
    if (!map.entries[i].found) out.push_back(map.save_plugins[i]);
  return out;
}

namespace {

std::optional<std::uint64_t> parse_field(std::string_view f) { return parse_unsigned<std::uint64_t>(f); }

}  // namespace

std::optional<double> parse_play_time(std::string_view text) {
  text = trim_white_space(text);
  std::optional<std::uint64_t> fields[3];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    // Tested before the store, so a fourth field, even the empty one in "1.2.3.", never reaches
    // fields[3].
    if (count == 3) return std::nullopt;
    fields[count++] = parse_field(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (count != 3 || !fields[0] || !fields[1] || !fields[2]) return std::nullopt;
  std::uint64_t total = 0;
  std::uint64_t part = 0;
  // 12.05.09 gives 43200 + 300 + 9 = 43509; a sum past 64 bits gives nothing.
  if (__builtin_mul_overflow(*fields[0], 3600, &total) || __builtin_mul_overflow(*fields[1], 60, &part) ||
      __builtin_add_overflow(total, part, &total) || __builtin_add_overflow(total, *fields[2], &total))
    return std::nullopt;
  return static_cast<double>(total);
}

std::optional<double> parse_play_time(const FosSave& save) { return parse_play_time(save.play_time); }

}  // namespace ziz::save
