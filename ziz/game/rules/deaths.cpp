/*
 * Carries one death from the killing blow to its consequences: credit for the player, the death
 * fields on the actor's entry, death items, handlers, ended effects and a last line. kill_actor
 * runs these steps in a fixed order over the shared Game state, and the local helpers supply the
 * challenges, the items and the end of effects. The dead flag on the entry makes a second kill
 * return early. During a handler run the death handlers are queued in deferred_deaths instead of
 * being called. kill_all_actors sends actors down the same path one by one.
 */
#include "ziz/game/rules/deaths.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/ai/crime.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/knock_downs.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/rules/essential.hpp"
#include "ziz/game/rules/murder.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t STAT_PEOPLE_KILLED = 2;
constexpr std::uint16_t STAT_CREATURES_KILLED = 3;
constexpr std::uint16_t STAT_KILLS = 35;
constexpr std::uint8_t ENTRY_POINT_DEATH_ITEM = 21;
// Bit of an effect record's value_a: an active effect whose record has it set survives the death
// of its target.
constexpr std::uint32_t NO_DEATH_DISPEL = 0x10000000;
constexpr const char* DEATH_ITEMS = "ziz_game::death_items";

// The perk is empty for the list that comes from the victim's own record; it only adds to the log
// text.
struct DeathItem {
  FormId list = 0;
  std::optional<FormId> perk;
};

// Null both when there is no base and when the base has no actor record, so callers need a single
// check.
const snap::ActorBaseData* base_record(const Game& game, std::optional<FormId> base) {
  if (!base) return nullptr;
  auto it = game.data.actor_bases.find(*base);
  return it == game.data.actor_bases.end() ? nullptr : &it->second;
}

// A list may be known to the loaded data or to the running game; a form that is a list in neither
// holds nothing. An empty base equals no member, so then only the reference itself can match.
bool form_list_holds(Game& game, FormId list, FormId victim, std::optional<FormId> base) {
  if (!game.data.form_lists.contains(list) && !game.form_lists.contains(list)) return false;
  for (const FormId member : form_list_members(game, list))
    if (member == victim || member == base) return true;
  return false;
}

void advance_kill_challenges(Game& game, FormId victim, std::optional<FormId> base) {
  std::optional<FormId> weapon;
  const ActorEntry* entry = actor_entry(game, victim);
  // The weapon of the last hit counts only if the player struck it. When someone else hit last, or
  // no hit is recorded, what the player holds now stands in for it.
  if (entry != nullptr && entry->last_hit && entry->last_hit->attacker == PLAYER_REF)
    weapon = entry->last_hit->weapon;
  else
    weapon = has_equipped_weapon(game, PLAYER_REF);

  // Stays empty for a victim whose stats record is not a creature; such a victim can then match
  // only the type challenges that accept any type.
  std::optional<std::int64_t> creature_type;
  if (base) {
    const TemplateAnswer stats = template_source(game, *base, victim, TemplateAspect::Stats);
    if (stats.record != nullptr && stats.record->signature == snap::CREA_SIGNATURE)
      creature_type = stats.record->creature_type;
  }
  for (const std::int64_t kind : {CHALLENGE_KILL_ACTOR, CHALLENGE_KILL_FORM, CHALLENGE_KILL_TYPE}) {
    for (const KindChallenge& c : challenge_records_of_kind(game, kind)) {
      bool matches = false;
      if (kind == CHALLENGE_KILL_FORM) {
        // The leading test matters: without it an empty form_a would equal an empty base, and a
        // challenge without a form would match any victim whose base is unknown.
        matches = c.record->form_a && (*c.record->form_a == victim || c.record->form_a == base);
      } else if (kind == CHALLENGE_KILL_ACTOR) {
        matches = !c.record->form_a || form_list_holds(game, *c.record->form_a, victim, base);
      } else {
        // data_b holds the creature type plus one, which leaves 0 free to mean any type: a
        // creature of type 4 matches a challenge with 5, not one with 4.
        matches = c.record->data_b == 0 || (creature_type && *creature_type + 1 == c.record->data_b);
      }
      if (matches && challenge_matches(game, *c.record, weapon, kind != CHALLENGE_KILL_TYPE))
        advance_challenge(game, c.id, 1.0);
    }
  }
}

