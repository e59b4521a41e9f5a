/*
 * Implements a set of script commands and the table that leads to them. A dispatched call is
 * looked up in COMMANDS by name, wrapped in an Itr1Call that reads arguments leniently, and handed
 * to one handler, whose number or other value becomes the command's result. Related commands share
 * a handler, which tells them apart by the call's name or by template arguments. Handlers keep
 * nothing themselves: their effects go to the Game, its player, the core command tables or the
 * module's Itr1State. Most setters answer 1 when they accept a call and 0 when the receiver or an
 * argument does not fit.
 */
#include "ziz/game/extender/itr1/itr1_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/casinos.hpp"
#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr1/itr1_internal.hpp"
#include "ziz/game/extender/itr1/itr1_state.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;

constexpr double ALERT_LIMIT = 86400;  // an alert lasts at most a day
// Bounds the loop in `mod_challenge`, which with a threshold of 1 may advance by a single unit per
// round.
constexpr std::uint32_t CHALLENGE_STEP_LIMIT = 10000;
// One above 3, the highest level that lifting a ban can leave behind.
constexpr std::uint8_t BANNED_LEVEL = 4;

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue yes(bool b) { return ScriptValue::num(b ? 1 : 0); }

// ---- alerts, crouching, reference switches ---------------------------------

ScriptValue alerts(const Itr1Call& c) {
  // The comparison is exact, so the literal must match the spelling in COMMANDS; any other name is
  // treated as the getter.
  const bool set = c.name == "setalertns";
  if (!c.actor_receiver()) return num(0);
  // The game's alerted actors, which GetIsAlerted reads too: the end of a
  // timed alert, none for one that lasts.
  std::map<FormId, std::optional<double>>& alerted = c.game.alerted_actors;
  const double now = c.game.time;
  if (set) {
    // A missing or non-numeric flag reads as off, so a call without arguments ends the alert.
    if (!c.flag(0)) {
      alerted.erase(*c.receiver);
      return num(1);
    }
    const std::optional<double> seconds = c.number(1);
    const bool timed = seconds && *seconds > 0;
    // What is stored is the end time, not the length: 90000 seconds asked for at time 100 are cut
    // to 86400 and end at 86500. A length that is missing, zero, negative or NaN gives an alert
    // without an end.
    alerted.insert_or_assign(*c.receiver, timed ? std::optional<double>(std::min(*seconds, ALERT_LIMIT) + now)
                                                : std::nullopt);
    return num(1);
  }
  auto it = alerted.find(*c.receiver);
  if (it == alerted.end()) return num(0);
  // -1 stands for an alert without an end, as 0 already means that there is none.
  if (!it->second) return num(-1);
  // An entry may still be in the map after its end has passed, so the difference is held at 0. An
  // end of 150 read at time 130 gives 20.
  return num(std::max(*it->second - now, 0.0));
}

ScriptValue crouching(const Itr1Call& c) {
  if (!c.actor_receiver()) return num(0);
  Itr1State& s = c.state();
  const bool on = c.flag(0);
  if (c.name == "forcecrouch") {
    // Off is stored as a value of its own and does not remove the entry; only the other command
    // removes it.
    s.forced_crouch.insert_or_assign(*c.receiver, on);
  } else {
    if (on) s.crouch_disabled.insert(*c.receiver);
    else s.crouch_disabled.erase(*c.receiver);
    // Runs for both settings of the flag, so switching crouching off or back on also drops a
    // forced state.
    s.forced_crouch.erase(*c.receiver);
  }
  return num(1);
}

// A switch kept as the set of references it is on for: the getter answers
// it, the setter turns it on or off; `ACTOR_ONLY` switches take actors alone.
template <std::set<FormId> Itr1State::*SWITCH, bool ACTOR_ONLY, bool SETTER>
ScriptValue reference_switch(const Itr1Call& c) {
  // This check must precede the uses of `*c.receiver` below, since a call may come without a
  // receiver.
  if (ACTOR_ONLY ? !c.actor_receiver() : !c.receiver) return num(0);
  // The member pointer picks which set of the state is used, so each switch needs only a table row
  // and a set.
  std::set<FormId>& set = c.state().*SWITCH;
  if (!SETTER) return yes(set.contains(*c.receiver));
  if (c.flag(0)) set.insert(*c.receiver);
  else set.erase(*c.receiver);
  return num(1);
}

// ---- fall damage -----------------------------------------------------------

ScriptValue get_fall_damage_mult(const Itr1Call& c) {
  const Game& g = c.game;
  // A form in argument 0 goes before the receiver. With neither, the answer is the general
  // default, or 1 if none was set.
  const std::optional<FormId> who = c.subject(0);
  return num(who ? fall_damage_mult(g, *who) : g.default_fall_damage_mult.value_or(1.0));
}

