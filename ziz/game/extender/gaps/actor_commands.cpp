/*
 * Implements script commands about actors, each taking the game and a DispatchCall and answering a
 * number, a reference or an array. Commands check the receiver and arguments first and answer 0
 * when these cannot be used, so for a script 0 can mean either no or not applicable. State lives
 * in two places: the Game itself, and a GapsState module that setters reach through gaps_state
 * while pure readers look it up with find and treat its absence as nothing stored. Setters answer
 * 0 even on success, so their effect shows only through a later read.
 */
#include "ziz/game/extender/gaps/actor_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/limbs.hpp"
#include "ziz/game/actors/theft.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/gaps/form_tests.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/list_operations.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/host_queries.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::gaps {

using answers::number, answers::reference;
using readers::nonzero;
using script::CommandResult;
using script::ScriptValue;

namespace {

constexpr std::size_t SNEAK_FLAG_BYTE = 2;  // bits 16 to 23 of the packed bytes
constexpr std::uint8_t BIPED_SLOT_COUNT = 20;
constexpr std::size_t LIMB_COUNT = 7;
// Twenty set bits, one for each slot from 0 to 19.
constexpr std::uint32_t ALL_BIPED_SLOTS = 0xFFFFF;
constexpr float VATS_CLEARANCE = 1024, VATS_EYE_HEIGHT = 64;
constexpr std::uint8_t VATS_RAY_FILTER = 3;

CommandResult id_list(Game& game, const std::vector<FormId>& ids) {
  // An empty list answers the number 0 and not an empty array, so callers have to tell the two
  // kinds of answer apart.
  if (ids.empty()) return number(0);
  std::vector<ScriptValue> values;
  values.reserve(ids.size());
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return answer(new_array_from_values(game, std::move(values)));
}

// The room free beside an actor: a ray at eye height, 1024 units to its
// left (side -1) or right (+1), against the host's collision world.
CommandResult vats_area_free(const Game& game, float side, std::optional<FormId> receiver) {
  if (!receiver) return number(0);
  const FormId base = base_of(game, *receiver);
  // A receiver for which no template source base is found is turned away here, before a ray is
  // cast.
  if (template_source(game, base, *receiver, TemplateAspect::None).base == 0) return number(0);
  // Without a ray caster the room is unknown and answers 0, not the full 1024 that a ray without a
  // hit gives.
  if (thread_hooks().ray_cast == nullptr) return number(0);
  std::array<float, 3> pos{}, rot{};
  // The live state comes first because it holds where the actor is now. The placed position serves
  // only a reference without live state.
  if (const sim::RefState* live = game.sim.live_ref(*receiver)) {
    pos = live->pos;
    rot = live->rot;
  } else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(*receiver)) {
    pos = placed->pos;
    rot = placed->rot;
  } else {
    return number(0);
  }
  // Just the heading rot[2] enters the ray, so the other two angles are not checked.
  if (!std::ranges::all_of(pos, [](float v) { return std::isfinite(v); }) || !std::isfinite(rot[2])) return number(0);
  const float h = rot[2];
  const std::array<float, 3> from{pos[0], pos[1], pos[2] + VATS_EYE_HEIGHT};
  // At heading 0 the right-hand end point is 1024 further along +x. At a heading of a quarter turn
  // it is 1024 further along -y, and side -1 mirrors both.
  const std::array<float, 3> to{pos[0] + side * VATS_CLEARANCE * std::cos(h),
                                pos[1] - side * VATS_CLEARANCE * std::sin(h), pos[2] + VATS_EYE_HEIGHT};
  const HostRayHit hit = host_ray_cast(from, to, VATS_RAY_FILTER);
  const float d = hit.hit ? hit.distance : VATS_CLEARANCE;
  // A distance that is not finite or lies outside 0 to 1024 answers 0, so a script never sees a
  // value out of range.
  return number(std::isfinite(d) && d >= 0 && d <= VATS_CLEARANCE ? d : 0);
}

}  // namespace

CommandResult is_mobile(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  const FormId base = base_of(game, *call.receiver);
  // The leveled list types count too, since a reference's base can be a list and not a finished
  // actor.
  for (std::string_view type : {"NPC_", "CREA", "LVLN", "LVLC"})
    if (has_record_type(game.data, base, type)) return number(1);
  return number(0);
}

CommandResult is_attacking(Game& game, const DispatchCall& call) {
  // Found and not created, so asking leaves the game state unchanged.
  const GapsState* m = game.modules.find<GapsState>();
  if (m == nullptr) return number(0);
  const auto it = m->attack_stages.find(call.receiver.value_or(PLAYER_REF));
  // Stages 2, 3 and 4 count as attacking, both ends included. A call without a receiver asks about
  // the player.
  return number(it != m->attack_stages.end() && it->second >= 2 && it->second <= 4 ? 1 : 0);
}

