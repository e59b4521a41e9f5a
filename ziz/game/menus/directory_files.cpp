/*
 * Splits the pattern at its last backslash, then either checks that a plain name exists or filters
 * the folder's listing by the wildcards. Results carry the folder in front, spelled as the caller
 * gave it.
 */
#include "ziz/game/menus/directory_files.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/anim/folder_listings.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/menus/ui_ranges.hpp"

namespace ziz::game {

std::vector<std::string> directory_files(std::string_view pattern) {
  if (pattern.empty() || pattern.ends_with('\\')) return {};
  const std::size_t cut = pattern.rfind('\\');
  const std::string_view folder = cut == std::string_view::npos ? std::string_view{} : pattern.substr(0, cut);
  const std::string_view name = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  if (name.find_first_of("*?") == std::string_view::npos) {
    if (mod_file_exists(pattern) || !list_folder_names(pattern).empty()) return {std::string(pattern)};
    return {};
  }
  // A wildcard without a folder, such as "*.ini", gives nothing.
  if (folder.empty()) return {};
  std::vector<std::string> entries = list_folder_names(folder);
  // Added before the filter, so "*" matches both dot entries while "*.INI" drops them.
  entries.emplace_back(".");
  entries.emplace_back("..");
  std::erase_if(entries, [&](const std::string& e) { return !menus::wildcard_match(name, e); });
  // Names that differ only in case keep the order the listing gave them.
  std::ranges::stable_sort(entries, [](const std::string& a, const std::string& b) {
    return icompare(a, b) < 0;
  });
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const std::string& e : entries) out.push_back(fmt::format("{}\\{}", folder, e));
  return out;
}

}  // namespace ziz::game
