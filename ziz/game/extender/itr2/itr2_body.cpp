/*
 * Carries out script commands that act on actors: simulated hits, head gestures, ammunition
 * refills, aid items, race changes, forced combat targets and resurrection. Each command reads its
 * receiver and arguments from the call, checks them, then changes the game state and answers a
 * number, with 0 for a refusal. Gestures, race overrides and forced targets are kept in tables
 * keyed by the actor, so a new entry replaces the actor's old one. Hits, added items and
 * resurrections go straight to the game's own routines.
 */
#include <algorithm>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/hits.hpp"
#include "ziz/game/actors/resurrection.hpp"
#include "ziz/game/extender/itr2/itr2_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/extender/gaps/reference_collection.hpp"
#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr2/itr2_calls.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/rules/npc_weapon_mods.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/action_events.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace {

constexpr std::uint16_t FATIGUE = 22;

// Ties a body part number to the actor value that a hit on it damages.
struct LimbRow {
  std::uint32_t body_part;
  std::uint16_t actor_value;
};
constexpr LimbRow TORSO{0, 26};
// Indexed by the script's limb number less 1: limb 2 is the row {3, 27}. The torso is not in the
// table and serves as the fallback.
constexpr LimbRow LIMBS[] = {{1, 25}, {3, 27}, {5, 28}, {7, 29}, {10, 30}, {13, 31}};

}  // namespace

ScriptValue fake_hit(Itr2Call& call) {
  if (!call.actor_receiver) return num(0);
  Game& game = call.game;
  const bool ex = call.name == "fakehitex";
  // The longer form puts fatigue and limb damage at positions 2 and 3, which moves the weapon, the
  // limb and the direct switch two places on.
  const std::size_t weapon_at = ex ? 4 : 2, limb_at = ex ? 5 : 3, direct_at = ex ? 7 : 5;
  const std::optional<FormId> attacker = call.form(0);
  const std::optional<FormId> weapon = base_of_type(game, call.form(weapon_at), "WEAP");
  // A finite damage of 0 or more wins, so an explicit 0 stays 0. Otherwise the weapon's base
  // damage is used, and 1 when there is no weapon or no number in its field.
  double damage = 1;
  if (std::optional<double> d = call.number(1); d && std::isfinite(*d) && *d >= 0) damage = *d;
  else if (weapon)
    if (std::optional<ScriptValue> base = get_form_field(game, *weapon, "DATA", "base_damage"); base && base->as_num())
      damage = base->as_num()->value;
  std::optional<std::size_t> row;
  if (call.number(limb_at)) {
    const std::int64_t limb = call.integer(limb_at, 0);
    // Any limb number outside 1 to 6 leaves the row empty, and the hit lands on the torso.
    if (limb >= 1 && limb <= 6) row = static_cast<std::size_t>(limb - 1);
  }
  const LimbRow limb = row ? LIMBS[*row] : TORSO;
  double fatigue = 0, limb_damage = 0;
  if (ex) {
    if (std::optional<double> f = call.number(2); f && std::isfinite(*f)) fatigue = *f;
    if (std::optional<double> l = call.number(3); l && std::isfinite(*l)) limb_damage = std::max(*l, 0.0);
  }
  const FormId target = *call.receiver;
  // Direct damage skips the hit record, so the weapon and the limb have no part in it; the fatigue
  // at the end is still added.
  if (call.flag(direct_at)) {
    apply_damage_to_actor(game, target, damage, attacker);
  } else {
    HitData hit;
    hit.attacker = attacker;
    hit.weapon = weapon;
    hit.limb_damage = limb_damage;
    hit.limb_actor_value = limb.actor_value;
    // Mode 1 needs both a limb named by the script and limb damage above 0; a torso fallback gets
    // mode 2 even with limb damage given.
    hit.limb_damage_mode = row && limb_damage > 0 ? 1 : 2;
    hit.fatigue_damage = std::max(fatigue, 0.0);
    hit.body_part = limb.body_part;
    apply_hit(game, target, damage, hit);
  }
  // Added to the Fatigue damage already taken, which may knock the actor down.
  if (fatigue > 0) add_actor_value_damage(game, target, FATIGUE, fatigue);
  return num(1);
}

ScriptValue gesture(Itr2Call& call) {
  if (!call.actor_receiver) return num(0);
  const auto* text = call.args.empty() ? nullptr : call.args[0].as_str();
  const std::string kind = text != nullptr ? ascii_lowercase(text->text) : std::string();
  if (kind != "shake" && kind != "tilt" && kind != "nod") return num(0);
  Game& game = call.game;
  auto& table = itr2_state(game).gestures;
  // Finished gestures are dropped first so that they do not use up places. One started at 10 with
  // duration 2 goes once the time reaches 12.
  std::erase_if(table, [&](const auto& e) { return !(e.second.duration > game.time - e.second.start); });
  const FormId actor = *call.receiver;
  // An actor that already has an entry may replace it even when the table is full.
  if (!table.contains(actor) && table.size() >= MAX_GESTURES) return num(0);
  const double amplitude = call.number_or(1, 0), duration = call.number_or(2, 0), third = call.number_or(3, 0);
  if (!std::isfinite(amplitude) || !std::isfinite(duration) || !std::isfinite(third)) return num(0);
  // A negative duration becomes 0, and such an entry is dropped by the next gesture call that gets
  // as far as the sweep. A third number of 0 or less, or a missing one, becomes 0.4.
  table.insert_or_assign(actor, GestureEntry{kind, amplitude, std::max(duration, 0.0), third > 0 ? third : 0.4,
                                             game.time});
  return num(1);
}

