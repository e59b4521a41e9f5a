/*
 * Answers a path with itself when its last part has no wildcard and something is there, and
 * otherwise with the folder's matching names. The wildcard only counts in the last part, since the
 * folder is passed on as it stands.
 */
#include "ziz/game/menus/directory_listing.hpp"

#include <algorithm>

#include "ziz/game/files/file_access.hpp"
#include "ziz/game/files/wildcard.hpp"

namespace ziz::game {

std::vector<std::string> directory_file_names(std::string_view path) {
  if (path.empty() || path.back() == '\\') return {};
  const std::size_t cut = path.rfind('\\');
  const std::string_view folder = cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut);
  const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (last.find_first_of("*?") == std::string_view::npos) {
    if (mod_file_exists(path) || !walk_mod_folder(path, false).empty()) return {std::string(path)};
    return {};
  }
  // The folder's own entries "." and ".." take part in the match, as a
  // listing of the folder shows them.
  std::vector<std::string> names = walk_mod_folder(folder, false);
  names.emplace_back(".");
  names.emplace_back("..");
  std::erase_if(names, [&](const std::string& n) { return !wildcard_match(last, n); });
  // Byte order puts "B.ini" before "a.ini", as capitals have the lower codes.
  std::ranges::sort(names);
  // A pattern without a folder gets its names back bare, with no leading backslash.
  if (!folder.empty())
    for (std::string& n : names) n = std::string(folder) + '\\' + n;
  return names;
}

}  // namespace ziz::game
