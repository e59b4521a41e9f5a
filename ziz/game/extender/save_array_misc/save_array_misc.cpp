/*
 * Answers script commands by name: `COMMANDS` pairs each name with a handler, `run_listed_command`
 * picks one, and the handler reads its arguments from the call and returns a `CommandResult`. Save
 * records and marked scripts live in `SaveArrayMiscState`, held by the game's modules; of the
 * handlers, only the marking one creates it, the others look it up and cope with its absence.
 * Array handlers first resolve an argument to an entry of `game.arrays` and fall back to a neutral
 * answer, such as 0 or an empty text, when that fails.
 */
#include "ziz/game/extender/save_array_misc/save_array_misc.hpp"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/extender/nvse_other/nvse_other_commands.hpp"
#include "ziz/game/extender/translit.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

SaveArrayMiscState& save_array_misc_state(Game& game) { return game.modules.get<SaveArrayMiscState>(); }

namespace {

using script::ArrayElement;
using script::ArrayKey;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr FormId PLAYER = 0x14;

using answers::number, answers::text;

using readers::number_arg;

// Null means that no state has been made yet; callers treat that like missing records and an empty
// set.
const SaveArrayMiscState* state_if(const Game& game) { return game.modules.find<SaveArrayMiscState>(); }

// An array by its value, or by a number of at least 1 standing for its id.
std::optional<std::uint32_t> array_id_of(const ScriptValue& v) {
  if (const ScriptValue::Array* a = v.as_array()) return a->id;
  // NaN, zero, negatives and fractions below 1 fail the comparison and give no id, so they never
  // reach the cast.
  if (const ScriptValue::Num* x = v.as_num(); x != nullptr && x->value >= 1)
    return saturate_cast<std::uint32_t>(x->value);
  return std::nullopt;
}
// Null covers a missing argument, a value that cannot stand for an array and an id without an
// array, so callers need a single check.
const script::ArrayEntry* array_arg(const Game& game, Args args, std::size_t i) {
  if (i >= args.size()) return nullptr;
  const std::optional<std::uint32_t> id = array_id_of(args[i]);
  return id ? script::array_get(game.arrays, *id) : nullptr;
}

// Runs KillActor on each enabled actor that fights the player. The first failed run ends the loop
// with its message as the answer, and actors later in the list are not reached.
CommandResult kill_all(Game& game, const DispatchCall&) {
  for (const FormId actor : loaded_actors(game)) {
    if (actor == PLAYER || !ref_is_enabled(game, actor)) continue;
    // An actor without an entry passes, as nothing marks it as dead or a teammate.
    if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && (e->dead || e->teammate)) continue;
    if (combat_target_of(game, actor) != PLAYER) continue;
    if (auto r = run_vanilla_command_by_name(game, actor, "KillActor", {}, "KillAll2"); !r)
      return CommandResult{CommandResult::Failed{r.error().message}};
  }
  return number(0);
}

CommandResult get_save_name(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // 1 picks the last loaded save; any other number, or no readable one, picks the last saved game.
  const std::int64_t which = saturate_cast<std::int64_t>(number_arg(args, 0).value_or(0));
  const SaveArrayMiscState* s = state_if(game);
  const std::optional<SaveRecord>* rec =
      s == nullptr ? nullptr : which == 1 ? &s->last_loaded_save : &s->last_saved_save;
  // `rec` is null without module state and points to an empty optional when no such save is
  // recorded; both give an empty text.
  return text(rec != nullptr && *rec ? (*rec)->name : std::string());
}

// The size of the last saved game, or of the last loaded one (`LOADED`).
template <bool LOADED>
CommandResult save_size(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const SaveArrayMiscState* s = state_if(game);
  const std::optional<SaveRecord>* rec =
      s == nullptr ? nullptr : LOADED ? &s->last_loaded_save : &s->last_saved_save;
  // -1 keeps a missing record apart from a save of size 0.
  if (rec == nullptr || !*rec) return number(-1);
  const std::optional<double> unit = number_arg(args, 0);
  // For a size of 2048, a missing unit or 0.5, which casts to 0, gives 2048, while 1 gives 0.
  if (!unit || saturate_cast<std::int64_t>(*unit) == 0) return number(static_cast<double>((*rec)->size));
  return number(0);
}

