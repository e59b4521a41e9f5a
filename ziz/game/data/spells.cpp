/*
 * Follows a form to its source, checks the source's record signature, and only then reads the
 * equip type as the spell or enchantment type.
 */
#include "ziz/game/data/spells.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

std::optional<std::uint64_t> typed_magic_item(const Game& game, FormId form, const snap::Signature& signature) {
  auto type = game.data.record_types.find(instance_source(game, form));
  if (type == game.data.record_types.end() || type->second != signature) return std::nullopt;
  const std::optional<std::int64_t> kind = equip_type(game, form);
  // A negative kind counts as none, because the unsigned cast would turn -1 into
  // 18446744073709551615, which a caller would take for a real type.
  if (!kind || *kind < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*kind);
}

}  // namespace

std::optional<std::uint64_t> spell_type(const Game& game, FormId form) {
  return typed_magic_item(game, form, snap::Signature{'S', 'P', 'E', 'L'});
}

std::optional<std::uint64_t> enchantment_type(const Game& game, FormId form) {
  return typed_magic_item(game, form, snap::Signature{'E', 'N', 'C', 'H'});
}

}  // namespace ziz::game
