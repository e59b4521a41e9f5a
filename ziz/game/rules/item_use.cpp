/*
 * Applies one use of an item to its user, and puts spells on an actor to stay. on_item_used works
 * out the skill and perk factors first, casts the item with them, counts the use for the player,
 * and decides last whether it addicts. The effects that the cast reports as applied feed both the
 * returned ItemUse and the statistics. An addiction goes through add_spell, so the withdrawal
 * spell ends up in the same spell list that later uses search to see whether the user is already
 * addicted.
 */
#include "ziz/game/rules/item_use.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/formats/consumption.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/draws.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/rules/spell_abilities.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t AV_MEDICINE = 37;
constexpr std::uint16_t AV_SURVIVAL = 44;
constexpr std::uint8_t FOOD = 0x02;
constexpr std::uint8_t MEDICINE = 0x04;
constexpr std::int64_t EQUIP_CHEM = 10;
constexpr std::uint8_t ENTRY_POINT_CHEM_DURATION = 25;
constexpr std::uint8_t ENTRY_POINT_RADIATION = 44;
constexpr std::uint8_t ENTRY_POINT_HEALING = 12;
constexpr std::uint8_t ENTRY_POINT_ADDICTION = 23;
constexpr FormId USAGE_MONITOR = 0x14F;
constexpr std::uint16_t STAT_ADDICTIONS = 10;

double setting(const Game& game, std::string_view name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

double value_or_zero(Game& game, FormId actor, std::uint16_t code) {
  const Result<double> v = actor_value(game, actor, code);
  return v ? *v : 0.0;
}

// Skill outside 0 to 100 changes nothing further: a Medicine of 150 counts as 100 and a negative
// value as 0.
double skill_share(double skill) { return std::min(std::max(skill, 0.0), 100.0); }
double unit(double x) { return std::min(std::max(x, 0.0), 1.0); }

void advance_item_challenges(Game& game, FormId item) {
  for (const KindChallenge& c : challenge_records_of_kind(game, CHALLENGE_USE_ITEM))
    if (c.record->form_a == item) advance_challenge(game, c.id, 1.0);
  for (const KindChallenge& c : challenge_records_of_kind(game, CHALLENGE_USE_LISTED_ITEM)) {
    // A record without a list must be skipped before the dereference below. The loop above needs
    // no such test, since an empty form_a simply compares unequal to the item.
    if (!c.record->form_a) continue;
    if (form_list_contains(game, *c.record->form_a, item)) advance_challenge(game, c.id, 1.0);
  }
}

}  // namespace