// Gathers the lists first, the victim's own before those of perks, and then adds them in that
// order. The player's perks are asked only when the kill is credited to the player.
void add_death_items(Game& game, FormId victim, std::optional<FormId> base, bool by_player) {
  std::vector<DeathItem> items;
  if (base) {
    const TemplateAnswer traits = template_source(game, *base, victim, TemplateAspect::Traits);
    if (traits.record != nullptr && traits.record->death_item) items.push_back({*traits.record->death_item, {}});
  }
  if (by_player) {
    const std::optional<FormId> subjects[] = {victim};
    for (const AppliedPerkEffect& r : apply_perk_entry_points(game, PLAYER_REF, ENTRY_POINT_DEATH_ITEM, subjects, {}))
      if (r.effect.number) items.push_back({*r.effect.number, r.perk});
  }
  const std::string who = fmt::format("0x{:08X}", victim);
  const std::string what = base ? fmt::format(" ({})", form_label(game.data, *base)) : std::string();
  // True while the list added last has not been handed over. If that was the final list it stays
  // owed on return, and its items appear once something reads the inventory.
  bool owed = false;
  for (const DeathItem& item : items) {
    const std::string list = form_label(game.data, item.list);
    const std::string perk = item.perk ? fmt::format(" (perk {})", form_label(game.data, *item.perk)) : std::string();
    // The world owes an actor one list at a time: reading the inventory now
    // hands the owed one over before the next is added.
    if (std::exchange(owed, false)) ziz::ignore(sim::ref_mut(game.sim, victim),
        "the read only hands over the list the world owes; the item added next reports its own failure");
    auto added = sim::add_death_item(game.sim, victim, item.list);
    // Three outcomes: an error, an empty answer for a list that is owed, or the items given. A
    // failed list is logged and the next one is still tried.
    if (!added) {
      log::warn(DEATH_ITEMS, fmt::format("death item: {}{} {}{} not added: {}", who, what, list, perk,
                                         added.error().message()));
    } else if (!*added) {
      owed = true;
      log::info(DEATH_ITEMS, fmt::format("death item: {}{} {}{} owed until its inventory is read", who, what, list,
                                         perk));
    } else {
      std::string given;
      for (const auto& [form, count] : (*added)->items)
        given += fmt::format("{}{} x{}", given.empty() ? "" : ", ", form_label(game.data, form), count);
      if (given.empty()) given = "nothing (chance none)";
      log::info(DEATH_ITEMS, fmt::format("death item: {}{} {}{} at level {}: {}", who, what, list, perk,
                                         (*added)->level, given));
    }
  }
}

// Ids are collected first and removed afterwards, because removing an effect while looping over
// game.effects would disturb the loop.
void end_effects_of(Game& game, FormId victim) {
  std::vector<std::uint32_t> ending;
  for (const ActiveEffect& e : game.effects) {
    if (e.target != victim || e.permanent) continue;
    const std::optional<snap::ItemData> effect = item_data(game, e.effect);
    // An effect without item data has no flag to keep it and ends like the others.
    if (effect && (effect->value_a & NO_DEATH_DISPEL) != 0) continue;
    ending.push_back(e.id);
  }
  for (const std::uint32_t id : ending) remove_active_effect(game, id, true);
}

}  // namespace

