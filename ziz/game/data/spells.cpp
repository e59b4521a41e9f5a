#include "ziz/game/data/spells.hpp"

#include "ziz/game/data/items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<std::uint64_t> spell_type(const Game& game, FormId form) {
  const FormId source = instance_source(game, form);
  auto type = game.data.record_types.find(source);
  if (type == game.data.record_types.end() || type->second != snap::Signature{'S', 'P', 'E', 'L'})
    return std::nullopt;
  auto it = game.data.equip_types.find(source);
  if (it == game.data.equip_types.end() || it->second < 0) return std::nullopt;
  return static_cast<std::uint64_t>(it->second);
}

}  // namespace ziz::game
