#pragma once
// The game's menu host: menu files and named values from in-memory tables.
// The game lends a fresh, empty one to the tile tree when none is installed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/ui/tree.hpp"

namespace ziz::ui {

// '/' to '\', then ASCII lower case: how paths key the host's tables.
std::string normalize_game_path(std::string_view path);

class GameUiHost : public UiHost {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Keys are normalised paths; value_names are lower-cased names.
  HashMap<std::string, Bytes> menu_files;
  HashMap<std::string, std::string> values;
  HashSet<std::string> value_names;
  HashSet<std::string> present_paths;
  HashMap<std::string, Bytes> present_files;

  std::vector<std::string> list_menu_files(std::string_view folder) override;
  std::optional<Bytes> read_menu_file(std::string_view path) override;
  bool has_menu_file(std::string_view path) override;
  std::optional<Bytes> menu_file_entry(std::string_view path) override;
  std::optional<std::string> host_value_exact(std::string_view name) override;
  bool host_value_nocase(std::string_view name) override;
};

}  // namespace ziz::ui