// The answer is 1 even when the argument names no form and nothing is marked. Marking a script
// twice leaves one entry.
CommandResult mark_script_on_load(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> form = arg_form_id(call.args, 0))
    save_array_misc_state(game).scripts_marked_on_load.insert(*form);
  return number(1);
}

CommandResult is_script_marked(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  const SaveArrayMiscState* s = state_if(game);
  return number(form && s != nullptr && s->scripts_marked_on_load.contains(*form) ? 1 : 0);
}

// The loaded cells near the player, or the map markers placed in them (`MARKERS`).
template <bool MARKERS>
CommandResult near_cells(Game& game, const DispatchCall& call) {
  // A missing or unreadable radius counts as 0.
  const std::vector<FormId> cells = loaded_cells_near_player(game, number_arg(call.args, 0).value_or(0));
  std::vector<ScriptValue> out;
  for (const FormId cell : cells) {
    if (!MARKERS) {
      out.push_back(ScriptValue::ref(cell));
      continue;
    }
    for (const FormId ref : cell_references(game, cell, false))
      if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref);
          placed != nullptr && placed->extras->map_marker)
        out.push_back(ScriptValue::ref(ref));
  }
  return CommandResult{new_array_from_values(game, std::move(out))};
}

// The key at a draw from the game's random words; none for no keys.
std::optional<ArrayKey> random_key(Game& game, Args args) {
  const script::ArrayEntry* a = array_arg(game, args, 0);
  if (a == nullptr || a->entries.empty()) return std::nullopt;
  // The check above keeps the modulo from dividing by zero, and an empty or unknown array uses up
  // no random word. A word of 11 with 4 entries gives 11 % 4 = 3, the last entry.
  const std::uint32_t word = game.rng.next_u32();
  return a->entries[word % a->entries.size()].first;
}

CommandResult floats_from(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // The map starts with 0 under key 0, then takes up to ten source entries, each under its
  // position plus one; the source keys play no part. Values that are not numbers leave a gap: 1,
  // "x", 5 become the keys 0, 1 and 3.
  std::vector<ArrayElement> out{{ArrayKey(0.0), ScriptValue::num(0)}};
  if (const script::ArrayEntry* a = array_arg(game, args, 0))
    for (std::size_t i = 0; i < a->entries.size() && i < 10; ++i)
      if (a->entries[i].second.is_num()) out.emplace_back(ArrayKey(static_cast<double>(i + 1)), a->entries[i].second);
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, ArrayKind::Map, std::move(out)))};
}

// An id is valid when the game data, the live simulation or the placed references know it. The
// player's id passes even if none of them does.
bool valid_ref(const Game& game, FormId id) {
  return id != 0 && (has_any_record_type(game.data, id) || game.sim.live_ref(id) != nullptr ||
                     game.sim.world_data->placed_ref(id) != nullptr || id == PLAYER);
}

// Without a key only the array's direct elements are checked, and nested arrays are not followed.
// With one, the array stored under that key is checked instead; a key that is not there gives 0.
CommandResult has_invalid_refs(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const script::ArrayEntry* a = array_arg(game, args, 0);
  if (a == nullptr) return number(0);
  if (args.size() >= 2) {
    const double key = number_arg(args, 1).value_or(0);
    const script::ArrayEntry* inner = nullptr;
    for (const ArrayElement& e : a->entries)
      if (const double* k = e.first.as_num(); k != nullptr && *k == key) {
        if (const std::optional<std::uint32_t> id = array_id_of(e.second)) inner = script::array_get(game.arrays, *id);
        // The search ends at the first matching key even if its value is no array; `inner` then
        // stays null and the answer is 0.
        break;
      }
    a = inner;
  }
  if (a == nullptr) return number(0);
  for (const ArrayElement& e : a->entries)
    if (const ScriptValue::Ref* r = e.second.as_ref(); r != nullptr && !valid_ref(game, r->id)) return number(1);
  return number(0);
}