ScriptValue clear_fall_damage_mult(const Itr1Call& c) {
  Game& g = c.game;
  // Without any subject the command clears everything: all single multipliers and the general
  // default.
  if (const std::optional<FormId> who = c.subject(0)) {
    g.fall_damage_mults.erase(*who);
  } else {
    g.fall_damage_mults.clear();
    g.default_fall_damage_mult.reset();
  }
  return num(1);
}

ScriptValue set_fall_damage_mult(const Itr1Call& c) {
  Game& g = c.game;
  const double given = c.number(0).value_or(1.0);
  // This must come before the clamp, which would let NaN through and turn an infinity into a
  // limit.
  if (!std::isfinite(given)) return num(0);
  // The upper bound keeps the value within what a float can hold; a negative multiplier becomes 0.
  const double mult = std::clamp(given, 0.0, static_cast<double>(std::numeric_limits<float>::max()));
  // Argument 0 is the multiplier here, so the subject is argument 1, or else the receiver.
  const std::optional<FormId> who = c.subject(1);
  if (!who) g.default_fall_damage_mult = mult;
  else if (mult == 1.0) g.fall_damage_mults.erase(*who);
  else g.fall_damage_mults.insert_or_assign(*who, mult);
  return num(1);
}

// ---- keys ------------------------------------------------------------------

ScriptValue keys(const Itr1Call& c) {
  // A key can be disabled by several owners and is enabled again when the last one lets go: with
  // owners 5 and 9, enabling for 5 leaves it disabled by 9. The event is raised after the tables
  // have changed, so handlers see the new state, and also when the call changed nothing.
  const std::optional<double> given = c.number(0);
  if (!given) return num(0);
  const std::int64_t key = itr1_integer(*given);
  // The range makes the narrowing to 16 bits exact; without it 65537 would act on key 1.
  if (key < 1 || key > 65535) return num(0);
  const std::int64_t owner = c.number(1) ? itr1_integer(*c.number(1)) : 0;
  // The key is disabled for the input commands as DisableKey disables it.
  CoreCommandTables& core = core_command_tables(c.game);
  const auto code = static_cast<std::uint16_t>(key);
  // Indexing creates an empty set for a key not seen before. The enable branch removes it again,
  // so no empty sets stay behind.
  std::set<std::int64_t>& owners = core.extended_key_disables[code];
  const bool disable = c.name == "disablekeyex";
  if (disable) {
    owners.insert(owner);
    core.keys.disabled_keys.insert(code);
  } else {
    // It is the presence of the argument that counts here: with one, only that owner lets go,
    // without one all owners do.
    if (c.args.size() >= 2) owners.erase(owner);
    else owners.clear();
    if (owners.empty()) {
      // This destroys the set that `owners` refers to, so `owners` must not be used after it.
      core.extended_key_disables.erase(code);
      core.keys.disabled_keys.erase(code);
    }
  }
  // Handlers match the name in any case, but GetCurrentEventName answers it
  // as raised here.
  (void)run_event_handler(c.game, disable ? "ITR:OnKeyDisabled" : "ITR:OnKeyEnabled",
                          {num(static_cast<double>(key)), num(static_cast<double>(owner))}, false, 0);
  return num(1);
}

// ---- casinos and challenges ------------------------------------------------

ScriptValue casino_ban(const Itr1Call& c) {
  const std::optional<FormId> casino = c.form(0);
  if (!casino || !is_casino(FormArg{true, *casino}, c.game.data).present) return num(0);
  const std::optional<snap::CasinoData> record = casino_record(c.game, *casino);
  const std::int64_t max = record ? record->max_winnings : 0;
  auto& earnings = c.game.player.casino_earnings;
  if (c.name == "getcasinoban") {
    auto it = earnings.find(*casino);
    // A maximum of 0 means that no ban is possible. With a maximum of 5000, earnings of 5000 count
    // as banned and 4999 do not; a casino without an entry counts as 0 earned.
    return yes(max != 0 && (it == earnings.end() ? 0 : it->second) >= max);
  }
  if (c.flag(1)) {
    earnings.insert_or_assign(*casino, max);
    c.game.player.casino_levels.insert_or_assign(*casino, BANNED_LEVEL);
  } else if (auto it = earnings.find(*casino); it != earnings.end()) {
    // One below the maximum is the highest amount that the getter no longer reads as a ban.
    // Without an earnings entry there is nothing to lift.
    it->second = max - 1;
    std::int32_t& level = c.game.player.casino_levels[*casino];
    // The level goes with the new earnings up to 3: a maximum of 5000 gives 3, a maximum of 2
    // gives 1.
    level = static_cast<std::int32_t>(std::min<std::int64_t>(it->second, 3));
  }
  return num(1);
}

