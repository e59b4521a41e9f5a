#pragma once
// Saved form ids carry the save's plugin index in their top byte; the map
// moves them into the load order's numbering.

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/save/fos/save.hpp"

namespace ziz::save {

struct ModIndexEntry {
  bool found = false;
  std::uint8_t index = 0;  // the load-order position when found
  friend bool operator==(const ModIndexEntry&, const ModIndexEntry&) = default;
};

struct ModIndexMap {
  std::vector<ModIndexEntry> entries;     // one per save-side plugin
  std::vector<std::string> save_plugins;  // in save order
};

ModIndexMap build_mod_index_map(std::span<const std::string> save_plugins,
                                std::span<const std::string> load_order);

// The same over load-order entries of any kind with a `name`.
template <class Entry>
  requires requires(const Entry& e) { { e.name } -> std::convertible_to<std::string_view>; }
ModIndexMap build_mod_index_map(std::span<const std::string> save_plugins, std::span<const Entry> load_order) {
  std::vector<std::string> names;
  names.reserve(load_order.size());
  for (const auto& e : load_order) names.emplace_back(std::string_view(e.name));
  return build_mod_index_map(save_plugins, names);
}

// The id in load-order numbering, or nothing when its plugin is not loaded.
// In line: a conversion maps several ids of every change form, and an
// optional handed back from a call goes through the stack in two stores
// that its one load then waits on.
inline std::optional<std::uint32_t> remap_form_id(const ModIndexMap& map, std::uint32_t form_id) {
  if (form_id == 0) return 0;
  const std::uint32_t top = form_id >> 24;
  if (top == 0xFF) return form_id;
  if (top >= map.entries.size() || !map.entries[top].found) return std::nullopt;
  return std::uint32_t{map.entries[top].index} << 24 | (form_id & 0xFFFFFF);
}

std::vector<std::string> unmatched_save_plugins(const ModIndexMap& map);

// The header's play time "h.m.s" in seconds.
std::optional<double> parse_play_time(const FosSave& save);
std::optional<double> parse_play_time(std::string_view text);

}  // namespace ziz::save
