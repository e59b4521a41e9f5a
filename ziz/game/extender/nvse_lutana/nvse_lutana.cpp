/*
 * Answers script commands by name: each COMMANDS row ties a lowercase name to a listed<> wrapper,
 * which packs the call's arguments and receiver into one LutanaCall and passes it to a handler.
 * Handlers for message time, perks, effects, lists, notes, terminals and lock-outs sit here, while
 * the recipe, casino, challenge, zone and record-field rows point to the lutana:: functions
 * declared in lutana_call.hpp. Both groups read arguments through the LutanaCall methods defined
 * near the end, so one set of rules covers missing and out-of-range input. State lives in Game,
 * and a handler that cannot use its input answers 0 or an empty reference instead of failing.
 */
#include "ziz/game/extender/nvse_lutana/nvse_lutana.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <variant>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/functions/locks.hpp"
#include "ziz/game/actors/refresh.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/nvse_lutana/lutana_call.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/functions/host_time.hpp"
#include "ziz/game/dialogue/leveled.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

CommandResult number(double x) { return lutana_number(x); }
CommandResult reference(FormId id) { return lutana_reference(id); }

// ---- message time, clock, perks, effects, lists ----------------------------

constexpr double DEFAULT_MESSAGE_SECONDS = 2;

// A missing, non-numeric, NaN or infinite argument leaves the stored time as it was. Any finite
// number is stored unchanged, zero and negatives included, and the answer is 0 either way.
CommandResult set_message_time(const LutanaCall& c) {
  if (const auto* n = c.num(0); n != nullptr && std::isfinite(n->value)) c.game.default_message_time = n->value;
  return number(0);
}

// An argument that is no form, or a form without a perk record, answers 0 just like a perk that is
// not a trait.
CommandResult is_trait(const LutanaCall& c) {
  const std::optional<FormId> perk = c.form(0);
  const snap::PerkData* record = perk ? perk_record(c.game, *perk) : nullptr;
  return number(record != nullptr && record->is_trait ? 1 : 0);
}

// The quest of a quest entry or the spell of an ability entry.
CommandResult nth_perk_entry_form(const LutanaCall& c) {
  const std::optional<FormId> perk = c.form(0);
  // The whole argument list goes along because the helper picks the entry from it; only the perk
  // is read here.
  const snap::PerkEntry* entry = perk ? nth_perk_entry(c.game, *perk, c.args) : nullptr;
  if (entry == nullptr) return reference(0);
  const snap::PerkEffect& effect = entry->effect;
  // The effect is a variant, so its held alternative decides the answer: PerkEffectIdByte carries
  // a quest id, a bare 32-bit integer is the spell id itself, and any other kind gives an empty
  // reference.
  if (const auto* quest = std::get_if<snap::PerkEffectIdByte>(&effect)) return reference(quest->id);
  if (const auto* spell = std::get_if<std::uint32_t>(&effect)) return reference(*spell);
  return reference(0);
}

CommandResult actor_has_effect(const LutanaCall& c) {
  const std::optional<FormId> effect = c.form(0);
  if (!c.caller || !effect) return number(0);
  // The refresh has to come before the scan, since the loop reads game.effects and would otherwise
  // judge the actor by entries from before it.
  refresh_actor_state(c.game, *c.caller, c.game.refresh_guard);
  for (const ActiveEffect& e : c.game.effects)
    if (e.target == *c.caller && e.effect == *effect) return number(1);
  return number(0);
}

CommandResult chance_none_global(const LutanaCall& c) {
  const std::optional<FormId> list = c.form(0);
  // An empty view covers both a missing argument and a form that yields no leveled list. The
  // answer is then the same empty reference as for a list without a chance-none global.
  const std::optional<LeveledListView> view = list ? leveled_list_entries(c.game, *list) : std::nullopt;
  // The list is read whole, its entries with it.
  if (!view || !charge_work(c.game, view->entries.size())) return reference(0);
  return reference(view->chance_none_global.value_or(0));
}

