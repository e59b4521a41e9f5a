/*
 * Answers script commands about corner messages, the Pip-Boy light, the camera, menus, music,
 * radios, quests and script text. Each handler takes the game and the call, falls back to a
 * default or a zero answer when an argument is missing, and hands back a number, a reference or an
 * array. Corner messages, the light and delayed snippets keep their data in the module's
 * GapsState, so it carries over from one call to the next; the other handlers work on the game
 * itself or on another module's state. Message text is first split into options and visible text,
 * and only then turned into a sound, a queue entry and an event.
 */
#include "ziz/game/extender/gaps/interface_commands.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/form_tests.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/interface_commands.hpp"
#include "ziz/game/extender/gaps/list_operations.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/rules/needs.hpp"
#include "ziz/game/rules/sound.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/events.hpp"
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

constexpr std::string_view SNIPPET_TARGET = "ziz_game::nvse_gaps";

// The options a corner message may carry in front of its text, each
// ended by "|": "#" and an emotion number for the Vault Boy icon, "$" and a
// sound's editor id, or an icon path of its own.
struct MessageOptions {
  // `text` and `sound` are views into the string given to message_options, so that string must
  // outlive this struct. `icon` owns its text because it may be a path built on the spot.
  std::string_view text;
  std::optional<std::string> icon;
  std::optional<std::string_view> sound;
};

// The position is the number a script writes after "#", so the order matters: "#0" gives "sad" and
// "#6" gives "in_pain".
constexpr std::array<std::string_view, 7> MESSAGE_ICONS{"sad",        "neutral",   "angry",  "thinking",
                                                        "very_happy", "surprised", "in_pain"};

// "#" and a decimal number that fits 64 bits, a "+" allowed before it.
std::optional<std::uint64_t> icon_number(std::string_view segment) {
  // An empty result is not an error: the caller goes on to try the segment as another kind of
  // option.
  if (!segment.starts_with('#')) return std::nullopt;
  return parse_unsigned<std::uint64_t>(segment.substr(1));
}

// Peels options off the front until a segment is not one, and leaves the rest untouched, bars
// included. "#3|$Ding|Hello|World" gives the "thinking" icon, the sound "Ding" and the text
// "Hello|World". When an option is repeated, the later one wins.
MessageOptions message_options(std::string_view text) {
  MessageOptions options;
  std::string_view rest = text;
  for (std::size_t bar = rest.find('|'); bar != std::string_view::npos; bar = rest.find('|')) {
    const std::string_view segment = trim_ascii_space(rest.substr(0, bar));
    if (segment.empty()) break;
    if (const std::optional<std::uint64_t> index = icon_number(segment)) {
      // A number past the table is still consumed as an option, but clears any icon set before it:
      // "#9|Hi" shows "Hi" with no icon.
      if (*index < MESSAGE_ICONS.size())
        options.icon =
            fmt::format("Interface\\Icons\\Message Icons\\glow_message_vaultboy_{}.dds", MESSAGE_ICONS[*index]);
      else
        options.icon.reset();
    } else if (segment.starts_with('$')) {
      options.sound = segment.substr(1);
    } else if (ascii_lowercase(segment).ends_with(".dds")) {
      options.icon = std::string(segment);
    } else {
      // Ordinary text that happens to contain a bar ends the options; its segment and bar stay in
      // the message.
      break;
    }
    // Dropping the bar along with the segment is what moves the loop on to the next option.
    rest.remove_prefix(bar + 1);
  }
  options.text = rest;
  return options;
}

// Counted on the game clock, like NotificationQueue::due.
constexpr double NOTIFICATION_GAP = 2;

// Runs console statements on the reference at once; text that does not
// compile is logged and skipped.
void run_snippet_now(Game& game, std::string_view text, FormId reference) {
  const auto ran = run_console_text(game, text, RunContext{reference, std::nullopt, std::nullopt});
  if (!ran) log::warn(SNIPPET_TARGET, fmt::format("RunScriptSnippet: {}", ran.error()));
}

}  // namespace

CommandResult message_ex_alt(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // A first argument that is absent or not a number means 2 seconds.
  const float seconds = args.empty() || args[0].as_num() == nullptr ? 2.0f : float_arg(args, 0);
  const std::string_view text = args.size() >= 2 ? text_arg(args, 1) : std::string_view{};
  const MessageOptions options = message_options(text);
  if (options.sound)
    if (const std::optional<FormId> sound = form_by_editor_id_owned(game, std::string(*options.sound))) {
      SoundRequest request;
      request.sound = *sound;
      play_sound_event(game, request);
    }
  if (!trim_ascii_space(options.text).empty()) {
    NotificationQueue& queue = gaps_state(game).notifications;
    // Only the first message in an empty, running queue sets the due time. Later ones just raise
    // the count, so a burst of messages cannot keep pushing the first one back.
    if (queue.count == 0 && !queue.paused) queue.due = game.time + NOTIFICATION_GAP;
    ++queue.count;
  }
  // Recorded even when the text is blank, though a blank message takes no place in the queue.
  record_event(game, event::NotificationShown{std::string(options.text), options.icon, seconds});
  return number(0);
}

