/*
 * Answers script commands for an emulated game pad, for aiming by scope or iron sights, and for
 * named countdown timers. A command name is looked up in a constant table whose entries are small
 * handlers; the pad handlers share one PadState reached through jip_state, while the timer
 * handlers work on maps in Game keyed by reference and lower-case name. Timers do not tick: their
 * remaining time is worked out from the game clock when asked. Names missing from the table are
 * passed on to the list of input queries.
 */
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

// Gives null both for a missing argument and for one that is not a number, so callers treat the
// two alike. The pointer leads into the caller's arguments and must not outlive them.
const ScriptValue::Num* num_arg(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }

// A button mask: the number's integer part, saturated to 64 bits, cut to
// its low 32 bits; anything else holds no button.
std::uint32_t mask_arg(Args args, std::size_t i) {
  const ScriptValue::Num* n = num_arg(args, i);
  // Going through a signed 64-bit integer keeps negative masks usable: -1 becomes all ones and
  // selects all 32 buttons. 4294967296 has only bit 32 set, which the cut drops, so it selects
  // none.
  return n == nullptr ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(saturate_cast<std::int64_t>(n->value)));
}
// Any number but 0 (NaN too) is on.
using readers::nonzero;
// Index 0 is left and 1 is right. A missing argument or a text counts as left, and a number such
// as -2 as right.
std::size_t side_arg(Args args) { return nonzero(args, 0) ? 1 : 0; }
// Lower case makes "Tick" and "TICK" one timer key. A missing or non-text argument gives an empty
// name.
std::string name_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s == nullptr ? std::string() : ascii_lowercase(s->text);
}

// A paused timer holds its remaining time directly; a running one holds what remained at
// started_at. With 10 seconds stored at clock 100, clock 104 gives 6, and from 110 on the answer
// stays 0 instead of turning negative.
double time_left(const AuxTimer& t, double clock) {
  return t.paused ? t.time_left : std::max(0.0, t.time_left - (clock - t.started_at));
}

// The player is aiming with the weapon they hold, through its scope or
// along its iron sights: a weapon has a scope when its record has a MOD3.
CommandResult player_aiming_with(Game& game, bool scope) {
  // Only the exact value 1 counts as aiming here; another non-zero value such as 2 answers 0 for
  // scope and iron sights alike.
  if (game.player_aiming != 1) return number(0);
  const std::optional<FormId> weapon = has_equipped_weapon(game, PLAYER_REF);
  if (!weapon) return number(0);
  // Asked through get_form_field and not the raw record, so a MOD3 that a script sets at run time
  // turns the weapon into a scoped one.
  const bool scoped = get_form_field(game, *weapon, "MOD3", "").has_value();
  return flag_answer(scoped == scope);
}

// The aux timers are the explicit receiver's, else the player's.
FormId timer_owner(const DispatchCall& call) { return call.explicit_receiver ? call.explicit_ref : PLAYER_REF; }

// Starts or restarts a timer. A missing duration counts as 0 and missing flags as 7. An existing
// timer with the same key is replaced whole, so a paused one runs again with its full new
// duration.
CommandResult aux_timer_start(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  AuxTimerKey key{timer_owner(call), name_arg(args, 0)};
  const ScriptValue::Num* seconds = num_arg(args, 1);
  const ScriptValue::Num* flags = num_arg(args, 2);
  const double duration = seconds != nullptr ? seconds->value : 0;
  const auto start_flags = flags != nullptr ? static_cast<std::int32_t>(saturate_cast<std::int64_t>(flags->value)) : 7;
  // The timer, its settings and its owner are stored under the same key before the start handlers
  // run, so the handlers are called with the timer already in place.
  game.aux_timers.insert_or_assign(key, AuxTimer{duration, game.time, false});
  game.aux_timer_settings.insert_or_assign(key, AuxTimerSettings{duration, start_flags});
  // Lower case, as the clearing of a plugin's own timers compares it.
  game.aux_timer_owners.insert_or_assign(key, ascii_lowercase(game.calling_source.name.value_or(std::string())));
  run_aux_timer_start_handlers(game, key.reference, key.name);
  return number(1);
}