// 1 when the list holds the reference under the crosshair, 2 when it holds
// only that reference's base.
CommandResult crosshair_ref_in_list(const LutanaCall& c) {
  const std::optional<FormId> list = c.form(0);
  // With nothing under the crosshair the answer is 0 before any work is charged.
  if (!list || !c.game.crosshair_ref) return number(0);
  const FormId ref = *c.game.crosshair_ref;
  // The cost is charged before the members are copied into a vector, so a list beyond the
  // remaining work budget is never built and answers 0.
  if (!charge_work(c.game, form_list_work(c.game, *list))) return number(0);
  const std::vector<FormId> members = form_list_members(c.game, *list);
  // The reference is tested before its base, so a list holding both answers 1, not 2.
  if (std::ranges::find(members, ref) != members.end()) return number(1);
  const std::optional<FormId> base = resolve_form_id(c.game, ref);
  return number(base && std::ranges::find(members, *base) != members.end() ? 2 : 0);
}

CommandResult is_parent_activate_only(const LutanaCall& c) {
  // Without a usable form argument the calling reference is tested. A reference that has no placed
  // record, or a game without world data, answers 0.
  const std::optional<FormId> ref = c.form_or_caller(0);
  const snap::PlacedRef* placed =
      ref && c.game.sim.world_data != nullptr ? c.game.sim.world_data->placed_ref(*ref) : nullptr;
  return number(placed != nullptr && placed->extras->parent_activate_only ? 1 : 0);
}

// ---- notes, terminals, lock-outs and keys ------------------------------------

constexpr std::uint32_t DOOR_LOCKED_OUT_FLAG = 0x100;

// Looks the id up as given, so callers that may hold a placed reference pass it through resolved
// first.
const snap::TerminalData* terminal_of(const Game& game, std::optional<FormId> terminal) {
  return terminal ? terminal_record(game, *terminal) : nullptr;
}

// Carries an empty id through, which lets handlers chain argument, base form and record and test
// once at the end.
std::optional<FormId> resolved(const Game& game, std::optional<FormId> id) {
  return id ? resolve_form_id(game, *id) : std::nullopt;
}

bool terminal_note_known(Game& game, FormId terminal) { return player_has_password_note(game, terminal); }

CommandResult add_note_quietly(const LutanaCall& c) {
  // A bad argument adds nothing, and the script gets 0 in both cases.
  if (const std::optional<FormId> note = c.form(0)) add_note(c.game, *note);
  return number(0);
}

CommandResult terminal_lock(const LutanaCall& c) {
  const snap::TerminalData* record = terminal_of(c.game, resolved(c.game, c.form_or_caller(0)));
  if (record == nullptr) return number(0);
  // A terminal that starts unlocked answers -1, which keeps it apart from the 0 given when the
  // form is no terminal.
  return number(terminal_starts_unlocked(*record) ? -1 : terminal_lock_level(*record));
}

CommandResult get_password_note(const LutanaCall& c) {
  const std::optional<FormId> terminal = resolved(c.game, c.form_or_caller(0));
  // The record test also proves that the optional holds a value, which the dereference on the next
  // line relies on.
  if (terminal_of(c.game, terminal) == nullptr) return reference(0);
  return reference(terminal_password_note(c.game, *terminal).value_or(0));
}

CommandResult set_password_note(const LutanaCall& c) {
  // The note is argument 0 and the terminal argument 1, so a call with just a note acts on the
  // calling reference. A note that is no valid form is passed on as empty rather than rejected.
  const std::optional<FormId> terminal = resolved(c.game, c.form_or_caller(1));
  if (terminal) set_terminal_password_note(c.game, *terminal, c.form(0));
  return number(0);
}