ScriptValue mod_challenge(const Itr1Call& c) {
  const std::optional<FormId> challenge = c.form(0);
  if (!challenge || !c.game.data.challenges.contains(*challenge)) return num(0);
  std::int64_t amount = c.number(1) ? itr1_integer(*c.number(1)) : 0;
  auto& progress = c.game.player.challenges;
  if (amount < 0) {
    ChallengeProgress& p = progress[*challenge];
    // Negating after adding 1 avoids the overflow that the smallest 64-bit value would cause: for
    // -5 it is 4 + 1 = 5. The cap keeps the amount within the 32-bit range of the progress.
    const std::uint64_t down = std::min<std::uint64_t>(static_cast<std::uint64_t>(-(amount + 1)) + 1, 0xFFFFFFFFu);
    // Progress stops at 0 instead of wrapping below it: 3 less 5 gives 0.
    p.progress = down >= p.progress ? 0 : static_cast<std::uint32_t>(p.progress - down);
    return num(1);
  }
  if (amount == 0) return num(1);
  const snap::ChallengeData* record = challenge_record(c.game, *challenge);
  // At least 1, so that a missing record or a threshold of 0 still gives a usable step.
  const std::int64_t threshold = std::max<std::int64_t>(record != nullptr ? record->threshold : 0, 1);
  for (std::uint32_t i = 0; i < CHALLENGE_STEP_LIMIT && amount > 0; ++i) {
    auto it = progress.find(*challenge);
    const std::int64_t current = it == progress.end() ? 0 : it->second.progress;
    // A step goes no further than the threshold: with threshold 10, progress 7 and amount 15, the
    // first step is 3. It is at least 1, so the amount shrinks even when progress already stands
    // at or past the threshold.
    const std::int64_t step = std::min(amount, std::max<std::int64_t>(threshold - current, 1));
    // The values are copied, since the call below may change the entry; the iterator is looked up
    // again after it for the same reason.
    const std::optional<std::pair<std::uint32_t, std::uint32_t>> before =
        it == progress.end() ? std::nullopt : std::optional{std::pair{it->second.progress, it->second.times}};
    advance_challenge(c.game, *challenge, static_cast<double>(step));
    it = progress.find(*challenge);
    // Stops when the call changed neither progress nor the count of times, as further steps would
    // only repeat that. An entry that did not exist before counts as a change.
    if (it == progress.end() || std::pair{it->second.progress, it->second.times} == before) break;
    amount -= step;
  }
  return num(1);
}

}  // namespace

// ---- the call --------------------------------------------------------------

bool Itr1Call::actor_receiver() const { return is_actor_receiver(game, receiver); }

// Strictly number values: a reference or a text gives none and is not converted.
std::optional<double> Itr1Call::number(std::size_t i) const {
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  return n != nullptr ? std::optional{n->value} : std::nullopt;
}

// A missing argument, one of another type and an empty text all read the same, so a caller cannot
// tell them apart.
std::string Itr1Call::text(std::size_t i) const {
  if (i >= args.size()) return {};
  const auto* s = args[i].as_str();
  return s != nullptr ? s->text : std::string{};
}

bool Itr1Call::flag(std::size_t i) const {
  const std::optional<double> n = number(i);
  return n && *n != 0;  // NaN compares unequal to 0: on
}

std::optional<FormId> Itr1Call::form(std::size_t i) const { return arg_form_id(args, i); }

std::optional<FormId> Itr1Call::subject(std::size_t i) const {
  if (const std::optional<FormId> f = form(i)) return f;
  return receiver;
}

Itr1State& itr1_state(Game& game) { return game.modules.get<Itr1State>(); }

Itr1State& Itr1Call::state() const { return itr1_state(game); }

// Drops the fraction toward zero (-2.9 gives -2), holds values beyond the 64-bit range at its ends
// and turns NaN into 0, where a plain cast would be undefined.
std::int64_t itr1_integer(double x) { return saturate_cast<std::int64_t>(x); }