// Settles a switch-off that has come due, then applies the argument, and returns the state from
// before that argument. Switched off at clock 10, the light still reads 1 for the rest of that
// moment; a call at 10.5 finds the time passed, puts it out and reads 0. Without a numeric
// argument the call is a query.
CommandResult toggle_pip_boy_light(Game& game, const DispatchCall& call) {
  PipBoyLight& light = gaps_state(game).pip_boy_light;
  bool may_switch_off = true;
  if (light.switch_off_at) {
    if (game.time > *light.switch_off_at) {
      light.on = false;
      light.switch_off_at.reset();
    } else {
      // A switch-off is already pending, so a second request must not replace its time.
      may_switch_off = false;
    }
  }
  const bool previous = light.on;
  if (!call.args.empty() && call.args[0].as_num() != nullptr) {
    if (nonzero(call.args, 0)) {
      light.on = true;
      // Switching on cancels a pending switch-off; otherwise the light would go out at the next
      // call after that time.
      light.switch_off_at.reset();
    } else if (may_switch_off && light.on) {
      // The light goes out once the clock has moved on.
      light.switch_off_at = game.time;
    }
  }
  return number(previous ? 1 : 0);
}

CommandResult toggle_first_person(Game& game, const DispatchCall& call) {
  const bool given = !call.args.empty() && call.args[0].as_num() != nullptr;
  // Without a number this selects first person; it does not flip the current view.
  game.first_person = !given || nonzero(call.args, 0);
  return number(0);
}

CommandResult get_active_menu_mode(Game& game, const DispatchCall&) {
  return number(menu_mode_or_pause(std::nullopt, game).value_or(0));
}

CommandResult get_hardcore_tracking(Game& game, const DispatchCall&) {
  const JipModuleState* m = game.modules.find<JipModuleState>();
  // The module state may not exist yet, which counts as tracking not switched off.
  return number(hardcore_on(game) && (m == nullptr || !m->hardcore_tracking_off) ? 1 : 0);
}

// Answers 2 or 0, never 1. With a music type given, the current music must be that very one; with
// no current music the comparison fails and gives 0.
CommandResult is_music_playing(Game& game, const DispatchCall& call) {
  // Music plays when the game holds a current music type.
  if (const std::optional<FormId> music = arg_form_id(call.args, 0)) return number(game.current_music == music ? 2 : 0);
  return number(game.current_music ? 2 : 0);
}

CommandResult get_available_radios(Game& game, const DispatchCall&) {
  std::vector<FormId> stations = available_radio_ids(game);
  // Sorting by form id gives scripts an order that does not depend on how the stations were
  // gathered.
  std::ranges::sort(stations);
  std::vector<ScriptValue> values;
  for (FormId id : stations) values.push_back(ScriptValue::ref(id));
  return answer(new_array_from_values(game, std::move(values)));
}

CommandResult get_active_quest(Game& game, const DispatchCall&) { return reference(game.active_quest); }

CommandResult run_script_snippet(Game& game, const DispatchCall& call) {
  const double delay = num_arg(call.args, 0, 0);
  // A missing, negative or NaN delay fails the comparison and becomes 0, which runs the text at
  // once.
  const std::uint32_t wait = delay > 0 ? saturate_cast<std::uint32_t>(delay) : 0;
  // Copied because a queued snippet outlives the call's arguments.
  const std::string text(text_arg(call.args, 1));
  const FormId reference = call.receiver.value_or(PLAYER_REF);
  if (wait != 0) gaps_state(game).snippet_queue.push_back(ScriptSnippet{text, wait, reference});
  else run_snippet_now(game, text, reference);
  return number(0);
}

// The first argument is the block type and the second the form, with the receiver standing in for
// a missing form. A form without a script, or a script with no compiled body to look up, answers
// 0.
CommandResult has_script_block(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> form = form_or_receiver(args, 1, call.receiver);
  if (!form) return number(0);
  const std::optional<FormId> script = object_script(game, *form);
  if (!script) return number(0);
  const double type = num_arg(args, 0, -1);
  // NaN needs its own test because it is not less than 0. A missing type reads as -1 and ends here
  // too, before the cast to an unsigned type.
  if (std::isnan(type) || type < 0) return number(0);
  const auto block_type = saturate_cast<std::uint16_t>(type);
  const snap::CompiledScript* compiled = script_by_id(game.data, *script);
  if (compiled == nullptr) return number(0);
  for (const script::ScriptBlock& block : compiled->body.blocks)
    if (block.event == block_type) return number(1);
  return number(0);
}

}  // namespace ziz::game::gaps