ItemUse on_item_used(Game& game, FormId user, FormId item, std::optional<std::uint16_t> /*body_part*/) {
  dispatch_jip_event(game, "useaiditem", true, user, {ScriptValue::ref(item)});
  // An item without ingestible data still goes through the whole use. Its flags and equip type
  // read as 0, so it gets no skill or chem factor and cannot addict, but it is cast and counted
  // all the same.
  const std::optional<snap::IngestibleData> data = ingestible_data(game, item);
  const std::uint8_t flags = data ? data->flags : 0;
  const std::int64_t equip_type = data ? data->equip_type : 0;

  ItemUse use;
  // Medicine sets the factor and Survival multiplies it, so this block has to come first. With the
  // fallback settings, Medicine 50 gives 1 + 50 * 2 / 100 = 2, and an item with both flags at
  // skills of 100 gives 3 * 3 = 9.
  if ((flags & MEDICINE) != 0)
    use.skill_factor = setting(game, "fMagicMedicineSkillBase", 1) +
                       skill_share(value_or_zero(game, user, AV_MEDICINE)) * setting(game, "fMagicMedicineSkillMult", 2) / 100;
  if ((flags & FOOD) != 0)
    use.skill_factor *= setting(game, "fMagicSurvivalSkillBase", 1) +
                        skill_share(value_or_zero(game, user, AV_SURVIVAL)) * setting(game, "fMagicSurvivalSkillMult", 2) / 100;
  if (equip_type == EQUIP_CHEM)
    use.duration_factor = entry_point_value_noting_perks(game, use.perks_noted, user, ENTRY_POINT_CHEM_DURATION, 1.0);
  use.radiation_factor = entry_point_value_noting_perks(game, use.perks_noted, user, ENTRY_POINT_RADIATION, 1.0);
  use.health_factor = entry_point_value_noting_perks(game, use.perks_noted, user, ENTRY_POINT_HEALING, 1.0);
  record_event(game, event::ItemConsumed{use.skill_factor, user, item});

  const MagicOptions options{use.skill_factor, use.duration_factor, use.radiation_factor, use.health_factor};
  std::vector<UsedEffect> kept;
  for (const CastEffect& e : apply_magic_item(game, {.item = item, .caster = user, .target = user}, options)) {
    // An effect that did not apply counts nowhere, neither among the started effects nor in the
    // statistics.
    if (e.not_applied) continue;
    use.started_effects.push_back(e.effect_id);
    // Taken from the cast, not the active effects: an instant one has ended.
    if (e.change) kept.push_back({*e.change, e.duration});
  }

  if (user == PLAYER_REF) {
    for (const auto& [statistic, amount] : consumption_statistics(data, kept))
      if (amount != 0) add_misc_stat(game, statistic, amount);
    advance_item_challenges(game, item);
  }

  // The effect list is looked up under the form clone_source returns, but the running monitor
  // effect below is matched on the item's own id.
  const FormId source = clone_source(game, item);
  if (auto list = game.data.effect_lists.find(source); list != game.data.effect_lists.end())
    use.monitored = std::ranges::any_of(list->second, [](const snap::EffectItem& e) { return e.effect == USAGE_MONITOR; });
  if (use.monitored) {
    auto watch = std::ranges::find_if(game.effects, [&](const ActiveEffect& e) {
      return e.target == user && e.source == item && e.effect == USAGE_MONITOR;
    });
    // Without a running monitor on the user, usage stays 0, which is below the fallback threshold
    // and so gives no chance.
    if (watch != game.effects.end()) use.usage = watch->usage;
  }

  const std::optional<FormId> withdrawal = data ? data->withdrawal_effect : std::nullopt;
  const bool can_addict = withdrawal && data->addiction_chance != 0;
  double m = 0;
  if (can_addict) {
    const double threshold = setting(game, "fAddictionUsageMonitorThreshold", 70);
    // A monitored item ignores its own addiction chance. Usage counts one percent for each point
    // above the threshold: 80 against 70 gives (80 - 70) / 100 = 0.1, and 170 or more gives 1.
    if (use.monitored)
      m = use.usage < threshold ? 0.0 : unit((use.usage - threshold) / 100);
    else
      m = unit(data->addiction_chance);
  }
  if (game.tweaks.bPreventNPCAddiction && user != PLAYER_REF) m = 0;
  // Perks are asked only about a chance above 0, so they cannot create one where the item, the
  // usage or the NPC tweak left none. The result is clamped again because a perk may push it out
  // of range.
  if (m > 0) m = unit(entry_point_value_noting_perks(game, use.perks_noted, user, ENTRY_POINT_ADDICTION, m));
  use.addiction_chance = m;

  const ActorEntry* entry = actor_entry(game, user);
  const bool addicted = entry != nullptr && withdrawal && std::ranges::find(entry->spells, *withdrawal) != entry->spells.end();
  // An addicted user reports outcome 2 but keeps the computed chance in addiction_chance. In the
  // next branch m > 0 must stay ahead of the draw: a chance of 0 then takes no number from the
  // random stream, and later draws do not shift.
  if (!can_addict || addicted) {
    use.addiction = 2;
  } else if (m > 0 && m > draw_fraction64(game)) {
    add_spell(game, user, *withdrawal);
    if (user == PLAYER_REF) add_misc_stat(game, STAT_ADDICTIONS, 1.0);
    record_event(game, event::AddictionStarted{user, item, *withdrawal});
    use.addiction = 1;
  } else {
    use.addiction = 0;
  }
  return use;
}

bool add_spell(Game& game, FormId actor, FormId spell) {
  ActorEntry& entry = actor_entry_mut(game, actor);
  if (std::ranges::find(entry.spells, spell) != entry.spells.end()) return false;
  entry.spells.push_back(spell);
  // Value reads while the spell applies must not start a refresh of the actor.
  const bool guard = std::exchange(game.refresh_guard, true);
  // An added spell stays on the actor: its effects are the spell list's,
  // not a cast that ends with its duration.
  apply_spell_list_item(game, actor, spell);
  // The earlier value is put back, not a plain false, so that a call made while the guard is
  // already up does not lower it for its caller.
  game.refresh_guard = guard;
  return true;
}

}  // namespace ziz::game
