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
std::optional<std::uint32_t> remap_form_id(const ModIndexMap& map, std::uint32_t form_id);

std::vector<std::string> unmatched_save_plugins(const ModIndexMap& map);

// The header's play time "h.m.s" in seconds.
std::optional<double> parse_play_time(const FosSave& save);
std::optional<double> parse_play_time(std::string_view text);

}  // namespace ziz::save
