/*
 * Tries the player's own name, then the names held for the id itself, then those of its base, so a
 * renamed reference hides its base's name.
 */
#include "ziz/game/data/form_names.hpp"

#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<std::string> form_name(const Game& game, FormId id) {
  if (id == PLAYER_REF && game.player.name) return game.player.name;
  if (auto name = form_full_name(game, id)) return name;
  // A weapon base resolves to itself, and searching it again would find nothing new.
  if (auto base = resolve_form_id(game, id); base && *base != id) return form_full_name(game, *base);
  return std::nullopt;
}

}  // namespace ziz::game