namespace {

// A command of the module; each answers a value for any call.
template <ScriptValue (*F)(const Itr1Call&)>
CommandResult itr1_command(Game& game, const DispatchCall& call) {
  // The Itr1Call is a temporary built for this one call, so a handler must not keep a reference to
  // it.
  return CommandResult{F(Itr1Call{game, call.name, call.receiver, call.args})};
}

// Names are in lower case and run from the shortest to the longest. A handler that serves several
// names needs a row for each of them.
constexpr ModuleCommand COMMANDS[] = {
    {"setalertns", itr1_command<alerts>},
    {"getalertns", itr1_command<alerts>},
    {"addraceeye", itr1_command<race_eyes>},
    {"seteyemesh", itr1_command<eye_mesh>},
    {"forcecrouch", itr1_command<crouching>},
    {"enablekeyex", itr1_command<keys>},
    {"disablekeyex", itr1_command<keys>},
    {"cleareyemesh", itr1_command<eye_mesh>},
    {"getcasinoban", itr1_command<casino_ban>},
    {"setcasinoban", itr1_command<casino_ban>},
    {"modchallenge", itr1_command<mod_challenge>},
    {"removeraceeye", itr1_command<race_eyes>},
    {"clearraceeyes", itr1_command<race_eyes>},
    {"playradiofile", itr1_command<play_radio_file>},
    {"setuialphamap", itr1_command<set_ui_alpha_map>},
    {"setcameraangle", itr1_command<set_camera_angle>},
    {"isradioplaying", itr1_command<is_radio_playing>},
    {"watchtilevalue", itr1_command<watch_tile_value>},
    {"setuitexoffset", itr1_command<set_ui_tex_offset>},
    {"gethaircoloralt", itr1_command<hair_colour>},
    {"sethaircoloralt", itr1_command<hair_colour>},
    {"queueradiotrack", itr1_command<queue_radio_track>},
    {"clearradioqueue", itr1_command<clear_radio_queue>},
    {"getitemmodflags", itr1_command<item_mod_flags>},
    {"setitemmodflags", itr1_command<item_mod_flags>},
    {"disablecrouching", itr1_command<crouching>},
    {"changeradiotrack", itr1_command<change_radio_track>},
    {"unwatchtilevalue", itr1_command<unwatch_tile_value>},
    {"getfalldamagemult", itr1_command<get_fall_damage_mult>},
    {"setfalldamagemult", itr1_command<set_fall_damage_mult>},
    {"setnoweaponsearch", itr1_command<reference_switch<&Itr1State::no_weapon_search, true, true>>},
    {"getnoweaponsearch", itr1_command<reference_switch<&Itr1State::no_weapon_search, true, false>>},
    {"setoncontactwatch", itr1_command<reference_switch<&Itr1State::on_contact_watch, false, true>>},
    {"getoncontactwatch", itr1_command<reference_switch<&Itr1State::on_contact_watch, false, false>>},
    {"getradioqueuesize", itr1_command<radio_queue_size>},
    {"setradioqueueloop", itr1_command<set_radio_queue_loop>},
    {"clearfalldamagemult", itr1_command<clear_fall_damage_mult>},
    {"getplayingradiotext", itr1_command<playing_radio_text>},
    {"getworldspaceoffsetx", itr1_command<worldspace_offset_x>},
    {"getworldspaceoffsety", itr1_command<worldspace_offset_y>},
    {"getdialogueinfoflags", itr1_command<info_flags>},
    {"setdialogueinfoflags", itr1_command<info_flags>},
    {"getplayingradiotrack", itr1_command<playing_radio_track>},
    {"setdialoguecameramode", itr1_command<set_dialogue_camera_mode>},
    {"setpreventweaponswitch", itr1_command<reference_switch<&Itr1State::prevent_weapon_switch, true, true>>},
    {"getpreventweaponswitch", itr1_command<reference_switch<&Itr1State::prevent_weapon_switch, true, false>>},
    {"setdialoguecameraangle", itr1_command<set_dialogue_camera_angle>},
    {"setdialoguecameradolly", itr1_command<set_dialogue_camera_dolly>},
    {"setdialoguecamerashake", itr1_command<set_dialogue_camera_shake>},
    {"setcreaturecombatskill", itr1_command<combat_skill>},
    {"setweaponemissivecolor", itr1_command<set_weapon_emissive_color>},
    {"setdialoguecameraenabled", itr1_command<set_dialogue_camera_enabled>},
    {"getworldspaceoffsetscale", itr1_command<worldspace_offset_scale>},
    {"clearweaponemissivecolor", itr1_command<clear_weapon_emissive_color>},
    {"setaimzoomfirstpersononly", itr1_command<set_aim_zoom_first_person_only>},
    {"getaimzoomfirstpersononly", itr1_command<get_aim_zoom_first_person_only>},
    {"setdialoguecamerafixedangle", itr1_command<set_dialogue_camera_fixed_angle>},
    {"getplayingradiotrackfilename", itr1_command<playing_radio_track_file_name>},
    {"setdialoguecameraangleenabled", itr1_command<set_dialogue_camera_angle_enabled>},
};
// Packed at compile time from the same table, so the published names cannot drift from the
// handlers.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// A row added or removed without adjusting ITR1_NAME_COUNT stops the build here.
static_assert(std::size(COMMANDS) == ITR1_NAME_COUNT);

}  // namespace

// `constinit` guarantees that this is ready before any dynamic initialisation, so code that runs
// during start-up can read it.
constinit const CommandNames ITR1_PACKED_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_itr1_command_list() { return COMMANDS; }

CommandResult nvse_itr1_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
