/*
 * Answers the tile tree's requests for menu files and named values from in-memory tables. Paths
 * are normalised before lookup, so slash style and ASCII case don't matter as long as the stored
 * keys are normalised too.
 */
#include "ziz/ui/menu_host.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"

namespace ziz::ui {

std::string normalize_game_path(std::string_view path) {
  std::string out = ascii_lowercase(path);
  std::ranges::replace(out, '/', '\\');
  return out;
}

std::vector<std::string> GameUiHost::list_menu_files(std::string_view folder) {
  std::string prefix = normalize_game_path(folder);
  while (prefix.ends_with('\\')) prefix.pop_back();
  // Exactly one separator ends the prefix, so "menus\prefab" doesn't pick up "menus\prefabsx.xml";
  // files in deeper folders do match.
  prefix += '\\';
  std::vector<std::string> out;
  for (const auto& [key, bytes] : menu_files)
    if (key.starts_with(prefix)) out.push_back(key);
  // Hash table order is unspecified; sorting gives callers a stable list.
  std::ranges::sort(out);
  return out;
}

std::optional<GameUiHost::Bytes> GameUiHost::read_menu_file(std::string_view path) {
  const auto it = menu_files.find(normalize_game_path(path));
  if (it == menu_files.end()) return std::nullopt;
  return it->second;
}

bool GameUiHost::has_menu_file(std::string_view path) {
  return present_paths.contains(normalize_game_path(path));
}

std::optional<GameUiHost::Bytes> GameUiHost::menu_file_entry(std::string_view path) {
  const std::string key = normalize_game_path(path);
  // A listed path is answered from present_files alone, with no fall-back.
  const auto& table = present_paths.contains(key) ? present_files : menu_files;
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> GameUiHost::host_value_exact(std::string_view name) {
  if (const auto it = values.find(std::string(name)); it != values.end()) return it->second;
  // No key matches in this exact case, so the whole table is scanned ignoring case. If several
  // keys differ only in case, table order decides which wins.
  for (const auto& [key, value] : values)
    if (iequals(key, name)) return value;
  return std::nullopt;
}

bool GameUiHost::host_value_nocase(std::string_view name) {
  return value_names.contains(ascii_lowercase(name));
}

}  // namespace ziz::ui