// Removes the timer and answers whether there was one. Stop handlers run only when a timer was
// really removed and the second argument is a non-zero number. Settings and owner entries stay
// behind for the command that clears saved data.
CommandResult aux_timer_stop(Game& game, const DispatchCall& call) {
  AuxTimerKey key{timer_owner(call), name_arg(call.args, 0)};
  if (game.aux_timers.erase(key) == 0) return number(0);
  if (nonzero(call.args, 1)) run_aux_timer_stop_handlers(game, key.reference, key.name);
  return number(1);
}

// A running or paused timer's answer; -1 for a timer that does not run.
template <class F>
CommandResult with_aux_timer(Game& game, const DispatchCall& call, F answer) {
  // The lookup does not create a timer. One that has run out is still in the map, so it answers 0
  // seconds left and not -1, until it is stopped or cleared.
  const AuxTimerKey key{timer_owner(call), name_arg(call.args, 0)};
  const auto it = game.aux_timers.find(key);
  if (it == game.aux_timers.end()) return number(-1);
  return answer(it->second, game.time);
}

// Answers the paused state from before the call. Without a numeric second argument it only asks
// and changes nothing.
CommandResult aux_timer_paused(Game& game, const DispatchCall& call) {
  return with_aux_timer(game, call, [&](AuxTimer& t, double clock) {
    const bool was = t.paused;
    if (const ScriptValue::Num* p = num_arg(call.args, 1)) {
      const bool pause = p->value != 0;
      // The remaining time must be frozen before the paused flag changes, because time_left reads
      // that flag. A 10 second timer started at 100 and paused at 104 stores 6.
      if (pause && !t.paused) t.time_left = time_left(t, clock);
      // Resuming moves the start to the present clock, so the time spent paused is not counted.
      // The 6 seconds stored above, resumed at 110, read 3 at clock 113.
      if (!pause && t.paused) t.started_at = clock;
      t.paused = pause;
    }
    return flag_answer(was);
  });
}

CommandResult aux_timer_time_left(Game& game, const DispatchCall& call) {
  return with_aux_timer(game, call, [](AuxTimer& t, double clock) { return number(time_left(t, clock)); });
}

// Measures from the last start or resume and not from the first start, since pausing overwrites
// the stored time. In the example above clock 113 gives 6 - 3 = 3, and a paused timer gives 0.
CommandResult aux_timer_time_elapsed(Game& game, const DispatchCall& call) {
  return with_aux_timer(game, call,
                        [](AuxTimer& t, double clock) { return number(t.time_left - time_left(t, clock)); });
}

// A pad command on the emulated pad's state.
template <auto F>
CommandResult on_pad(Game& game, const DispatchCall& call) {
  // F is a template argument, so each pad handler becomes a plain function that fits the command
  // table, and the state lookup stands in one place.
  return F(jip_state(game).pad, call.args);
}

