#include "ziz/game/data/base_flags.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<std::uint32_t> actor_base_flags_override(const Game& game, FormId base) {
  if (auto it = game.base_flags_overrides.find(base); it != game.base_flags_overrides.end()) return it->second;
  if (auto it = game.base_flags_overrides.find(clone_source(game, base)); it != game.base_flags_overrides.end())
    return it->second;
  return std::nullopt;
}

}  // namespace ziz::game
