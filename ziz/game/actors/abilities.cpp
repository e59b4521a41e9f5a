/*
 * Keeps actors' spell lists in step with the abilities that their base and race give, and has
 * their active effects brought in line with those lists. A pass over the world first notes which
 * abilities are in effect on whom, then gathers candidate actors, grants to each one and syncs
 * effects where an ability has none. The actor entry remembers the race it was last granted for,
 * so a later grant exchanges only the race's share. Granting has to come before the check for
 * missing effects, because it changes the list being checked.
 */
#include "ziz/game/actors/abilities.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/perk_abilities.hpp"
#include "ziz/game/rules/spell_abilities.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/snap/form_text.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool holds(const std::vector<FormId>& list, FormId id) { return std::ranges::find(list, id) != list.end(); }

// The abilities of a spell list, each after the clone rule.
std::vector<FormId> abilities_of(const Game& game, const std::vector<FormId>& spells) {
  std::vector<FormId> out;
  for (FormId spell : spells) {
    // The source is what gets listed, so two clones of one spell give the same id twice; the grant
    // drops such repeats when it adds to the actor's list.
    const FormId source = clone_source(game, spell);
    if (is_ability(game, source)) out.push_back(source);
  }
  return out;
}

// A race's spells: its record's "SPLO" fields, in record order; a cloned
// race has its source's.
std::vector<FormId> race_spells(const Game& game, FormId race) {
  std::vector<FormId> out;
  for (const esm::Value* v : record_values(game.data, clone_source(game, race), "SPLO")) {
    // Fields that are absent, not text, not a hex form id, or zero are passed over, so one bad
    // entry does not cost the race its other spells.
    if (v == nullptr || !v->is_string()) continue;
    if (auto id = snap::parse_hex_form_id(v->get_ref<const std::string&>()); id && *id != 0) out.push_back(*id);
  }
  return out;
}

std::optional<FormId> head_cripple_ability(const Game& game) {
  // Data without this form, or where it is not an ability, simply gives none.
  const std::optional<FormId> form = form_by_editor_id(game.data, "headcrippleeffect");
  if (!form || !is_ability(game, *form)) return std::nullopt;
  return form;
}

// Ends the effects the ability's spell-list entry left on the actor.
void end_ability_effects(Game& game, FormId actor, FormId ability) {
  // Ids are collected first so that nothing is removed from the effect list while it is being
  // walked. Effects with `worn` set come from a carried item, not from the spell list, and stay
  // even when the source is the same.
  std::vector<std::uint32_t> ending;
  for (const ActiveEffect& e : game.effects)
    if (e.target == actor && e.source == ability && !e.worn) ending.push_back(e.id);
  for (std::uint32_t id : ending) remove_active_effect(game, id, true);
}

bool actor_signature(const snap::Signature& s) {
  return s == snap::Signature{'A', 'C', 'H', 'R'} || s == snap::Signature{'A', 'C', 'R', 'E'};
}

// Null both for an id that is not placed and for a placed reference that is not an actor.
const snap::PlacedRef* placed_actor(const Game& game, FormId reference) {
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference);
  return placed != nullptr && actor_signature(placed->signature) ? placed : nullptr;
}

// The actors a pass looks at before the ones its effects name: placed
// actors away from their placed cell, the script-moved placed actors,
// created actors, and packaged actors in the loaded cells; of these only
// the ones present.
std::set<FormId> moved_and_created_actors(const Game& game) {
  std::set<FormId> found;
  for (const auto& [id, live] : game.sim.live_refs) {
    // Ids from DYNAMIC_FIRST up belong to created references, which are judged by their base;
    // lower ids are looked up among the placed ones.
    if (id >= sim::DYNAMIC_FIRST) {
      if (!live.deleted && places_actor(game, live.base)) found.insert(id);
    } else if (const snap::PlacedRef* placed = placed_actor(game, id)) {
      const std::optional<FormId> placed_cell = placed->cell();
      if (live.cell != placed_cell) found.insert(id);
    }
  }
  for (FormId id : game.scripted_refs)
    if (placed_actor(game, id) != nullptr) found.insert(id);
  for (const auto& [id, entry] : game.extra)
    if (entry.current_package && in_loaded_cell(game, id)) found.insert(id);
  std::erase_if(found, [&](FormId id) { return !present_actor(game, id); });
  return found;
}

}  // namespace

std::vector<FormId> race_abilities(const Game& game, std::optional<FormId> race) {
  if (!race) return {};
  return abilities_of(game, race_spells(game, *race));
}