// Answers 0 for no lock-out, 1 for a plain one, 2 for a permanent one and 3 for a door whose form
// flags carry the locked-out bit. The first three mirror the levels set_locked_out takes; the 3
// comes from the form flags, which that command does not write.
CommandResult locked_out(const LutanaCall& c) {
  const std::optional<FormId> target = c.form_or_caller(0);
  if (!target) return number(0);
  Game& game = c.game;
  bool set = false;
  bool permanent = false;
  if (is_terminal_ref(game, *target)) {
    auto it = game.terminal_lockouts.find(*target);
    // An entry with the value 0 counts as no lock-out, so finding the key is not enough.
    set = it != game.terminal_lockouts.end() && it->second != 0;
    permanent = game.terminal_permanent_lockouts.contains(*target);
  } else {
    // Lock-outs outside terminals are kept under the id lock_holder returns, not under the
    // reference asked about. set_locked_out uses the same key, and the two must stay in step or a
    // written lock-out would not be found again.
    const FormId owner = sim::lock_holder(game.sim, *target);
    set = game.ref_lockouts.contains(owner);
    permanent = game.ref_permanent_lockouts.contains(owner);
  }
  // Permanent wins over plain, and either hides the door flag: a flagged door with a plain
  // lock-out answers 1, not 3.
  if (set || permanent) return number(permanent ? 2 : 1);
  const std::optional<FormId> base = resolve_form_id(game, *target);
  // The record type comes from the base form, but the flags are read for the reference itself.
  const bool flagged_door = base && has_record_type(game.data, *base, "DOOR") &&
                            (form_flags(game, *target) & DOOR_LOCKED_OUT_FLAG) != 0;
  return number(flagged_door ? 3 : 0);
}

// Takes the level as argument 0 and the target as argument 1, or the calling reference. Terminals
// and other references keep separate stores, yet both follow one rule: 0 clears both marks, 1 sets
// the plain mark and drops the permanent one, 2 sets both.
CommandResult set_locked_out(const LutanaCall& c) {
  const auto* n = c.num(0);
  const std::optional<FormId> target = c.form_or_caller(1);
  if (n == nullptr || !target) return number(0);
  // The fraction is cut before the range test, so 2.9 acts as level 2 and -0.5 as level 0, while 3
  // and -1 change nothing.
  const auto level = saturate_cast<std::int64_t>(n->value);
  if (level < 0 || level > 2) return number(0);
  Game& game = c.game;
  if (is_terminal_ref(game, *target)) {
    if (level == 0) {
      // Only a non-zero entry is erased; one already at 0 stays, and locked_out reads it as no
      // lock-out.
      if (auto it = game.terminal_lockouts.find(*target); it != game.terminal_lockouts.end() && it->second != 0)
        game.terminal_lockouts.erase(it);
      game.terminal_permanent_lockouts.erase(*target);
    } else {
      // The plain mark is written for level 2 as well, so going from 2 to 1 only has to drop the
      // permanent mark.
      game.terminal_lockouts[*target] = 1;
      if (level == 2) game.terminal_permanent_lockouts.insert(*target);
      else game.terminal_permanent_lockouts.erase(*target);
    }
    return number(0);
  }
  const FormId owner = sim::lock_holder(game.sim, *target);
  if (level == 0) {
    game.ref_lockouts.erase(owner);
    game.ref_permanent_lockouts.erase(owner);
  } else {
    game.ref_lockouts.insert(owner);
    if (level == 2) game.ref_permanent_lockouts.insert(owner);
    else game.ref_permanent_lockouts.erase(owner);
  }
  return number(0);
}

