/*
 * Answers a tile tree's file and value requests from maps a test fills in beforehand, and logs
 * each path it is asked to read. Stored and requested paths go through one normaliser, so letter
 * case and slash direction make no difference. Listing, presence and entry queries give fixed
 * empty answers, whatever was added.
 */
#pragma once
// An in-memory menu host for tile-tree tests: menu files by normalised path
// and named values.

#include <algorithm>
#include <map>
#include <string>

#include "ziz/base/ascii.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::testing {

class MenuHost : public ui::UiHost {
 public:
  std::map<std::string, std::string> files;   // normalised path -> text
  std::map<std::string, std::string> values;  // name -> value
  std::vector<std::string> reads;             // normalised paths asked for

  static std::string normalise(std::string_view path) {
    std::string p = ascii_lowercase(path);
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
  }
  // A second text for the same normalised path replaces the first. Keys put into `files` directly
  // must already be normalised to be found.
  void add_file(std::string_view path, std::string_view text) { files[normalise(path)] = text; }

  std::vector<std::string> list_menu_files(std::string_view) override { return {}; }
  std::optional<std::vector<std::uint8_t>> read_menu_file(std::string_view path) override {
    // Logged before the lookup, so a missing file shows up too.
    reads.push_back(normalise(path));
    auto it = files.find(normalise(path));
    if (it == files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }
  bool has_menu_file(std::string_view) override { return false; }
  std::optional<std::vector<std::uint8_t>> menu_file_entry(std::string_view) override { return {}; }
  std::optional<std::string> host_value_exact(std::string_view name) override {
    if (auto it = values.find(std::string(name)); it != values.end()) return it->second;
    // With no exact key, the first key in map order that matches without regard to case wins.
    for (const auto& [k, v] : values)
      if (iequals(k, name)) return v;
    return std::nullopt;
  }
  bool host_value_nocase(std::string_view name) override {
    // Only the asked name is lowered, so a key must be stored in lower case to count.
    return values.contains(ascii_lowercase(name));
  }
};

}  // namespace ziz::testing