ScriptValue refill_ammo(Itr2Call& call) {
  if (!itr2_living_actor(call)) return num(0);
  Game& game = call.game;
  const FormId actor = *call.receiver;
  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  if (!weapon) return num(0);
  const std::optional<ScriptValue> ammo = get_form_field(game, *weapon, "NAM0", "");
  if (!ammo || ammo->as_ref() == nullptr || ammo->as_ref()->id == 0) return num(0);
  // A weapon that recharges by itself takes no ammunition.
  if (std::optional<double> regen = form_field_number(game, *weapon, "DNAM", "regen_rate"); regen && *regen > 0)
    return num(0);
  std::optional<double> asked = call.number(0);
  if (!asked) return num(0);
  // A negative request becomes 0 and is refused on the next line, so this command cannot take
  // ammunition away.
  const std::int32_t count = saturate_cast<std::int32_t>(std::max(*asked, 0.0));
  if (count == 0) return num(0);
  if (!sim::add_item(game.sim, actor, ammo->as_ref()->id, count, sim::AddCondition{sim::AddCondition::Mode::Set}))
    return num(0);
  // Loaded rounds are tracked here for the player alone; other actors just receive the items.
  if (actor == PLAYER_REF) {
    auto& rounds = module_state(game).player_ammo_rounds;
    const std::uint64_t loaded = rounds[1].value_or(0);
    std::uint64_t now = loaded;
    if (std::optional<double> clip = form_field_number(game, *weapon, "DATA", "clip_size")) {
      const auto size = saturate_cast<std::uint32_t>(std::max(*clip, 0.0));
      // Fills the clip without passing its size and never lowers the count. With a clip of 24 and
      // 10 loaded, 5 rounds give 15 and 30 rounds give 24; 30 already loaded stay 30.
      now = std::max<std::uint64_t>(loaded, std::min<std::uint64_t>(size, loaded + static_cast<std::uint64_t>(count)));
    }
    const auto stored = static_cast<std::uint32_t>(std::min<std::uint64_t>(now, 4294967295u));
    rounds = {stored, stored};
  }
  return num(1);
}

ScriptValue use_aid_item(Itr2Call& call) {
  const std::optional<FormId> item = base_of_kind(call.game, call.form(0), is_ingestible);
  if (!item || !call.actor_receiver) return num(0);
  // A handler's veto still counts as a use.
  return num(use_inventory_item(call.game, *call.receiver, *item, 0) ? 1 : 0);
}

ScriptValue set_race_alt(Itr2Call& call) {
  Game& game = call.game;
  const std::optional<FormId> race = call.form(0);
  if (!race || !is_race_form(FormArg{true, *race}, game.data).present || !call.actor_receiver ||
      *call.receiver == PLAYER_REF)
    return num(0);
  if (!base_of_kind(game, call.receiver, is_npc_form)) return num(0);
  // Keyed by the reference, not its base, so other actors built on the same base keep their race.
  game.race_overrides.insert_or_assign(*call.receiver, *race);
  game.appearance_changes.emplace_back(*call.receiver, std::uint8_t{0});
  return num(1);
}

ScriptValue force_combat_target(Itr2Call& call) {
  if (!itr2_living_actor(call)) return num(0);
  Game& game = call.game;
  const FormId actor = *call.receiver;
  const std::optional<FormId> target = call.form(0);
  if (!target) {
    // Calling without a target lifts the forced choice and counts as success; no combat is started
    // or stopped here.
    game.forced_combat_targets.erase(actor);
    return num(1);
  }
  // The target must be another living actor. A refusal leaves any earlier forced target in place.
  if (!itr2_actor_reference(game, *target) || actor_is_dead(game, *target) || *target == actor) return num(0);
  // Recorded before combat starts, so the forced target is already in the table when start_combat
  // runs.
  game.forced_combat_targets.insert_or_assign(actor, *target);
  start_combat(game, actor, *target);
  return num(1);
}

ScriptValue resurrect_ex(Itr2Call& call) {
  if (!call.actor_receiver) return num(0);
  Game& game = call.game;
  const FormId actor = *call.receiver;
  resurrect_actor(game, actor, false);
  // Only bit 0 of the option asks for the reset: 1 and 3 do, 2 does not. The plain resurrection
  // above happens either way.
  if (call.number(0) && (call.integer(0, 0) & 1) != 0) {
    ziz::ignore(sim::move_ref(game.sim, actor), "an actor the world does not hold stays where it is");
    if (actor_entry(game, actor) != nullptr) actor_entry_mut(game, actor).dead = false;
    // A reset actor is rolled for its weapon's mods again, as a reset
    // inventory is.
    clear_mod_roll_block(game, actor);
    actor_leveled_pick(game, actor);
  }
  return num(1);
}

ScriptValue resurrect_all(Itr2Call& call) {
  Game& game = call.game;
  const std::optional<FormId> cell = current_cell(game, PLAYER_REF);
  // The dead are gathered first and raised afterwards, so the cell lists are not walked while
  // resurrections change the game. Without a current cell the list stays empty and the answer is
  // 0.
  std::vector<FormId> dead;
  if (cell)
    for (FormId c : cells_around(*game.sim.world_data, *cell, 2))
      for (FormId r : cell_references(game, c, false))
        if (itr2_actor_reference(game, r) && actor_is_dead(game, r)) dead.push_back(r);
  for (FormId r : dead) resurrect_actor(game, r, false);
  return num(static_cast<double>(dead.size()));
}

ScriptValue is_rigid_body_at_rest(Itr2Call& call) { return num(call.receiver && !call.actor_receiver ? 1 : 0); }

}  // namespace ziz::game
