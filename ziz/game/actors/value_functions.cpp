/*
 * Answers script calls that read, set, damage and restore actor values, and binds the handlers to
 * their opcodes. A handler takes the actor from the calling reference and, where it needs one, the
 * value's code from the first argument, then leaves the arithmetic to the rules functions, which
 * keep base, modifiers and damage in the Game. Most changing handlers run inside
 * run_value_change_script, which reads the value before and after and tells the registered
 * handlers of an NPC's change. Reads of the current and permanent value first bring the actor up
 * to date.
 */
#include "ziz/game/actors/value_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/refresh.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/revision.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/rules/fatigue_knockout.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {

namespace {

// The first argument as an actor-value code.
Result<std::uint16_t> code_arg(CallArgs args) {
  // A missing argument and one of the wrong kind give the same error, but the mismatch is noted
  // just for an argument that is there. The index is 0 for the note and 1 in the message, which
  // counts from one.
  if (!args.empty()) {
    if (const auto* c = std::get_if<CallArg::Code>(&args[0].v)) return c->value;
    if (const auto* n = std::get_if<CallArg::Number>(&args[0].v)) {
      // A reference counts by its form id. The cast clamps to the 16-bit range and drops the
      // fraction, so 16.8 gives code 16.
      const double x = n->is_ref ? static_cast<double>(n->form_id) : n->value;
      return saturate_cast<std::uint16_t>(x);
    }
    note_arg_mismatch(args, 0, "code");
  }
  return fail("parameter {} is not a code", 1);
}

struct ValueCall {
  FormId receiver = 0;
  std::uint16_t code = 0;
};

// The receiver is resolved first, so a call that lacks both receiver and code reports the
// receiver.
Result<ValueCall> receiver_and_code(const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint16_t code = ZIZ_TRY(code_arg(args));
  return ValueCall{receiver, code};
}

bool is_player(FormId ref) { return ref == PLAYER_REF; }
// The codes that god mode guards in the handlers below; a change to Fatigue, for one, passes those
// checks.
bool health_or_limb(std::uint16_t code) { return code == av::HEALTH || av::is_limb(code); }
bool is_need(std::uint16_t code) { return av::is_need(code); }

// The value a script reads is that of an actor brought up to date; a read
// from inside that refresh does not start another.
Result<ValueCall> refreshed_receiver_and_code(Game& game, const ScriptCall& call, CallArgs args) {
  // The refresh comes before the code is read, so it is requested even when the code then turns
  // out to be bad.
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  refresh_actor_state(game, receiver, game.refresh_in_progress);
  const std::uint16_t code = ZIZ_TRY(code_arg(args));
  return ValueCall{receiver, code};
}

bool has_npc_value_handlers(const Game& game) {
  return has_johnny_handler(game, JG_NPC_ACTOR_VALUE_CHANGE);
}

// Runs a function that changes an actor value; when it changed an NPC's
// value, the handlers registered for such changes hear of the actor, the
// code and the values before and after.
CallResult run_value_change_script(Game& game, const ScriptCall& call, CallArgs args, FunctionHandler body) {
  // `before` stays empty when there is no receiver, no registered handler, a bad code or an
  // unreadable value. The body runs regardless and reports its own errors; an empty `before` just
  // means that nobody is told.
  const std::optional<FormId> receiver = calling_ref(call);
  std::optional<std::uint16_t> code;
  std::optional<double> before;
  if (receiver && has_npc_value_handlers(game))
    if (const Result<std::uint16_t> c = code_arg(args))
      if (const Result<double> v = actor_value(game, *receiver, *c)) {
        code = *c;
        before = *v;
      }
  CallResult result = body(game, call, args);
  // A filled `before` implies a receiver, so testing it first is what makes the dereference valid.
  if (!result || !before || *receiver == PLAYER_REF) return result;
  const Result<double> after = actor_value(game, *receiver, *code);
  // The unrounded values are compared: a change from 100 to 100.5 is told, though the handlers
  // receive 100 for both.
  if (!after || *after == *before) return result;  // a NaN on either side is a change
  // Filters match by position, actor first and code second.
  const std::array filters{ScriptValue::ref(*receiver), ScriptValue::num(*code)};
  dispatch_jg_event(game, JG_NPC_ACTOR_VALUE_CHANGE, filters,
                    {ScriptValue::ref(*receiver), ScriptValue::num(*code), ScriptValue::num(*before),
                     ScriptValue::num(*after)});
  return result;
}

// Body is a template argument so that each wrapped function is itself a plain handler that fits
// the binding table.
template <FunctionHandler Body>
CallResult value_change(Game& game, const ScriptCall& call, CallArgs args) {
  return run_value_change_script(game, call, args, Body);
}

CallResult get_actor_value(Game& game, const ScriptCall& call, CallArgs args) {
  const ValueCall v = ZIZ_TRY(refreshed_receiver_and_code(game, call, args));
  return CallValue::num(ZIZ_TRY(actor_value(game, v.receiver, v.code)));
}

// The base is read without a refresh, unlike the current and permanent values.
CallResult get_base_actor_value(Game& game, const ScriptCall& call, CallArgs args) {
  const ValueCall v = ZIZ_TRY(receiver_and_code(call, args));
  return CallValue::num(ZIZ_TRY(base_actor_value(game, v.receiver, v.code)));
}

CallResult get_permanent_actor_value(Game& game, const ScriptCall& call, CallArgs args) {
  const ValueCall v = ZIZ_TRY(refreshed_receiver_and_code(game, call, args));
  return CallValue::num(ZIZ_TRY(permanent_value(game, v.receiver, v.code)));
}

// The revision checks come before the number is read, so a kept skill or attribute returns 0
// whatever the second argument holds. revision_attribute stands last in its condition because it
// also logs the kept attribute.
CallResult set_actor_value_body(Game& game, const ScriptCall& call, CallArgs args) {
  const ValueCall v = ZIZ_TRY(receiver_and_code(call, args));
  if (is_player(v.receiver) && av::is_attribute(v.code) && revision_attribute(call.unit(), v.code))
    return CallValue::num(0);
  if (is_player(v.receiver) && av::is_skill(v.code) && is_revision_script_key(call)) {
    log::info("ziz_game::revision",
              fmt::format("revision: keeps {}", fmt::format("the skill {} (points spent stay)", actor_value_name(v.code))));
    return CallValue::num(0);
  }
  double value = ZIZ_TRY(arg_number(args, 1));
  // The player's stored skill base includes the bonuses, while the script gives the skill without
  // them: 50 on a tagged skill with a tag bonus of 15 is stored as 50 + skill bonus + 15.
  if (is_player(v.receiver) && av::is_skill(v.code)) {
    value += skill_bonus(game, v.receiver, v.code);
    value += tag_skill_bonus(game, v.code);
  }
  ZIZ_TRY(set_actor_value_base(game, v.receiver, v.code, value));
  return CallValue::num(0);
}

CallResult set_actor_value(Game& game, const ScriptCall& call, CallArgs args) {
  // The base from before the first SetActorValue, for the extender's undo.
  if (const std::optional<FormId> receiver = calling_ref(call))
    if (const Result<std::uint16_t> code = code_arg(args)) {
      const auto key = std::pair{*receiver, *code};
      // Setting 100 to 150 and then to 170 leaves 100 here. The entry is made before the body
      // runs, so it exists even if the call then fails or keeps the value.
      if (!game.prior_base_values.contains(key))
        if (const Result<double> prior = base_actor_value(game, *receiver, *code))
          game.prior_base_values.emplace(key, *prior);
    }
  return run_value_change_script(game, call, args, set_actor_value_body);
}

CallResult mod_actor_value(Game& game, const ScriptCall& call, CallArgs args) {
  const ValueCall v = ZIZ_TRY(receiver_and_code(call, args));
  const double amount = ZIZ_TRY(arg_number(args, 1));
  // God mode stops a lowering only; raising the player's Health still works.
  if (amount < 0 && is_player(v.receiver) && game.god_mode && health_or_limb(v.code)) return CallValue::num(0);
  ZIZ_TRY(force_actor_value(game, v.receiver, v.code, amount));
  return CallValue::num(0);
}

CallResult force_actor_value_to(Game& game, const ScriptCall& call, CallArgs args) {
  const ValueCall v = ZIZ_TRY(receiver_and_code(call, args));
  const double target = ZIZ_TRY(arg_number(args, 1));
  // The target is reached through a modifier, and damage stays. With base 100 and damage 20 the
  // current value is 80, so a target of 100 adds 20 and the permanent value becomes 120.
  const double delta = target - ZIZ_TRY(actor_value(game, v.receiver, v.code));
  if (delta < 0 && is_player(v.receiver) && game.god_mode && health_or_limb(v.code)) return CallValue::num(0);
  ZIZ_TRY(force_actor_value(game, v.receiver, v.code, delta));
  return CallValue::num(0);
}

CallResult damage_actor_value_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const ValueCall v = ZIZ_TRY(receiver_and_code(call, args));
  const double m = ZIZ_TRY(arg_number(args, 1));
  if (std::isnan(m)) return CallValue::num(0);  // no damage, so no damage event either
  // Damage raises a need: 5 and 10 make 15. This branch comes before the sign is dropped, so a
  // negative amount lowers the need, and before the god-mode check, which therefore does not apply
  // to needs.
  if (is_need(v.code)) {
    ZIZ_TRY(adjust_need_value(game, v.receiver, v.code, m));
    return CallValue::num(0);
  }
  if (m != 0 && is_player(v.receiver)) {
    if (game.god_mode && health_or_limb(v.code)) return CallValue::num(0);
    // Invulnerable guards Health alone; limbs and Fatigue still take damage.
    if (!game.god_mode && v.code == av::HEALTH && game.immortal_mode == ImmortalMode::Invulnerable) return CallValue::num(0);
  }
  double t = std::fabs(m);
  if (!av::is_condition(v.code)) {
    // damage_actor_value takes the new total and not the increase, hence the sum with the damage
    // so far.
    damage_actor_value(game, v.receiver, v.code, damage_of(game, v.receiver, v.code) + t);
    // A zero amount sends no event and kills nobody. The event goes out before the kill, and
    // carries the amount as a negative number whatever its sign was in the call.
    if (v.code == av::HEALTH && m != 0) {
      const std::array<ScriptValue, 3> values{ScriptValue::ref(v.receiver), ScriptValue::num(-t),
                                              ScriptValue::ref(0)};
      dispatch_jip_event(game, "healthdamage", values);
      kill_by_damage(game, v.receiver);
    }
    if (v.code == av::FATIGUE) fatigue_knockout(game, v.receiver);
    return CallValue::num(0);
  }
  // A condition value: the damage never exceeds what the condition has.
  const double before = ZIZ_TRY(actor_value(game, v.receiver, v.code));
  t += damage_of(game, v.receiver, v.code);
  if (m != 0) {
    const double p = ZIZ_TRY(permanent_value(game, v.receiver, v.code));
    // The total is capped at the undamaged value. A limb of 30 hit for 100 gets damage 30; a
    // second hit makes 130, capped to 30 again.
    t = std::min(t, std::max(p + temporary_of(game, v.receiver, v.code), 0.0));
  }
  damage_actor_value(game, v.receiver, v.code, t);
  // The event marks the step from above zero to zero, so hitting a crippled limb again sends none.
  if (before > 0) {
    const double after = ZIZ_TRY(actor_value(game, v.receiver, v.code));
    if (after <= 0) {
      // The limb is sent as its distance from PERCEPTION_CONDITION, which itself is 0.
      const std::array<ScriptValue, 2> values{ScriptValue::ref(v.receiver),
                                              ScriptValue::num(v.code - av::PERCEPTION_CONDITION)};
      dispatch_jip_event(game, "crippledlimb", values);
    }
  }
  return CallValue::num(0);
}

