/*
 * Brings a tile path into one comparable spelling, by splitting and rejoining its parts, or by
 * dividing it only at the first '#' if there is one.
 */
#include "ziz/game/formats/menu_paths.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

std::string normalise_menu_click_path(std::string_view path) {
  if (const std::size_t hash = path.find('#'); hash != std::string_view::npos)
    return ascii_lowercase(trim_white_space(path.substr(0, hash))) + "#" +
           std::string(trim_white_space(path.substr(hash + 1)));
  std::string out;
  std::size_t start = 0;
  // Runs one step past the last byte, so the end closes the last part as a separator would.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    const std::string_view piece = trim_white_space(path.substr(start, i - start));
    start = i + 1;
    if (piece.empty()) continue;
    if (!out.empty()) out += '/';
    out += ascii_lowercase(piece);
  }
  return out;
}

}  // namespace ziz::game
