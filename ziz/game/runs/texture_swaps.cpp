#include "ziz/game/runs/texture_swaps.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/base/game_bytes.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::pair<std::string, std::string> texture_swap_pair(std::string_view texture, std::string_view new_texture) {
  std::string_view k = trim_white_space(texture);
  while (!k.empty() && k.front() == '#') k.remove_prefix(1);
  // A script's texture names may be bytes of the game's code page: the
  // swap keeps them as UTF-8, the only text the saved game holds.
  std::string key = ascii_lowercase(game_bytes_as_utf8(k));
  std::string path = ascii_lowercase(game_bytes_as_utf8(trim_white_space(new_texture)));
  std::replace(path.begin(), path.end(), '/', '\\');
  if (!path.starts_with("textures\\")) path = "textures\\" + path;
  if (!path.ends_with(".dds")) path += ".dds";
  return {std::move(key), std::move(path)};
}

void swap_texture_of(Game& game, FormId form, std::string_view texture, std::string_view new_texture) {
  auto [key, path] = texture_swap_pair(texture, new_texture);
  game.texture_swaps.insert_or_assign(std::pair(form, std::move(key)), std::move(path));
}

}  // namespace ziz::game
