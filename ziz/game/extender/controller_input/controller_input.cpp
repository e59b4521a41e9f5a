#include "ziz/game/extender/controller_input/controller_input.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/controller_input/input_queries.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/rules/action_events.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;


using answers::number;
CommandResult flag_answer(bool b) { return number(b ? 1 : 0); }

const ScriptValue::Num* num_arg(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }

// A button mask: the number's integer part, saturated to 64 bits, cut to
// its low 32 bits; anything else holds no button.
std::uint32_t mask_arg(Args args, std::size_t i) {
  const ScriptValue::Num* n = num_arg(args, i);
  return n == nullptr ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(saturate_cast<std::int64_t>(n->value)));
}
// Any number but 0 (NaN too) is on.
using readers::nonzero;
std::size_t side_arg(Args args) { return nonzero(args, 0) ? 1 : 0; }
std::string name_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s == nullptr ? std::string() : ascii_lowercase(s->text);
}

enum Command : std::size_t {
  TAP_BUTTON, HOLD_BUTTON, RELEASE_BUTTON, DISABLE_BUTTON, ENABLE_BUTTON, IS_BUTTON_HELD, IS_BUTTON_PRESSED,
  IS_BUTTON_DISABLED, GET_PRESSED_BUTTONS,
  TAP_TRIGGER, HOLD_TRIGGER, RELEASE_TRIGGER, DISABLE_TRIGGER, ENABLE_TRIGGER, IS_TRIGGER_HELD,
  IS_TRIGGER_DISABLED, GET_LEFT_TRIGGER, GET_RIGHT_TRIGGER,
  GET_LEFT_STICK_X, GET_LEFT_STICK_Y, GET_RIGHT_STICK_X, GET_RIGHT_STICK_Y, IS_STICK_DISABLED,
  SET_STICK_DISABLED, GET_DEAD_ZONE_LS, GET_DEAD_ZONE_RS, SET_DEAD_ZONE_LS, SET_DEAD_ZONE_RS,
  GET_CONTROLLER, GET_AUTO_MOVE, IS_IN_KILL_CAM, GET_PC_USING_SCOPE, GET_PC_USING_IRON_SIGHTS,
  AUX_TIMER_START, AUX_TIMER_STOP, AUX_TIMER_PAUSED, AUX_TIMER_TIME_LEFT, AUX_TIMER_TIME_ELAPSED,
};

double time_left(const AuxTimer& t, double clock) {
  return t.paused ? t.time_left : std::max(0.0, t.time_left - (clock - t.started_at));
}

// The player is aiming with the weapon they hold, through its scope or
// along its iron sights: a weapon has a scope when its record has a MOD3.
CommandResult player_aiming_with(Game& game, bool scope) {
  if (game.player_aiming != 1) return number(0);
  const std::optional<FormId> weapon = has_equipped_weapon(game, PLAYER_REF);
  if (!weapon) return number(0);
  const bool scoped = get_form_field(game, *weapon, "MOD3", "").has_value();
  return flag_answer(scoped == scope);
}

CommandResult aux_timer(Game& game, Command command, FormId owner, Args args) {
  AuxTimerKey key{owner, name_arg(args, 0)};
  const double clock = game.time;
  switch (command) {
    case AUX_TIMER_START: {
      const ScriptValue::Num* seconds = num_arg(args, 1);
      const ScriptValue::Num* flags = num_arg(args, 2);
      const double duration = seconds != nullptr ? seconds->value : 0;
      const auto start_flags =
          flags != nullptr ? static_cast<std::int32_t>(saturate_cast<std::int64_t>(flags->value)) : 7;
      game.aux_timers.insert_or_assign(key, AuxTimer{duration, clock, false});
      game.aux_timer_settings.insert_or_assign(key, AuxTimerSettings{duration, start_flags});
      // Lower case, as the clearing of a plugin's own timers compares it.
      game.aux_timer_owners.insert_or_assign(key, ascii_lowercase(game.calling_source.name.value_or(std::string())));
      run_aux_timer_start_handlers(game, key.reference, key.name);
      return number(1);
    }
    case AUX_TIMER_STOP: {
      if (game.aux_timers.erase(key) == 0) return number(0);
      if (nonzero(args, 1)) run_aux_timer_stop_handlers(game, key.reference, key.name);
      return number(1);
    }
    default: break;
  }
  const auto it = game.aux_timers.find(key);
  if (it == game.aux_timers.end()) return number(-1);
  AuxTimer& t = it->second;
  switch (command) {
    case AUX_TIMER_PAUSED: {
      const bool was = t.paused;
      if (const ScriptValue::Num* p = num_arg(args, 1)) {
        const bool pause = p->value != 0;
        if (pause && !t.paused) t.time_left = time_left(t, clock);
        if (!pause && t.paused) t.started_at = clock;
        t.paused = pause;
      }
      return flag_answer(was);
    }
    case AUX_TIMER_TIME_LEFT: return number(time_left(t, clock));
    default: return number(t.time_left - time_left(t, clock));
  }
}

}  // namespace