// Buttons of the mask put in or taken out of the held or disabled ones.
template <std::uint32_t PadState::* Buttons, bool In>
CommandResult mark_buttons(PadState& pad, Args args) {
  // Bits outside the mask keep their state: with 2 held, holding 5 gives 7, and releasing 1 then
  // leaves 6.
  if (In) pad.*Buttons |= mask_arg(args, 0);
  else pad.*Buttons &= ~mask_arg(args, 0);
  return number(0);
}
CommandResult is_button_held(PadState& pad, Args args) {
  // One shared bit is enough: with only button 2 held, mask 3 answers 1. An empty mask answers 0.
  return flag_answer((pad.held_buttons & mask_arg(args, 0)) != 0);
}
CommandResult is_button_pressed(PadState& pad, Args args) {
  return flag_answer((mask_arg(args, 0) & (pad.held_buttons | pad.pressed_buttons)) != 0);
}
CommandResult is_button_disabled(PadState& pad, Args args) {
  return flag_answer((pad.disabled_buttons & mask_arg(args, 0)) != 0);
}
CommandResult get_pressed_buttons(PadState& pad, Args) {
  // A double holds any 32-bit mask exactly, so no button is lost in the conversion.
  return number(static_cast<double>(pad.held_buttons | pad.pressed_buttons));
}
// The trigger of the side argument held or released, disabled or enabled.
template <std::array<std::uint8_t, 2> PadState::* Triggers, std::uint8_t Value>
CommandResult mark_trigger(PadState& pad, Args args) {
  (pad.*Triggers)[side_arg(args)] = Value;
  return number(0);
}
CommandResult is_trigger_held(PadState& pad, Args args) { return number(pad.triggers_held[side_arg(args)]); }
CommandResult is_trigger_disabled(PadState& pad, Args args) { return number(pad.triggers_disabled[side_arg(args)]); }
template <std::size_t Side>
CommandResult get_trigger(PadState& pad, Args) {
  // A trigger held by a script reads as fully pulled, whatever analog value is stored for it.
  return number(pad.triggers_held[Side] != 0 ? 1.0 : pad.trigger_values[Side]);
}
// The left stick's x and y, then the right stick's.
template <std::size_t Axis>
CommandResult get_stick(PadState& pad, Args) {
  return number(pad.stick_values[Axis]);
}
CommandResult is_stick_disabled(PadState& pad, Args args) { return number(pad.sticks_disabled[side_arg(args)]); }
CommandResult set_stick_disabled(PadState& pad, Args args) {
  // The second argument is the new state, so leaving it out enables the stick.
  pad.sticks_disabled[side_arg(args)] = nonzero(args, 1) ? 1 : 0;
  return number(0);
}
CommandResult get_dead_zone_ls(PadState& pad, Args) {
  // The default applies only while no dead zone has been set; one set to 0 is kept as 0.
  return number(pad.dead_zone_left.value_or(DEFAULT_DEAD_ZONE_LEFT));
}
CommandResult get_dead_zone_rs(PadState& pad, Args) {
  return number(pad.dead_zone_right.value_or(DEFAULT_DEAD_ZONE_RIGHT));
}
// A missing or non-numeric argument stores 0 and does not bring the default back. The value is
// rounded to 32-bit float, so 0.1 reads back as 0.10000000149011612, and it is not limited: 7
// stays 7.
template <bool Right>
CommandResult set_dead_zone(PadState& pad, Args args) {
  const ScriptValue::Num* n = num_arg(args, 0);
  (Right ? pad.dead_zone_right : pad.dead_zone_left) = n != nullptr ? shape::to_f32(n->value) : 0.0f;
  return number(0);
}
CommandResult get_controller(PadState& pad, Args) { return number(pad.controller_in_use); }
CommandResult get_auto_move(PadState& pad, Args) { return number(pad.input_auto_move); }
CommandResult is_in_kill_cam(PadState& pad, Args) { return number(pad.in_kill_cam); }

// The pad's state is made on first use, as for every pad command.
template <bool Scope>
CommandResult get_pc_using(Game& game, const DispatchCall&) {
  jip_state(game);
  return player_aiming_with(game, Scope);
}