// Works on the calling reference alone and ignores the arguments. For a terminal, knowing the
// password note counts as having the key.
CommandResult player_has_key(const LutanaCall& c) {
  if (!c.caller) return number(0);
  Game& game = c.game;
  const FormId ref = *c.caller;
  // Only a reference that is live or placed in the world data may take the terminal path; any
  // other id goes on to the lock lookup.
  const bool known = game.sim.is_live(ref) ||
                     (game.sim.world_data != nullptr && game.sim.world_data->placed_ref(ref) != nullptr);
  if (known && is_terminal_ref(game, ref)) {
    const std::optional<FormId> terminal = resolve_form_id(game, ref);
    return number(terminal && terminal_note_known(game, *terminal) ? 1 : 0);
  }
  // The lock is read from the lock holder, as for lock-outs. No lock, or a lock without a key,
  // answers 0.
  const std::optional<sim::RefLock> lock = sim::ref_lock(game.sim, sim::lock_holder(game.sim, ref));
  return number(lock && lock->key && player_has_item(game.sim, *lock->key) ? 1 : 0);
}

// ---- the table --------------------------------------------------------------

// A family's command reads its arguments and calling reference as one
// LutanaCall; the list holds it behind the dispatcher's signature.
template <CommandResult (*F)(const LutanaCall&)>
CommandResult listed(Game& game, const DispatchCall& call) { return F(LutanaCall{game, call.args, call.receiver}); }

// Until a script stores a time, the answer is DEFAULT_MESSAGE_SECONDS, 2. After a call that sets 5
// it is 5, and a later call with NaN leaves it at 5.
CommandResult message_time(const LutanaCall& c) {
  return number(c.game.default_message_time.value_or(DEFAULT_MESSAGE_SECONDS));
}
CommandResult time_stamp(const LutanaCall&) {
  // The clock is cut to whole seconds because time_stamp_text takes sys_seconds.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return CommandResult{ScriptValue::str(time_stamp_text(now, host_time_zone()))};
}
CommandResult pc_can_use_power_armor(const LutanaCall& c) { return number(c.game.player.power_armor ? 1 : 0); }