std::optional<std::string> clone_record_type(const Game& game, FormId form) {
  return record_type(game.data, clone_source(game, form));
}

ScriptValue new_number_array(Game& game, std::vector<double> numbers) {
  std::vector<ScriptValue> values;
  values.reserve(numbers.size());
  for (double x : numbers) values.push_back(ScriptValue::num(x));
  return new_array_from_values(game, std::move(values));
}

CommandResult controller_input_commands(Game& game, const CommandContext&, std::string_view name,
                                        bool explicit_receiver, FormId explicit_ref, std::optional<FormId>,
                                        std::span<const ScriptValue> args) {
  const std::optional<std::size_t> found = CONTROLLER_INPUT_NAMES.find(name);
  if (!found) {
    if (const std::optional<std::size_t> query = INPUT_QUERY_NAMES.find(name))
      return input_query_command(game, *query, explicit_receiver, explicit_ref, args);
    return CommandResult{CommandResult::NotMine{}};
  }
  const auto command = static_cast<Command>(*found);
  if (command >= AUX_TIMER_START) return aux_timer(game, command, explicit_receiver ? explicit_ref : PLAYER_REF, args);
  PadState& pad = jip_state(game).pad;
  switch (command) {
    case TAP_BUTTON:
    case HOLD_BUTTON: pad.held_buttons |= mask_arg(args, 0); return number(0);
    case RELEASE_BUTTON: pad.held_buttons &= ~mask_arg(args, 0); return number(0);
    case DISABLE_BUTTON: pad.disabled_buttons |= mask_arg(args, 0); return number(0);
    case ENABLE_BUTTON: pad.disabled_buttons &= ~mask_arg(args, 0); return number(0);
    case IS_BUTTON_HELD: return flag_answer((pad.held_buttons & mask_arg(args, 0)) != 0);
    case IS_BUTTON_PRESSED: return flag_answer((mask_arg(args, 0) & (pad.held_buttons | pad.pressed_buttons)) != 0);
    case IS_BUTTON_DISABLED: return flag_answer((pad.disabled_buttons & mask_arg(args, 0)) != 0);
    case GET_PRESSED_BUTTONS: return number(static_cast<double>(pad.held_buttons | pad.pressed_buttons));
    case TAP_TRIGGER:
    case HOLD_TRIGGER: pad.triggers_held[side_arg(args)] = 1; return number(0);
    case RELEASE_TRIGGER: pad.triggers_held[side_arg(args)] = 0; return number(0);
    case DISABLE_TRIGGER: pad.triggers_disabled[side_arg(args)] = 1; return number(0);
    case ENABLE_TRIGGER: pad.triggers_disabled[side_arg(args)] = 0; return number(0);
    case IS_TRIGGER_HELD: return number(pad.triggers_held[side_arg(args)]);
    case IS_TRIGGER_DISABLED: return number(pad.triggers_disabled[side_arg(args)]);
    case GET_LEFT_TRIGGER: return number(pad.triggers_held[0] != 0 ? 1.0 : pad.trigger_values[0]);
    case GET_RIGHT_TRIGGER: return number(pad.triggers_held[1] != 0 ? 1.0 : pad.trigger_values[1]);
    case GET_LEFT_STICK_X:
    case GET_LEFT_STICK_Y:
    case GET_RIGHT_STICK_X:
    case GET_RIGHT_STICK_Y: return number(pad.stick_values[command - GET_LEFT_STICK_X]);
    case IS_STICK_DISABLED: return number(pad.sticks_disabled[side_arg(args)]);
    case SET_STICK_DISABLED: pad.sticks_disabled[side_arg(args)] = nonzero(args, 1) ? 1 : 0; return number(0);
    case GET_DEAD_ZONE_LS: return number(pad.dead_zone_left.value_or(DEFAULT_DEAD_ZONE_LEFT));
    case GET_DEAD_ZONE_RS: return number(pad.dead_zone_right.value_or(DEFAULT_DEAD_ZONE_RIGHT));
    case SET_DEAD_ZONE_LS:
    case SET_DEAD_ZONE_RS: {
      const ScriptValue::Num* n = num_arg(args, 0);
      (command == SET_DEAD_ZONE_RS ? pad.dead_zone_right : pad.dead_zone_left) =
          n != nullptr ? shape::to_f32(n->value) : 0.0f;
      return number(0);
    }
    case GET_CONTROLLER: return number(pad.controller_in_use);
    case GET_AUTO_MOVE: return number(pad.input_auto_move);
    case IS_IN_KILL_CAM: return number(pad.in_kill_cam);
    case GET_PC_USING_SCOPE: return player_aiming_with(game, true);
    case GET_PC_USING_IRON_SIGHTS: return player_aiming_with(game, false);
    default: return number(0);
  }
}

}  // namespace ziz::game
