#include "ziz/game/rules/spell_abilities.hpp"

#include <algorithm>
#include <vector>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// An effect a worn item carries names that item; every other effect stands
// for the spell or ability it came from.
bool from_item(const ActiveEffect& e) { return e.worn.has_value(); }

}  // namespace

bool is_ability(const Game& game, FormId item) { return equip_type(game, item) == ABILITY_EQUIP_TYPE; }

bool is_spell_list_entry(const ActiveEffect& e, FormId actor) { return e.target == actor && e.permanent && !e.worn; }

void apply_spell_list_item(Game& game, FormId actor, FormId item) {
  (void)apply_magic_item(game, {.item = item, .target = actor}, true, MagicItemOptions{});
}

void sync_ability_effects(Game& game, FormId actor) {
  if (!present_actor(game, actor)) {
    std::vector<std::uint32_t> ending;
    for (const ActiveEffect& e : game.effects)
      if (e.target == actor && !e.inactive && !from_item(e) && is_ability(game, e.source)) ending.push_back(e.id);
    for (std::uint32_t id : ending) remove_active_effect(game, id, true);
    // Away from the loaded cells the dispelled abilities are forgotten, so
    // they stand again when the actor comes back.
    if (const ActorEntry* entry = actor_entry(game, actor); entry != nullptr && !entry->dispelled.empty()) {
      touch_actor(game, actor);
      game.extra.at(actor).dispelled.clear();
    }
    return;
  }
  const ActorEntry* entry = actor_entry(game, actor);
  if (entry == nullptr) return;
  std::vector<FormId> missing;
  for (FormId item : entry->spells) {
    if (!is_ability(game, item) || std::ranges::find(entry->dispelled, item) != entry->dispelled.end()) continue;
    const bool standing = std::ranges::any_of(game.effects, [&](const ActiveEffect& e) {
      return e.target == actor && e.source == item && !e.inactive && !from_item(e);
    });
    if (!standing) missing.push_back(item);
  }
  for (FormId item : missing) apply_spell_list_item(game, actor, item);
}

}  // namespace ziz::game