bool kill_actor(Game& game, FormId victim, std::optional<FormId> killer, std::optional<HitRecord> killing_blow) {
  if (const ActorEntry* e = actor_entry(game, victim); e != nullptr && e->dead) return false;
  // A guest's kill is stored under the player, while the guest's own id survives only in the
  // reward record.
  const bool by_guest = killer && game.coop_players.contains(*killer);
  const std::optional<FormId> effective = by_guest ? std::optional<FormId>(PLAYER_REF) : killer;
  const std::optional<FormId> base = resolve_form_id(game, victim);
  const snap::ActorBaseData* record = base_record(game, base);
  const bool npc = record != nullptr && record->signature == snap::NPC_SIGNATURE;

  // The judgement comes before the dead flag is set, so the crime and challenge code still finds
  // the victim alive. A player who dies by his own hand earns nothing here.
  if (effective == PLAYER_REF && victim != PLAYER_REF) {
    if (by_guest) {
      // The guest's own game applies the karma; it learns the change and the
      // reputations the kill moved from the record.
      const std::size_t mark = game.crime_log.size();
      const double karma = crime_on_murder(game, victim, false);
      std::vector<std::pair<FormId, double>> reputations;
      for (std::size_t i = mark; i < game.crime_log.size(); ++i)
        if (const auto* r = std::get_if<ReputationChange>(&game.crime_log[i]); r != nullptr && r->after != r->before)
          reputations.emplace_back(r->reputation, r->after - r->before);
      game.coop_reward_records.push_back(CoopRewardRecord{std::move(reputations), record != nullptr ? base : std::nullopt,
                                                          0, karma, *killer, victim, npc, true});
    } else {
      crime_on_murder(game, victim, true);
      add_misc_stat(game, npc ? STAT_PEOPLE_KILLED : STAT_CREATURES_KILLED, 1.0);
      add_misc_stat(game, STAT_KILLS, 1.0);
      advance_kill_challenges(game, victim, base);
    }
  }

  const std::optional<double> day = game_days_passed(game);
  ActorEntry& entry = actor_entry_mut(game, victim);
  entry.dead = true;
  entry.died_day = day;
  entry.killer = effective;
  entry.killing_hit = killing_blow;
  // Knocked out and not yet rising means the body is already on the ground, so no ragdoll event is
  // sent for it. A rising victim falls again and does get one.
  const bool lying = entry.knocked_out && !entry.knocked_out->rising;

  // The dead see no one; what others saw of the body stays.
  forget_detections_by(game.detections, victim);
  if (!lying) dispatch_jip_event(game, "ragdoll", true, victim, {});
  if (base) ++game.player.dead_count[*base];
  // Before the handlers, so that a death script runs with the death items already added or owed.
  add_death_items(game, victim, base, effective == PLAYER_REF);

  // A queued death also keeps the victim a teammate until the queue is drained; everything after
  // this branch happens at once in both cases.
  if (game.handler_depth != 0) {
    game.deferred_deaths.push_back(DeferredDeath{victim, effective});
  } else {
    death_handlers(game, victim, effective);
    forget_teammate(game, victim);
  }

  end_effects_of(game, victim);
  game.health_bands.erase(victim);
  // The victim's current speech is cut before the new line is asked for, and witnesses respond
  // only if that line was really said.
  if (!game.menu && !game.loading && !game.dialogue) {
    cut_speech(game, victim);
    if (say_topic_by_editor_id(game, victim, effective, "Death"))
      death_response_reactions(game, victim, "DeathResponse");
  }
  return true;
}

void record_kill_stats(Game& game, std::uint8_t kind, FormId form) { run_form_event_handlers(game, kind, form); }

bool knock_out_spared(Game& game, FormId actor, std::optional<FormId> killer) {
  // Without a killer, both the count and the attacker passed on are 0.
  return knock_down(game, actor, KnockOutCause::Essential, killer ? 1 : 0, killer.value_or(0), PushImpulse{});
}

KillAllCounts kill_all_actors(Game& game, std::optional<FormId> killer) {
  // The candidates are chosen before anyone dies: what a death script does
  // to the others does not change who is taken.
  std::vector<FormId> kept;
  for (const FormId actor : loaded_actors(game)) {
    if (actor == PLAYER_REF) continue;
    const std::optional<FormId> cell = current_cell(game, actor);
    // An actor in no cell, or in one that is not loaded, is passed over even though it was listed
    // as loaded.
    if (!cell || !game.loaded_cells.contains(*cell) || !ref_is_enabled(game, actor)) continue;
    if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->dead) continue;
    kept.push_back(actor);
  }
  KillAllCounts counts;
  for (const FormId actor : kept) {
    // Asked when the actor's turn comes, so a change made by an earlier death script counts. An
    // actor that such a script has already killed makes kill_actor return false and is not
    // counted.
    if (effectively_essential(game, actor)) {
      if (knock_out_spared(game, actor, killer)) ++counts.knocked_out;
    } else if (kill_actor(game, actor, killer)) {
      ++counts.killed;
    }
  }
  return counts;
}

}  // namespace ziz::game