// The one source for dispatch, the published list and the packed names, so a new command needs
// just a row here. Several names may share a handler, as setdefaultmessagetime and setdmt do.
constexpr ModuleCommand COMMANDS[] = {
    {"setdefaultmessagetime", listed<set_message_time>},
    {"setdmt", listed<set_message_time>},
    {"getmessagedisplaytime", listed<message_time>},
    {"getmdt", listed<message_time>},
    {"gettimestamp", listed<time_stamp>},
    {"getpccanusepowerarmor", listed<pc_can_use_power_armor>},
    {"istrait", listed<is_trait>},
    {"getnthperkentryform", listed<nth_perk_entry_form>},
    {"actorhaseffect", listed<actor_has_effect>},
    {"getchancenoneglobal", listed<chance_none_global>},
    {"crosshairrefinlist", listed<crosshair_ref_in_list>},
    {"isparentactivateonly", listed<is_parent_activate_only>},
    {"addnotens", listed<add_note_quietly>},
    {"getterminallock", listed<terminal_lock>},
    {"getpasswordnote", listed<get_password_note>},
    {"setpasswordnote", listed<set_password_note>},
    {"getlockedout", listed<locked_out>},
    {"setlockedout", listed<set_locked_out>},
    {"playerhaskey", listed<player_has_key>},
    {"getformrecipes", listed<lutana::form_recipes>},
    {"getformrecipeoutputs", listed<lutana::form_recipe_outputs>},
    {"addrecipeinputform", listed<lutana::add_recipe_input>},
    {"addrecipeoutputform", listed<lutana::add_recipe_output>},
    {"removerecipeinputform", listed<lutana::remove_recipe_input>},
    {"removerecipeoutputform", listed<lutana::remove_recipe_output>},
    {"replacerecipeinputform", listed<lutana::replace_recipe_input>},
    {"replacerecipeoutputform", listed<lutana::replace_recipe_output>},
    {"getrecipeinputcount", listed<lutana::recipe_input_count>},
    {"getrecipeoutputcount", listed<lutana::recipe_output_count>},
    {"setrecipeinputcount", listed<lutana::set_recipe_input_count>},
    {"setrecipeoutputcount", listed<lutana::set_recipe_output_count>},
    {"getreciperequiredskill", listed<lutana::recipe_required_skill>},
    {"setreciperequiredskill", listed<lutana::set_recipe_required_skill>},
    {"getreciperequiredskilllevel", listed<lutana::recipe_required_skill_level>},
    {"setreciperequiredskilllevel", listed<lutana::set_recipe_required_skill_level>},
    {"getcasinoshufflepercent", listed<lutana::casino_shuffle_percent>},
    {"getcasinobjpayout", listed<lutana::casino_bj_payout>},
    {"getcasinonumdecks", listed<lutana::casino_num_decks>},
    {"getcasinomaxwinnings", listed<lutana::casino_max_winnings>},
    {"getcasinobj17stand", listed<lutana::casino_bj17_stand>},
    {"getcasinoreelstops", listed<lutana::casino_reel_stops>},
    {"setcasinoshufflepercent", listed<lutana::set_casino_shuffle_percent>},
    {"setcasinobjpayout", listed<lutana::set_casino_bj_payout>},
    {"setcasinonumdecks", listed<lutana::set_casino_num_decks>},
    {"setcasinomaxwinnings", listed<lutana::set_casino_max_winnings>},
    {"setcasinobj17stand", listed<lutana::set_casino_bj17_stand>},
    {"setcasinoreelstops", listed<lutana::set_casino_reel_stops>},
    {"getchallengetype", listed<lutana::challenge_type>},
    {"getchallengeform1", listed<lutana::challenge_form1>},
    {"getchallengeform2", listed<lutana::challenge_form2>},
    {"getchallengeflags", listed<lutana::challenge_flags>},
    {"getchallengevalue1", listed<lutana::challenge_value1>},
    {"getchallengevalue2", listed<lutana::challenge_value2>},
    {"getchallengevalue3", listed<lutana::challenge_value3>},
    {"getchallengeinterval", listed<lutana::challenge_interval>},
    {"getchallengethreshold", listed<lutana::challenge_threshold>},
    {"setchallengeform1", listed<lutana::set_challenge_form1>},
    {"setchallengeform2", listed<lutana::set_challenge_form2>},
    {"setchallengeflags", listed<lutana::set_challenge_flags>},
    {"setchallengevalue1", listed<lutana::set_challenge_value1>},
    {"setchallengevalue2", listed<lutana::set_challenge_value2>},
    {"setchallengevalue3", listed<lutana::set_challenge_value3>},
    {"setchallengeinterval", listed<lutana::set_challenge_interval>},
    {"setchallengethreshold", listed<lutana::set_challenge_threshold>},
    {"getzone", listed<lutana::zone>},
    {"getzoneflag", listed<lutana::zone_flag>},
    {"setzoneflag", listed<lutana::set_zone_flag>},
    {"getcellcoords", listed<lutana::cell_coords>},
    {"getcellwaterform", listed<lutana::cell_water_form>},
    {"getcellwaterheight", listed<lutana::cell_water_height>},
    {"setcellwaterheight", listed<lutana::set_cell_water_height>},
    {"getwaterformeffect", listed<lutana::water_form_effect>},
    {"getworldparentworld", listed<lutana::world_parent_world>},
    {"getworldspaceparentworldspace", listed<lutana::world_parent_world>},
    {"getformflag", listed<lutana::form_flag>},
    {"setformflag", listed<lutana::set_form_flag>},
    {"getserviceflag", listed<lutana::service_flag>},
    {"setserviceflag", listed<lutana::set_service_flag>},
    {"lnisplayable", listed<lutana::is_playable>},
    {"lnsetisplayable", listed<lutana::set_is_playable>},
    {"lngetaggroradius", listed<lutana::aggro_radius>},
    {"lnsetaggroradius", listed<lutana::set_aggro_radius>},
    {"getcombatstyle", listed<lutana::combat_style>},
    {"getradius", listed<lutana::radius>},
    {"setradius", listed<lutana::set_radius>},
    {"getloadscreentype", listed<lutana::load_screen_type>},
    {"setloadscreentype", listed<lutana::set_load_screen_type>},
    {"getactivatorradiostation", listed<lutana::activator_radio_station>},
    {"setactivatorradiostation", listed<lutana::set_activator_radio_station>},
    {"setactivatorsoundlooping", listed<lutana::set_activator_sound_looping>},
    {"setactivatorsoundactivate", listed<lutana::set_activator_sound_activate>},
    {"setweaponkillimpulse", listed<lutana::set_weapon_kill_impulse>},
    {"setweaponimpulsedistance", listed<lutana::set_weapon_impulse_distance>},
    {"setweaponcritflags", listed<lutana::set_weapon_crit_flags>},
    {"setweaponvatseffect", listed<lutana::set_weapon_vats_effect>},
};