// The names are in lower case, as the callers pass them. The tap and hold commands share one
// handler, so a tapped button or trigger counts as held until it is released.
constexpr ModuleCommand PAD_COMMANDS[] = {
    {"tapbutton", on_pad<mark_buttons<&PadState::held_buttons, true>>},
    {"holdbutton", on_pad<mark_buttons<&PadState::held_buttons, true>>},
    {"releasebutton", on_pad<mark_buttons<&PadState::held_buttons, false>>},
    {"disablebutton", on_pad<mark_buttons<&PadState::disabled_buttons, true>>},
    {"enablebutton", on_pad<mark_buttons<&PadState::disabled_buttons, false>>},
    {"isbuttonheld", on_pad<is_button_held>},
    {"isbuttonpressed", on_pad<is_button_pressed>},
    {"isbuttondisabled", on_pad<is_button_disabled>},
    {"getpressedbuttons", on_pad<get_pressed_buttons>},
    {"taptrigger", on_pad<mark_trigger<&PadState::triggers_held, 1>>},
    {"holdtrigger", on_pad<mark_trigger<&PadState::triggers_held, 1>>},
    {"releasetrigger", on_pad<mark_trigger<&PadState::triggers_held, 0>>},
    {"disabletrigger", on_pad<mark_trigger<&PadState::triggers_disabled, 1>>},
    {"enabletrigger", on_pad<mark_trigger<&PadState::triggers_disabled, 0>>},
    {"istriggerheld", on_pad<is_trigger_held>},
    {"istriggerdisabled", on_pad<is_trigger_disabled>},
    {"getlefttrigger", on_pad<get_trigger<0>>},
    {"getrighttrigger", on_pad<get_trigger<1>>},
    {"getleftstickx", on_pad<get_stick<0>>},
    {"getleftsticky", on_pad<get_stick<1>>},
    {"getrightstickx", on_pad<get_stick<2>>},
    {"getrightsticky", on_pad<get_stick<3>>},
    {"isstickdisabled", on_pad<is_stick_disabled>},
    {"setstickdisabled", on_pad<set_stick_disabled>},
    {"getdeadzonels", on_pad<get_dead_zone_ls>},
    {"getdeadzoners", on_pad<get_dead_zone_rs>},
    {"setdeadzonels", on_pad<set_dead_zone<false>>},
    {"setdeadzoners", on_pad<set_dead_zone<true>>},
    {"getcontroller", on_pad<get_controller>},
    {"getautomove", on_pad<get_auto_move>},
    {"isinkillcam", on_pad<is_in_kill_cam>},
    {"getpcusingscope", get_pc_using<true>},
    {"getpcusingironsights", get_pc_using<false>},
    {"auxtimerstart", aux_timer_start},
    {"auxtimerstop", aux_timer_stop},
    {"auxtimerpaused", aux_timer_paused},
    {"auxtimertimeleft", aux_timer_time_left},
    {"auxtimertimeelapsed", aux_timer_time_elapsed},
};
constexpr auto PAD_PACKED = pack_command_names<packed_names_size(PAD_COMMANDS)>(PAD_COMMANDS);
// Adding or removing a command breaks the build until this count is changed too; the module's test
// checks the same number.
static_assert(PAD_PACKED.names().well_formed() && PAD_PACKED.names().size() == 38);

}  // namespace

// The type is read from the form the clone came from, because a form made at run time has no
// record of its own in the game data.
std::optional<std::string> clone_record_type(const Game& game, FormId form) {
  return record_type(game.data, clone_source(game, form));
}

ScriptValue new_number_array(Game& game, std::vector<double> numbers) {
  std::vector<ScriptValue> values;
  values.reserve(numbers.size());
  for (double x : numbers) values.push_back(ScriptValue::num(x));
  return new_array_from_values(game, std::move(values));
}

// With constinit the names are ready before any dynamic initialiser runs, so start-up code in
// other source files can read them in any order.
constinit const CommandNames CONTROLLER_INPUT_NAMES = PAD_PACKED.names();

// The pad and timer commands, then the queries of their own list.
std::span<const ModuleCommand> controller_input_command_list() {
  // Joined once, on the first call, and kept, so the returned span stays valid. The pad entries
  // come first, matching the order in which controller_input_commands searches.
  static const auto commands = [] {
    const std::span<const ModuleCommand> queries = input_query_command_list();
    std::vector<ModuleCommand> all(std::begin(PAD_COMMANDS), std::end(PAD_COMMANDS));
    all.insert(all.end(), queries.begin(), queries.end());
    return all;
  }();
  return commands;
}

CommandResult controller_input_commands(Game& game, const DispatchCall& call) {
  const CommandResult pad = run_listed_command(PAD_COMMANDS, game, call);
  // Only NotMine leads on to the queries; a failure of a pad command is returned as it is.
  if (!std::holds_alternative<CommandResult::NotMine>(pad.v)) return pad;
  return run_listed_command(input_query_command_list(), game, call);
}

}  // namespace ziz::game