CallResult restore_actor_value_fn(Game& game, const ScriptCall& call, CallArgs args) {
  const ValueCall v = ZIZ_TRY(receiver_and_code(call, args));
  const double m = ZIZ_TRY(arg_number(args, 1));
  if (is_need(v.code)) {
    // A negative restore of a need does nothing, whereas for other values the sign is ignored.
    ZIZ_TRY(adjust_need_value(game, v.receiver, v.code, -std::max(m, 0.0)));
    return CallValue::num(0);
  }
  // Restoring 50 of 20 damage passes -30, on which damage_actor_value drops the entry, so the
  // value does not rise above its undamaged level.
  damage_actor_value(game, v.receiver, v.code, damage_of(game, v.receiver, v.code) - std::fabs(m));
  return CallValue::num(0);
}

CallResult get_health_percentage(Game& game, const ScriptCall& call, CallArgs) {
  const FormId r = ZIZ_TRY(required_calling_ref(call));
  if (const ActorEntry* e = actor_entry(game, r); e != nullptr && e->dead) return CallValue::num(0);
  const double base = ZIZ_TRY(base_actor_value(game, r, av::HEALTH));
  const double current = ZIZ_TRY(actor_value(game, r, av::HEALTH));
  // A zero base counts as full health. There is a floor at 0 but no cap: 300 of base 100 gives 3.
  return CallValue::num(base == 0 ? 1.0 : std::max(current / base, 0.0));
}