CommandResult is_in_combat_with(Game& game, const DispatchCall& call) {
  const std::optional<FormId> target = arg_form_id(call.args, 0);
  return number(call.receiver && target && in_combat_with(game, *call.receiver, *target) ? 1 : 0);
}

// The player has no combat state of his own: he is in combat while an
// actor in combat fights him, as IsInCombat tells.
CommandResult is_pc_in_combat(Game& game, const DispatchCall&) {
  return number(is_in_combat(game, PLAYER_REF) ? 1 : 0);
}

CommandResult get_combat_disabled(Game& game, const DispatchCall& call) {
  return number(call.receiver && game.combat_disabled.contains(*call.receiver) ? 1 : 0);
}

CommandResult set_combat_disabled(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  // The argument is the new state and not a flip: nonzero adds the actor to the set and zero takes
  // it out, and repeating either changes nothing.
  if (nonzero(call.args, 0)) game.combat_disabled.insert(*call.receiver);
  else game.combat_disabled.erase(*call.receiver);
  return number(0);
}

CommandResult get_teammates(Game& game, const DispatchCall&) {
  std::vector<ScriptValue> mates;
  // The walk covers the actors with an entry in game.extra, so a teammate without one is not
  // listed.
  for (const auto& [id, entry] : game.extra)
    if (is_living_teammate(game, id)) mates.push_back(ScriptValue::ref(id));
  if (mates.empty()) return number(0);
  return answer(new_array_from_values(game, std::move(mates)));
}

CommandResult get_followers(Game& game, const DispatchCall& call) {
  return call.receiver ? id_list(game, followers_of(game, *call.receiver)) : number(0);
}

CommandResult get_detecting_actors(Game& game, const DispatchCall& call) {
  return call.receiver ? id_list(game, detecting_actors(game, *call.receiver)) : number(0);
}

CommandResult get_leveled_actor_base(Game& game, const DispatchCall& call) {
  // This reads the base stored with the placed reference, so a reference that was not placed in
  // the world data has no answer here.
  const snap::PlacedRef* placed = call.receiver ? game.sim.world_data->placed_ref(*call.receiver) : nullptr;
  return reference(placed ? std::optional(placed->base) : std::nullopt);
}

CommandResult get_actor_processing_level(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(0);
  // Just two levels are told apart: 0 for the player and loaded actors, 3 for the rest, including
  // a call without a receiver.
  return number(actor == PLAYER_REF || loaded_actors(game).contains(actor) ? 0 : 3);
}

// Level 0: the loaded actors that are enabled; level 3: the enabled placed
// actors outside them. Any other level, or nobody, answers 0.
CommandResult get_actors_by_processing_level(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  if (args.empty() || args[0].as_num() == nullptr) return number(0);
  const double level = args[0].as_num()->value;
  // Fractions are cut toward zero, so 3.9 asks for level 3 and -0.5 for level 0. NaN is taken as
  // 0.
  const double whole = std::isnan(level) ? 0 : std::trunc(level);
  if (whole != 0 && whole != 3) return number(0);
  const std::set<FormId> loaded = loaded_actor_refs(game);
  std::vector<ScriptValue> refs =
      whole == 0 ? enabled_set_refs(loaded, game.sim) : unprocessed_actor_refs(game, loaded);
  if (refs.empty()) return number(0);
  return answer(new_array_from_values(game, std::move(refs)));
}

CommandResult cripple_limb(Game& game, const DispatchCall& call) {
  // Limbs run from 0 to 6; an unusable index ends the call before any damage.
  const std::optional<std::size_t> limb = index_arg(call.args, 0, LIMB_COUNT, false);
  if (!limb) return number(0);
  const FormId actor = call.receiver.value_or(0);
  const auto code = static_cast<std::uint16_t>(FIRST_LIMB_CONDITION + *limb);
  const Result<double> current = actor_value(game, actor, code);
  // The damage equals the limb's current condition, which brings it down to 0. A value that cannot
  // be read, or one already at 0 or below, deals none.
  const double amount = current && *current > 0 ? *current : 0;
  if (amount > 0) (void)apply_limb_damage(game, actor, LimbHit{0, amount, code, true}, 0);
  return number(0);
}

// Splits an actor value into its base and its stored temporary part. With a base of 200 and 25
// stored, kind 1 answers 25, kind 2 answers 200, and kind 3 or no kind answers 225.
CommandResult get_actor_value_modifier(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  if (args.empty()) return number(0);
  std::uint16_t code = 0;
  if (const auto* n = args[0].as_num()) {
    code = saturate_cast<std::uint16_t>(n->value);
  } else if (const auto* s = args[0].as_str()) {
    const Result<std::uint16_t> parsed = parse_paid_actor_value(game, s->text);
    if (!parsed) return number(0);
    code = *parsed;
  } else {
    return number(0);
  }
  const FormId actor = call.receiver.value_or(PLAYER_REF);
  const Result<BaseParts> parts = base_actor_value_opt(game, actor, code);
  // A base that cannot be read counts as 0, so the stored part is still answered.
  const double base = parts ? parts->base : 0;
  double stored = 0;
  // Looked up with find because indexing would add an entry for an actor that has none.
  if (auto entry = game.extra.find(actor); entry != game.extra.end())
    if (auto it = entry->second.av_temporary.find(code); it != entry->second.av_temporary.end()) stored = it->second;
  const ScriptValue::Num* kind = args.size() > 1 ? args[1].as_num() : nullptr;
  // A missing or non-numeric kind means the sum, whereas a number other than 1, 2 or 3, such as 0
  // or NaN, falls through to 0.
  if (kind == nullptr) return number(stored + base);
  if (kind->value == 1) return number(stored);
  if (kind->value == 2) return number(base);
  if (kind->value == 3) return number(stored + base);
  return number(0);
}

