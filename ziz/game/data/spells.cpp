#include "ziz/game/data/spells.hpp"

#include "ziz/game/data/items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

std::optional<std::uint64_t> typed_magic_item(const Game& game, FormId form, const snap::Signature& signature) {
  const FormId source = instance_source(game, form);
  auto type = game.data.record_types.find(source);
  if (type == game.data.record_types.end() || type->second != signature) return std::nullopt;
  auto it = game.data.equip_types.find(source);
  if (it == game.data.equip_types.end() || it->second < 0) return std::nullopt;
  return static_cast<std::uint64_t>(it->second);
}

}  // namespace

std::optional<std::uint64_t> spell_type(const Game& game, FormId form) {
  return typed_magic_item(game, form, snap::Signature{'S', 'P', 'E', 'L'});
}

std::optional<std::uint64_t> enchantment_type(const Game& game, FormId form) {
  return typed_magic_item(game, form, snap::Signature{'E', 'N', 'C', 'H'});
}

}  // namespace ziz::game
