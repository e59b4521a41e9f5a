#include "ziz/game/rules/item_use.hpp"

#include <algorithm>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

bool add_spell(Game& game, FormId actor, FormId spell) {
  ActorEntry& entry = actor_entry_mut(game, actor);
  if (std::ranges::find(entry.spells, spell) != entry.spells.end()) return false;
  entry.spells.push_back(spell);
  constexpr FormId NO_CASTER = 0;
  (void)apply_magic_item(game, spell, NO_CASTER, actor, MagicOptions{});
  return true;
}

Result<std::vector<AppliedEffect>> on_item_used(Game& game, FormId actor, FormId item, std::uint32_t /*flags*/) {
  return apply_magic_item(game, actor, item, actor, false, MagicItemOptions{});
}

}  // namespace ziz::game