CommandResult set_actor_gravity_mult(Game& game, const DispatchCall& call) {
  // The new multiplier replaces an earlier one for this actor; without a number 1 is stored.
  if (call.receiver) gaps_state(game).gravity_mults.insert_or_assign(*call.receiver, num_arg(call.args, 0, 1));
  return number(0);
}

CommandResult get_fall_time_elapsed(Game& game, const DispatchCall& call) {
  const GapsState* m = game.modules.find<GapsState>();
  if (!call.receiver || m == nullptr) return number(0);
  auto it = m->fall_times.find(*call.receiver);
  return number(it == m->fall_times.end() ? 0 : it->second);
}

CommandResult toggle_player_sneaking(Game& game, const DispatchCall& call) {
  const bool given = !call.args.empty() && call.args[0].as_num() != nullptr;
  // Without a numeric argument sneaking is switched on; the previous state is not consulted.
  const bool on = !given || nonzero(call.args, 0);
  GapsState& gaps = gaps_state(game);
  gaps.player_sneak_toggle = on;
  // The whole set of flag bytes is read, changed in one place and written back, so that the other
  // movement flags survive.
  ActorFlagBytes bytes = actor_flag_bytes(game, PLAYER_REF);
  bytes[SNEAK_FLAG_BYTE] = on ? 1 : 0;
  game.movement_states.insert_or_assign(PLAYER_REF, bytes);
  return number(0);
}

CommandResult reload_models(Game& game, const DispatchCall& call) {
  // Without a receiver the script's own reference is used.
  const std::optional<FormId> ref = call.receiver ? call.receiver : call.context.self_ref;
  if (!ref) return number(0);
  std::uint32_t mask = ALL_BIPED_SLOTS;
  if (!call.args.empty()) {
    const ScriptValue::Num* n = call.args[0].as_num();
    // Text, NaN and infinity become -1, which leaves the mask at 0 and marks nothing. Slot 3.5 is
    // cut to 3 and gives the mask 8.
    const double slot = n != nullptr && std::isfinite(n->value) ? std::trunc(n->value) : -1;
    mask = slot >= 0 && slot < BIPED_SLOT_COUNT ? 1u << saturate_cast<unsigned>(slot) : 0;
  }
  if (mask != 0) mark_model_reload(game, *ref, mask);
  return number(0);
}

CommandResult toggle_biped_slot_visibility(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::size_t> slot = index_arg(args, 0, BIPED_SLOT_COUNT, false);
  if (!slot) return number(0);
  const auto s = static_cast<std::uint8_t>(*slot);
  if (args.size() > 1 && args[1].as_num() != nullptr) {
    std::set<std::uint8_t>& hidden = gaps_state(game).hidden_biped_slots;
    // The set holds hidden slots, so making one visible means erasing it. An empty set means that
    // every slot shows.
    if (nonzero(args, 1)) hidden.erase(s);
    else hidden.insert(s);
  }
  const GapsState* m = game.modules.find<GapsState>();
  // Read after the change, so the answer is the new state: 1 for visible, 0 for hidden.
  return number(m != nullptr && m->hidden_biped_slots.contains(s) ? 0 : 1);
}

CommandResult get_vats_left_area_free(Game& game, const DispatchCall& call) {
  return vats_area_free(game, -1, call.receiver);
}

CommandResult get_vats_right_area_free(Game& game, const DispatchCall& call) {
  return vats_area_free(game, 1, call.receiver);
}

CommandResult send_stealing_alarm(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // A missing receiver stands for the player; another actor raises no alarm.
  if (call.receiver && *call.receiver != PLAYER_REF) return number(0);
  const std::optional<FormId> stolen = arg_form_id(args, 0);
  if (!stolen) return number(0);
  // A numeric second argument must be exactly 0 for the alarm to go on. The negated comparison
  // also stops NaN, and an argument that is not a number is ignored.
  if (args.size() > 1 && args[1].as_num() != nullptr && !(args[1].as_num()->value == 0)) return number(0);
  (void)crime_on_steal(game, *stolen, base_of(game, *stolen), 1);
  return number(0);
}

}  // namespace ziz::game::gaps
