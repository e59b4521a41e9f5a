/*
 * Finds a group's code by walking the whole code-to-name list, as the list is not keyed by name.
 */
#include "ziz/game/data/anim_groups.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<std::uint16_t> anim_group_lookup(const Game& game, std::string_view name) {
  // The game data keeps its named code lists code -> name.
  const auto& lists = game.data.script_library.script_var_names;
  auto list = lists.find("anim_group");
  if (list == lists.end()) return std::nullopt;
  const std::string* best = nullptr;
  std::optional<std::uint16_t> code;
  for (const auto& [value, entry] : list->second) {
    if (entry.size() != name.size() || !iequals(entry, name)) continue;
    // Capitals sort before small letters, so "OPEN" wins over "Open" whatever their codes are.
    if (best == nullptr || entry < *best) {
      best = &entry;
      code = value;
    }
  }
  return code;
}

}  // namespace ziz::game
