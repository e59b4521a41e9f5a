#include "ziz/game/rules/spell_abilities.hpp"

#include <algorithm>
#include <vector>

#include "ziz/game/actors/reference_cells.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/runs/magic_items.hpp"
#include "ziz/game/state/effects.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/queries.hpp"

namespace ziz::game {

namespace {

bool is_ability(const Game& game, FormId item) { return equip_type(game, item) == ABILITY_EQUIP_TYPE; }

// The abilities of an actor stand only while it is about.
bool abilities_live(const Game& game, FormId actor) {
  return actor == PLAYER_REF || (ref_is_enabled(game, actor) && in_loaded_cell(game, actor));
}

}  // namespace

bool is_spell_list_entry(const ActiveEffect& e, FormId actor) { return e.target == actor && e.permanent && !e.worn; }

void apply_spell_list_item(Game& game, FormId actor, FormId item) {
  (void)apply_magic_item(game, actor, item, std::nullopt, true, MagicItemOptions{});
}

void sync_ability_effects(Game& game, FormId actor) {
  if (!abilities_live(game, actor)) {
    std::vector<std::uint32_t> ending;
    for (const ActiveEffect& e : game.effects)
      if (is_spell_list_entry(e, actor) && is_ability(game, e.source)) ending.push_back(e.id);
    for (std::uint32_t id : ending) remove_active_effect(game, id, true);
    return;
  }
  const ActorEntry* entry = actor_entry(game, actor);
  if (entry == nullptr) return;
  std::vector<FormId> missing;
  for (FormId item : entry->spells) {
    if (!is_ability(game, item) || std::ranges::find(entry->dispelled, item) != entry->dispelled.end()) continue;
    const bool standing = std::ranges::any_of(
        game.effects, [&](const ActiveEffect& e) { return is_spell_list_entry(e, actor) && e.source == item; });
    if (!standing) missing.push_back(item);
  }
  for (FormId item : missing) apply_spell_list_item(game, actor, item);
}

}  // namespace ziz::game