CommandResult call_next_frame(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // A plain number is not accepted as the callable, even if it equals a script's id. The answer is
  // 0 whether or not a call is queued.
  if (args.empty() || !args[0].is_ref() || args[0].as_ref()->id == 0) return number(0);
  const double frames = number_arg(args, 1).value_or(1);
  MainLoopCallback callback;
  callback.callable = args[0];
  // NaN is tested first because `std::clamp` would hand it on to the cast. Other counts end up in
  // 1 to 1000: -5 becomes 1 and 5000 becomes 1000.
  const std::uint64_t count = std::isnan(frames) ? 0 : saturate_cast<std::uint64_t>(std::clamp(frames, 1.0, 1000.0));
  callback.trigger.v = DeferredTrigger::AfterFrames{count};
  // The call's own receiver wins; `self_ref` of the calling context is the fallback.
  callback.receiver = call.receiver ? call.receiver : call.context.self_ref;
  const std::optional<double> flag = number_arg(args, 2);
  // Only a third argument that reads as 0, -0.0 included, sets the flag to 1.
  callback.second_flag = args.size() >= 3 && flag && *flag == 0 ? 1 : 0;
  add_handler(game, game.main_loop_callbacks, std::move(callback), "main-loop callbacks");
  return number(0);
}

// An argument writes the flag first, and the answer is the flag as it then stands, so a call
// without arguments is a plain read. The player is never touched.
CommandResult caught_pickpocket(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  const Args args = call.args;
  if (!receiver || *receiver == PLAYER) return number(0);
  if (!args.empty()) {
    // NaN is not equal to 0 and so switches the flag on; a value that is not a number switches it
    // off.
    const bool on = args[0].is_num() && !(args[0].as_num()->value == 0);
    actor_entry_mut(game, *receiver).caught_pickpocket = on;
  }
  const ActorEntry* e = actor_entry(game, *receiver);
  return number(e != nullptr && e->caught_pickpocket ? 1 : 0);
}

CommandResult translit_text(Game&, const DispatchCall& call) {
  const Args args = call.args;
  return text(!args.empty() && args[0].is_str() ? transliterate_text(args[0].as_str()->text) : std::string());
}

CommandResult allocate_player(Game&, const DispatchCall&) { return number(0); }

// An empty array and a text key both give 0, the same answer as a key that is 0.
CommandResult random_key_number(Game& game, const DispatchCall& call) {
  const std::optional<ArrayKey> key = random_key(game, call.args);
  const double* x = key ? key->as_num() : nullptr;
  return number(x != nullptr ? *x : 0);
}

CommandResult random_key_text(Game& game, const DispatchCall& call) {
  const std::optional<ArrayKey> key = random_key(game, call.args);
  if (!key) return text("");
  // Numeric keys are written with six decimals: 3 becomes "3.000000".
  if (const double* x = key->as_num()) return text(fmt::format("{:.6f}", *x));
  return text(*key->as_str());
}

CommandResult objective_teleport_links_alt(Game& game, const DispatchCall&) {
  return CommandResult{objective_teleport_links(game, true)};
}

// Dispatch and the packed names are both taken from this table, so a new command needs its row
// here and nothing else in the lists below.
constexpr ModuleCommand COMMANDS[] = {
    {"killall2", kill_all},
    {"killallalt", kill_all},
    {"getsavename", get_save_name},
    {"getsavedsavesize", save_size<false>},
    {"getloadedsavesize", save_size<true>},
    {"markscriptonload", mark_script_on_load},
    {"isscriptmarkedonload", is_script_marked},
    {"getnearcells", near_cells<false>},
    {"getnearmapmarkers", near_cells<true>},
    {"translittext", translit_text},
    {"allocateplayer", allocate_player},
    {"ar_getrandomkey", random_key_number},
    {"ar_getrandomkeymap", random_key_text},
    {"ar_setfloatsfrom", floats_from},
    {"ar_hasinvalidrefs", has_invalid_refs},
    {"callfunctionnextframe", call_next_frame},
    {"setcaughtpcpickpocketting", caught_pickpocket},
    {"getcurrentquestobjectiveteleportlinksalt", objective_teleport_links_alt},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// `constinit` has the names ready before any dynamic initialiser runs, so static objects elsewhere
// can read them while they are being set up.
constinit const CommandNames SAVE_ARRAY_MISC_NAMES = PACKED.names();

std::span<const ModuleCommand> save_array_misc_command_list() { return COMMANDS; }

CommandResult save_array_misc_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
