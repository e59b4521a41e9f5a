/*
 * Keeps an actor's spell list in step with the abilities its perks grant, and derives the player's
 * item-weight rules from perk entry points. refresh_perk_effects compares the list from
 * perk_abilities with the spells in the actor's entry, takes off perk abilities no longer granted,
 * ends their effects and adds the new ones. needs_effect_refresh tells callers whether that work
 * can matter for an actor. refresh_pack_rat_weights is separate: it rebuilds the rules, stores
 * them if they changed and then refreshes encumbrance.
 */
#include "ziz/game/rules/perk_abilities.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/perk_entries.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr const char* PERKS = "ziz_game::perks";
constexpr std::uint8_t ENTRY_POINT_PACK_RAT = 55;
constexpr std::uint8_t ENTRY_POINT_HEAVY_WEAPONS = 73;
// Weight from which the heavy-weapon multiplier applies, the threshold itself included.
constexpr float HEAVY_THRESHOLD = 10.0f;

float setting(const Game& game, std::string_view name, float fallback) {
  return sim::game_setting_f32(game.sim, name).value_or(fallback);
}

// Entry ranks count from 0 here, so rank 0 is the first rank. Alternative 0 of the effect variant
// holds the granted spell; entries of another kind are passed over.
bool grants_at_first_rank(const snap::PerkData& perk, FormId spell) {
  return std::ranges::any_of(perk.entries, [&](const snap::PerkEntry& e) {
    const auto* granted = std::get_if<0>(&e.effect);
    return granted != nullptr && *granted == spell && e.rank == 0;
  });
}

// A spell some perk grants as an ability: the game data's perks, and the
// perks scripts edited (SetNthPerkEntryForm gives one another spell).
bool is_perk_ability(const Game& game, FormId spell) {
  if (game.data.effect_perks.contains(spell)) return true;
  return std::ranges::any_of(game.perk_edits, [&](const auto& edited) {
    return std::ranges::any_of(edited.second.entries, [&](const snap::PerkEntry& e) {
      const auto* granted = std::get_if<0>(&e.effect);
      return granted != nullptr && *granted == spell;
    });
  });
}

}  // namespace

bool needs_effect_refresh(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return true;
  const ActorEntry* e = actor_entry(game, actor);
  if (e == nullptr) return false;
  if (!e->perks.empty()) return true;
  const FormSet& teammate_perks = game.player.teammate_perks;
  // With no teammate perks, neither a teammate nor a former one can owe a change, so the scan of
  // spells below is skipped.
  if (teammate_perks.empty()) return false;
  if (is_living_teammate(game, actor)) return true;
  // Catches an actor that is no longer a living teammate but still holds an ability from a
  // teammate perk. It needs one more refresh to lose it, after which this answers false again.
  return std::ranges::any_of(e->spells, [&](FormId spell) {
    return std::ranges::any_of(teammate_perks, [&](FormId perk) {
      const snap::PerkData* record = perk_record(game, perk);
      return record != nullptr && grants_at_first_rank(*record, spell);
    });
  });
}

std::vector<std::pair<FormId, FormId>> perk_abilities(const Game& game, FormId actor) {
  std::vector<std::pair<FormId, FormId>> out;
  for (const auto& [perk, rank] : actor_perks(game, actor)) {
    const snap::PerkData* record = perk_record(game, perk);
    if (record == nullptr) continue;
    // Ranks 0 and 1 both count as the first rank; rank 3 stays 3.
    const std::uint8_t effective = rank < 2 ? 1 : rank;
    // Two perks granting the same spell give two pairs, so the result can name a spell more than
    // once.
    for (const FormId spell : perk_abilities_at_rank(*record, effective)) out.emplace_back(perk, spell);
  }
  return out;
}