// Packed at compile time from COMMANDS; the size is worked out first because it is a template
// argument.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

std::optional<FormId> LutanaCall::form(std::size_t i) const { return arg_form_id(args, i); }
// The caller steps in not only when the argument is absent but also when it is present and no
// valid form, so an explicit 0 acts on the calling reference.
std::optional<FormId> LutanaCall::form_or_caller(std::size_t i) const {
  if (std::optional<FormId> f = form(i)) return f;
  return caller;
}
// The index is tested first because a span does not check it. Null therefore means either too few
// arguments or an argument of another kind, and the readers below build on that.
const ScriptValue::Num* LutanaCall::num(std::size_t i) const { return i < args.size() ? args[i].as_num() : nullptr; }
// Values beyond 64 bits stop at the nearest limit, so infinity still gives a number here, unlike
// in the bounded readers. For example, -3.9 gives -3.
std::optional<std::int64_t> LutanaCall::whole(std::size_t i) const {
  const auto* n = num(i);
  return n != nullptr ? std::optional<std::int64_t>(saturate_cast<std::int64_t>(n->value)) : std::nullopt;
}
// NaN and infinity are refused, while large finite numbers are capped: 3000000000 gives
// 2147483647.
std::optional<std::int32_t> LutanaCall::bounded_i32(std::size_t i) const {
  const auto* n = num(i);
  if (n == nullptr || !std::isfinite(n->value)) return std::nullopt;
  return saturate_cast<std::int32_t>(n->value);
}
// The clamp keeps a later narrowing to float within range: 1e300 becomes about 3.4e38. Values
// inside the range keep their double precision.
std::optional<double> LutanaCall::bounded_real(std::size_t i) const {
  const auto* n = num(i);
  if (n == nullptr || !std::isfinite(n->value)) return std::nullopt;
  constexpr double FLOAT_MAX = std::numeric_limits<float>::max();
  return std::clamp(n->value, -FLOAT_MAX, FLOAT_MAX);
}
// A missing argument or one of another kind reads as off, and so does negative zero, which
// compares equal to 0.
bool LutanaCall::switch_on(std::size_t i) const {
  const auto* n = num(i);
  return n != nullptr && n->value != 0;
}

CommandResult lutana_number(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult lutana_reference(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

std::string time_stamp_text(std::chrono::sys_seconds now, const TimeZone& zone) {
  const auto local = zone.to_local(now);
  // Flooring to the day, rather than cutting toward zero, keeps the time of day non-negative even
  // for dates before 1970. A local time of 09:05:07 gives 09-05-07.
  const auto day = std::chrono::floor<std::chrono::days>(local);
  const std::chrono::hh_mm_ss clock{local - day};
  // The text takes eight characters and a terminator, so 16 bytes leave room to spare.
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
  return text;
}

// constinit makes the compiler reject any start-up initialisation, so other static objects can
// read the names whatever order they are built in.
constinit const CommandNames NVSE_LUTANA_NAMES = PACKED.names();

// The span views a static array, so it stays valid for the whole run.
std::span<const ModuleCommand> nvse_lutana_command_list() { return COMMANDS; }

CommandResult nvse_lutana_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