// The first grant adds the base's abilities, the race's and, except for the player, the head
// cripple one. Later calls act only when the race differs from the remembered one.
void grant_actor_abilities(Game& game, FormId reference) {
  const bool player = reference == PLAYER_REF;
  const ActorEntry* entry = actor_entry(game, reference);
  // The player counts as overridden throughout, so the shortcut below is never taken for it.
  bool overridden = player;
  const std::optional<FormId> base = resolve_form_id(game, reference);
  const snap::ActorBaseData* effects = nullptr;
  if (!player) {
    overridden = (entry != nullptr && entry->race) || game.race_overrides.contains(reference);
    // Granted from the race its base gives: nothing can have changed.
    if (!overridden && entry != nullptr && entry->abilities_given && entry->abilities_own_race) return;
    // Without a base or its effects record a non-player actor is left unmarked, so the next call
    // tries again. The player goes on regardless and can still get the race's abilities.
    if (!base) return;
    effects = template_source(game, *base, reference, TemplateAspect::ActorEffects).record;
    if (effects == nullptr) return;
  } else if (base) {
    effects = template_source(game, *base, reference, TemplateAspect::ActorEffects).record;
  }
  const std::optional<FormId> race = actor_race(game, reference);
  const std::vector<FormId> base_abilities =
      effects != nullptr ? abilities_of(game, effects->actor_effects) : std::vector<FormId>{};

  std::vector<FormId> removed, added;
  if (entry != nullptr && entry->abilities_given) {
    if (entry->ability_race == race) {
      // Lets the next call leave by the shortcut above, before the template and race lookups.
      if (!overridden) actor_entry_mut(game, reference).abilities_own_race = true;
      return;
    }
    // An ability the base gives as well is kept. If the old race gave A and B, the base gives B
    // and the new race gives C, then A goes, C comes and B stays.
    for (FormId ability : race_abilities(game, entry->ability_race))
      if (!holds(base_abilities, ability)) removed.push_back(ability);
    added = race_abilities(game, race);
  } else {
    added = base_abilities;
    const std::vector<FormId> of_race = race_abilities(game, race);
    added.insert(added.end(), of_race.begin(), of_race.end());
    if (!player)
      if (const std::optional<FormId> head = head_cripple_ability(game)) added.push_back(*head);
  }

  ActorEntry& e = actor_entry_mut(game, reference);
  e.abilities_given = true;
  e.ability_race = race;
  // False while an override is in force, so that once it ends the next call compares the races
  // again.
  e.abilities_own_race = !overridden;
  // Erasing comes before adding: an ability that both races give is taken out and put back. The
  // other way round it would be found present, not added, and then erased.
  std::erase_if(e.spells, [&](FormId spell) { return holds(removed, spell); });
  for (FormId ability : added)
    if (!holds(e.spells, ability)) e.spells.push_back(ability);
  for (FormId ability : removed) end_ability_effects(game, reference, ability);
}

void update_world_actors(Game& game) {
  // A call that arrives while a pass is running returns at once, so passes do not nest.
  if (game.actor_refresh_running) return;
  // Who carries item effects, and which abilities stand on whom.
  std::map<FormId, std::vector<std::pair<FormId, FormId>>> carried;
  std::map<FormId, std::vector<FormId>> standing;
  for (const ActiveEffect& e : game.effects) {
    if (e.worn) {
      std::vector<std::pair<FormId, FormId>>& pairs = carried[e.target];
      const std::pair<FormId, FormId> pair{*e.worn, e.source};
      if (std::ranges::find(pairs, pair) == pairs.end()) pairs.push_back(pair);
    }
    // An ability whose effects are all inactive is not noted, so it counts as missing below.
    if (!e.inactive && is_ability(game, e.source)) {
      std::vector<FormId>& abilities = standing[e.target];
      if (!holds(abilities, e.source)) abilities.push_back(e.source);
    }
  }

  // The actors are fixed in a set of their own before the loop, since the calls in it may change
  // the effects and entries these ids are taken from.
  std::set<FormId> candidates = moved_and_created_actors(game);
  candidates.insert(PLAYER_REF);
  // Brings in actors that are no longer present, which the gathering above leaves out; the last
  // branch of the loop deals with them.
  for (const auto& [actor, abilities] : standing) candidates.insert(actor);
  for (const auto& [actor, pairs] : carried) candidates.insert(actor);
  for (const auto& [actor, entry] : game.extra)
    if (!entry.dispelled.empty()) candidates.insert(actor);

  game.actor_refresh_running = true;
  for (FormId actor : candidates) {
    grant_actor_abilities(game, actor);
    if (needs_effect_refresh(game, actor)) refresh_perk_effects(game, actor);
    if (actor == PLAYER_REF) refresh_pack_rat_weights(game);
    // Looked up only now, because the grant may have created the entry.
    const ActorEntry* entry = actor_entry(game, actor);
    if (present_actor(game, actor)) {
      if (entry == nullptr) continue;
      auto on_actor = standing.find(actor);
      // `standing` dates from before the loop, so a newly granted ability counts as missing. With
      // spells A and B and only A standing, B triggers the sync, unless B is listed as dispelled.
      const bool missing = std::ranges::any_of(entry->spells, [&](FormId spell) {
        return is_ability(game, spell) && !holds(entry->dispelled, spell) &&
               (on_actor == standing.end() || !holds(on_actor->second, spell));
      });
      if (missing) sync_ability_effects(game, actor);
    } else if (standing.contains(actor) || (entry != nullptr && !entry->dispelled.empty())) {
      // An absent actor is synced only if abilities still stand on it or its dispelled list is not
      // empty.
      sync_ability_effects(game, actor);
    }
  }
  game.actor_refresh_running = false;
}

}  // namespace ziz::game