void refresh_perk_effects(Game& game, FormId actor) {
  const std::vector<std::pair<FormId, FormId>> wanted = perk_abilities(game, actor);
  const ActorEntry* existing = actor_entry(game, actor);
  // A copy, because entry.spells is changed further down while this list still has to show what
  // was there before.
  const std::vector<FormId> added = existing != nullptr ? existing->spells : std::vector<FormId>{};
  const auto is_wanted = [&](FormId spell) {
    return std::ranges::any_of(wanted, [&](const auto& w) { return w.second == spell; });
  };
  // Only spells known as perk abilities can go stale, so a spell the actor has from elsewhere
  // stays. With spells {A, B}, where B is a perk ability and no perk grants it now, only B is
  // listed.
  std::vector<FormId> stale;
  for (const FormId spell : added)
    if (is_perk_ability(game, spell) && !is_wanted(spell)) stale.push_back(spell);
  std::vector<std::pair<FormId, FormId>> fresh;
  for (const auto& w : wanted)
    if (std::ranges::find(added, w.second) == added.end()) fresh.push_back(w);
  // Leaves before asking for a writable entry, so a refresh that finds nothing to do changes and
  // logs nothing.
  if (stale.empty() && fresh.empty()) return;

  ActorEntry& entry = actor_entry_mut(game, actor);
  const auto is_stale = [&](FormId spell) { return std::ranges::find(stale, spell) != stale.end(); };
  std::erase_if(entry.spells, is_stale);
  // Drops the dispelled mark along with the ability, so it doesn't outlast the grant it belonged
  // to.
  std::erase_if(entry.dispelled, is_stale);
  // Searches the live list again because fresh can hold the same spell from two perks; the second
  // pair finds it already added.
  for (const auto& w : fresh)
    if (std::ranges::find(entry.spells, w.second) == entry.spells.end()) entry.spells.push_back(w.second);

  const std::string who = form_label(game.data, actor);
  for (const FormId spell : stale) {
    log::info(PERKS, fmt::format("perks: {}'s ability {} off", who, form_label(game.data, spell)));
    // The ids are gathered first because removing an effect while looping over game.effects would
    // disturb the loop. Effects from worn items are left running even when they share the spell.
    std::vector<std::uint32_t> ending;
    for (const ActiveEffect& e : game.effects)
      if (e.target == actor && e.source == spell && !e.worn) ending.push_back(e.id);
    for (const std::uint32_t id : ending) remove_active_effect(game, id, true);
  }
  for (const auto& [perk, spell] : fresh)
    log::info(PERKS, fmt::format("perks: {}: {}'s ability {} on", form_label(game.data, perk), who,
                                 form_label(game.data, spell)));
}

void refresh_pack_rat_weights(Game& game) {
  // Starts from the rules in force, so anything not set below carries over, and keeps a copy to
  // tell whether something changed.
  sim::WeightRules rules = sim::weight_rules_of(game.sim, PLAYER_REF);
  const sim::WeightRules held = rules;
  // The base value is 0, so a nonzero result means a perk acted on this entry point. Both rules
  // are reset before being set, or a lost perk would leave its old rule behind.
  const double pack_rat = perk_entry_point_value(game, PLAYER_REF, ENTRY_POINT_PACK_RAT, {}, std::nullopt, 0).value;
  rules.light.reset();
  if (pack_rat != 0)
    rules.light = std::pair{setting(game, "fPackRatThreshold", 2.0f), setting(game, "fPackRatModifier", 0.5f)};
  // The base here is 1, a multiplier that changes nothing. A result within 0.000001 of 1 counts as
  // no rule, which absorbs float rounding: 0.5 makes a rule, 1.0 doesn't.
  const float heavy = static_cast<float>(
      perk_entry_point_value(game, PLAYER_REF, ENTRY_POINT_HEAVY_WEAPONS, {}, std::nullopt, 1.0).value);
  rules.heavy_weapons.reset();
  if (std::fabs(heavy - 1.0f) > 0.000001f) rules.heavy_weapons = std::pair{HEAVY_THRESHOLD, heavy};
  rules.weightless_worn_armor = game.tweaks.bWeightlessWornArmor;
  rules.weightless_worn_power_armor = game.tweaks.bWeightlessWornPowerArmor;
  // Empty, not false, while the hardcore tweaks are off, so the ammo setting has a say only when
  // they are on.
  rules.ammo_weight = game.tweaks.bHardcoreTweaks ? std::optional<bool>(game.tweaks.bAmmoWeight) : std::nullopt;

  if (rules != held) {
    const std::string light = rules.light ? fmt::format("items of {} or less x {}", rules.light->first, rules.light->second)
                                          : std::string("light items as they are");
    const std::string heavy_text = rules.heavy_weapons
                                       ? fmt::format("weapons of {} or more x {}", rules.heavy_weapons->first,
                                                     rules.heavy_weapons->second)
                                       : std::string("heavy weapons as they are");
    log::info(PERKS, fmt::format("perks: the player's item weights: {}, {}", light, heavy_text));
    sim::set_weight_rules(game.sim, PLAYER_REF, rules);
  }
  // Runs even when the rules are unchanged, as it stands outside the comparison above.
  refresh_encumbrance(game, PLAYER_REF, av::CARRY_WEIGHT);
}

}  // namespace ziz::game
