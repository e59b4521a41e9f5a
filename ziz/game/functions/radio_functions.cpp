// The Pip-Boy radio, the radios of NPCs, radio conversations, music and
// sounds. Nothing plays here: the state is kept for what reads it.

#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/rules/sound.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

namespace {

// The number of tracks kept in the history; play_music drops the oldest one to make room for the
// next.
constexpr std::size_t MUSIC_HISTORY = 256;

// Brings a command to one text form, so that the caller can compare strings whatever kind of
// argument the script gave. Text is trimmed and lowercased ("  Tune " becomes "tune"), a number
// loses its fraction (1.7 becomes "1"), and a reference gives its form id in decimal (0x14 becomes
// "20"). No argument, or one of another kind, gives nothing.
std::optional<std::string> radio_command(CallArgs args) {
  if (args.empty()) return std::nullopt;
  const CallArg& a = args[0];
  if (const auto* t = std::get_if<CallArg::Text>(&a.v)) return ascii_lowercase(trim_white_space(t->text));
  if (const auto* c = std::get_if<CallArg::Code>(&a.v)) return std::to_string(c->value);
  if (const auto* n = std::get_if<CallArg::Number>(&a.v))
    return std::to_string(n->is_ref ? static_cast<std::int64_t>(n->form_id) : saturate_cast<std::int64_t>(n->value));
  return std::nullopt;
}

CallResult pip_boy_radio(Game& game, const ScriptCall&, CallArgs args) {
  game.radio_commands += 1;  // also for a call that then fails
  const std::optional<FormId> station = args.size() >= 2 ? arg_optional_form(args, 1) : std::nullopt;
  // An empty command equals none of the strings below, so it ends in the error branch as "None".
  const std::optional<std::string> command = radio_command(args);
  if (command == "1") {
    game.pipboy_radio_on = true;
    // Switching on without a station keeps the one tuned before.
    if (station) game.pipboy_station = station;
  } else if (command == "0") {
    game.pipboy_radio_on = false;
  } else if (command == "tune") {
    // Tuning copies the argument even when it is empty, so "tune" alone clears the station. While
    // the radio is off the call succeeds and changes only the counter.
    if (game.pipboy_radio_on) game.pipboy_station = station;
  } else {
    return fail("PipBoyRadio: unknown command {}", command ? fmt::format("Some({})", quoted_text(*command)) : "None");
  }
  return ZERO;
}

CallResult pip_boy_radio_off(Game& game, const ScriptCall&, CallArgs) {
  game.radio_commands += 1;
  game.pipboy_radio_on = false;
  return ZERO;
}

// Takes two shapes: a switch followed by a station, or a station alone. With a switch of 0 the
// actor's radio is removed whatever station is named, and any other number turns it on. Without a
// usable station nothing is added, and the call still succeeds.
CallResult set_npc_radio(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  if (args.size() >= 2) {
    const double on = ZIZ_TRY(arg_number(args, 0));
    if (on == 0) {
      game.npc_radios.erase(actor);
    } else if (auto station = arg_optional_form(args, 1)) {
      // To change the station of an actor that has one, a script must first remove it with 0.
      game.npc_radios.try_emplace(actor, *station);  // a station it has stays
    }
  } else if (args.size() == 1) {
    if (auto station = arg_optional_form(args, 0)) game.npc_radios.try_emplace(actor, *station);
  }
  return ZERO;
}

CallResult get_broadcast_state(Game& game, const ScriptCall& call, CallArgs) {
  return CallValue::yes_no(broadcast_state(game, ZIZ_TRY(required_calling_ref(call))));
}

// Each call appends an entry, so repeated calls by one speaker are all kept. The second half stays
// empty when no form is given.
CallResult start_radio_conversation(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId speaker = ZIZ_TRY(required_calling_ref(call));
  game.radio_conversations.emplace_back(speaker, arg_optional_form(args, 0));
  return ZERO;
}

CallResult force_radio_station_update(Game& game, const ScriptCall&, CallArgs) {
  game.radio_station_updates += 1;
  return ZERO;
}

// The form is read before anything is written, so a failed call leaves event, lists and current
// music untouched.
CallResult play_music(Game& game, const ScriptCall&, CallArgs args) {
  const FormId music = ZIZ_TRY(arg_form(args, 0));
  record_event(game, event::MusicPlayed{music});
  // Appends while the list holds at most 255 entries, so it stops at 256 and keeps the earliest
  // ones, whereas the history below keeps the latest.
  if (game.capture_list && game.capture_list->size() <= 255) game.capture_list->emplace_back(1, music);
  game.current_music = music;
  if (game.music_history.size() >= MUSIC_HISTORY) game.music_history.erase(game.music_history.begin());
  game.music_history.push_back(music);
  return ZERO;
}

CallResult play_sound(Game& game, const ScriptCall&, CallArgs args) {
  SoundRequest r;
  r.sound = ZIZ_TRY(arg_form(args, 0));
  r.flag = is_on(arg_number_or(args, 1, 0));
  play_sound_event(game, r);
  return ZERO;
}

// Differs from play_sound in taking the receiver as emitter and leaving the flag at its default.
CallResult play_sound_3d(Game& game, const ScriptCall& call, CallArgs args) {
  SoundRequest r;
  r.sound = ZIZ_TRY(arg_form(args, 0));  // before the calling reference
  r.emitter = ZIZ_TRY(required_calling_ref(call));
  play_sound_event(game, r);
  return ZERO;
}

// The handlers are local to this source, so a function can be reached from outside only through
// its row here.
constexpr FunctionBinding RADIO_FUNCTIONS[] = {
    {0x11A7, pip_boy_radio},
    {0x11C4, set_npc_radio},
    {0x1224, pip_boy_radio_off},
    {0x11D4, get_broadcast_state},
    {0x11D6, start_radio_conversation},
    {0x122C, force_radio_station_update},
    {0x11FF, play_music},
    {0x1026, play_sound},
    {0x10B2, play_sound_3d},
};

}  // namespace

FunctionFamily radio_functions() { return RADIO_FUNCTIONS; }

}  // namespace ziz::game