CallResult get_fatigue_percentage(Game& game, const ScriptCall& call, CallArgs) {
  const FormId r = ZIZ_TRY(required_calling_ref(call));
  const double base = ZIZ_TRY(base_actor_value(game, r, av::FATIGUE));
  const double current = ZIZ_TRY(actor_value(game, r, av::FATIGUE));
  // No floor here: a base of 200 with damage 250 gives -0.25.
  return CallValue::num(base != 0 ? current / base : 1.0);
}

CallResult reset_health(Game& game, const ScriptCall& call, CallArgs) {
  const FormId r = ZIZ_TRY(required_calling_ref(call));
  touch_actor(game, r);
  if (game.extra.contains(r)) {
    ActorEntry& e = game.extra.at(r);
    // Healing means erasing the damage entries of Health and the limbs, both ends of the range
    // included. Other damage stays, and as this function is bound without value_change, the NPC
    // change handlers do not hear of it.
    e.av_damage.erase(av::HEALTH);
    for (std::uint16_t c = av::PERCEPTION_CONDITION; c <= av::BRAIN_CONDITION; ++c) e.av_damage.erase(c);
  }
  return CallValue::num(0);
}

CallResult get_radiation_level(Game& game, const ScriptCall& call, CallArgs) {
  const FormId r = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(is_player(r) ? game.player_radiation : 0.0);
}

// A function that changes a value has to be bound through value_change, or its changes go untold.
// set_actor_value stands bare because it saves the prior base and then calls the wrapper itself.
constexpr std::array BINDINGS{
    FunctionBinding{0x100e, get_actor_value},
    FunctionBinding{0x100f, set_actor_value},
    FunctionBinding{0x1010, value_change<mod_actor_value>},
    FunctionBinding{0x110e, value_change<force_actor_value_to>},
    FunctionBinding{0x1181, value_change<damage_actor_value_fn>},
    FunctionBinding{0x1182, value_change<restore_actor_value_fn>},
    FunctionBinding{0x1115, get_base_actor_value},
    FunctionBinding{0x11ef, get_permanent_actor_value},
    FunctionBinding{0x11af, get_health_percentage},
    FunctionBinding{0x1080, get_fatigue_percentage},
    FunctionBinding{0x1150, reset_health},
    FunctionBinding{0x11f7, get_radiation_level},
};

}  // namespace

FunctionFamily actor_value_functions() { return BINDINGS; }

}  // namespace ziz::game
