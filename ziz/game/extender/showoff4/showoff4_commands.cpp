/*
 * Implements a set of script commands: matrix and quaternion work on arrays, enabling and
 * disabling references, temporary ownership, and various switches and lookups kept in the game
 * state. A call enters at the bottom of the file, where a table maps its name to a small wrapper;
 * the wrapper takes the receiver and arguments out of the call and hands them to a helper higher
 * up. Missing or unsuitable arguments mostly lead to a plain answer such as 0 or an empty text,
 * while errors from the enable rules become failed results.
 */
#include "ziz/game/extender/showoff4/showoff4_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/actors/enable_state.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/showoff4/gun_spread.hpp"
#include "ziz/game/extender/showoff4/matrices.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::failed;

using script::CommandResult;
using script::ScriptValue;

// The matrix and quaternion commands, which read their arrays one way.
enum class Cmd : std::uint8_t { IsMatrix, Transpose, Dump, ScalarOp, MatrixOp, QuatToMatrix, MatrixToQuat };

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }
using answers::number;

// Null when the call has fewer arguments; the pointer otherwise borrows from the call.
const ScriptValue* arg(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() ? &args[i] : nullptr;
}
// Null for a missing argument and for one that is no number, so a caller can tell "not given" from
// a given 0 and choose its own default.
const double* arg_num(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue* v = arg(args, i);
  const ScriptValue::Num* n = v ? v->as_num() : nullptr;
  return n ? &n->value : nullptr;
}
// The operator argument, trimmed of white space; empty when it is no text.
std::string_view arg_operator(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue* v = arg(args, i);
  const ScriptValue::Str* s = v ? v->as_str() : nullptr;
  return s ? trim_white_space(s->text) : std::string_view{};
}

// ---- matrices ----

CommandResult matrix_command(Game& game, Cmd cmd, std::span<const ScriptValue> args) {
  // Reading a matrix walks its elements, and an answer made from one builds
  // (or prints) as many again: the run pays for both, and a call past what
  // it has left makes nothing and answers 0.
  std::uint64_t read = 0;
  // The count in read rises even when parsing fails, and is charged below all the same.
  const std::optional<Matrix> a = args.empty() ? std::nullopt : parse_matrix(game, args[0], read);
  // Captures read by reference, so elements walked by a later parse, such as the second matrix of
  // MatrixOp, are in the charge too.
  const auto paid = [&](std::uint64_t made) { return charge_work(game, read + made); };
  switch (cmd) {
    case Cmd::IsMatrix:
      if (!paid(0)) return number(0);
      return number(a ? 1 : 0);
    case Cmd::Transpose:
      // The charge stands first in the condition so that a failed parse is still paid for; with
      // the test of a in front, the walk would be free.
      if (!paid(a ? matrix_elements(*a) : 0) || !a) return number(0);
      return value(matrix_to_array(game, transpose_matrix(*a)));
    case Cmd::Dump: {
      if (!paid(a ? matrix_elements(*a) : 0)) return number(0);
      // An argument that is no array is reported under id 0, as "Array 0 is not a matrix".
      const ScriptValue::Array* id = args.empty() ? nullptr : args[0].as_array();
      for (std::string& line : matrix_dump_lines(id ? id->id : 0, a)) game.console_output.push_back(std::move(line));
      return number(0);
    }
    case Cmd::ScalarOp: {
      // Twice the elements: once to walk A and once to build the result.
      if (!paid(a ? 2 * matrix_elements(*a) : 0) || !a) return number(0);
      const double* s = arg_num(args, 2);
      // A missing or non-number scalar counts as 0, and an operator that is no text becomes empty,
      // which matches no operation and answers 0.
      const std::optional<Matrix> r = matrix_scalar_op(*a, arg_operator(args, 1), s ? *s : 0);
      return r ? value(matrix_to_array(game, *r)) : number(0);
    }
    case Cmd::MatrixOp: {
      // Must come before the charge, because it adds its own walk to read.
      const std::optional<Matrix> b = args.size() >= 3 ? parse_matrix(game, args[2], read) : std::nullopt;
      if (!a || !b) {
        (void)paid(0);
        // With either matrix missing there is nothing to compute, but the elements walked so far
        // have been charged.
        return number(0);
      }
      const std::string_view op = arg_operator(args, 1);
      // A product walks rows x columns x the inner length and builds rows x
      // columns; the other operators walk and build the elements of A.
      std::uint64_t work = 2 * matrix_elements(*a);
      // For 2 by 3 times 3 by 4 the product walks 2 * 4 * 3 = 24 and builds 8, so work is 32.
      // Reading nested lists of these shapes added 7 and 13 before, making a charge of 52.
      if (op == "*") {
        const std::optional<std::uint64_t> product = matrix_product_work(*a, *b);
        // Without a product nothing will be built, so just the reading is charged;
        // matrix_matrix_op then refuses the pair and the answer is 0.
        work = product ? *product + a->rows.size() * b->rows.front().size() : 0;
      }
      if (!paid(work)) return number(0);
      const std::optional<Matrix> r = matrix_matrix_op(*a, *b, op);
      return r ? value(matrix_to_array(game, *r)) : number(0);
    }
    case Cmd::QuatToMatrix: {
      // Takes four numbers either as a flat list or as a single inner list, since both parse to
      // one row.
      if (!paid(0) || !a || a->rows.size() != 1 || a->rows[0].size() != 4) return number(0);
      const auto& q = a->rows[0];
      const std::optional<std::array<double, 9>> m = quaternion_to_matrix({q[0], q[1], q[2], q[3]});
      if (!m) return number(0);
      Matrix out;
      // Row r is the slice from 3r up to 3r + 3 of the nine values. The from_flat mark stays
      // false, so the script gets a list of three lists.
      for (std::size_t r = 0; r < 3; ++r) out.rows.emplace_back(m->begin() + 3 * r, m->begin() + 3 * r + 3);
      return value(matrix_to_array(game, out));
    }
    case Cmd::MatrixToQuat: {
      // Looking at the first row is enough, because parsing lets through only rows of equal
      // length.
      if (!paid(0) || !a || a->rows.size() != 3 || a->rows[0].size() != 3) return number(0);
      std::array<double, 9> m{};
      for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) m[r * 3 + c] = a->rows[r][c];
      const std::array<double, 4> q = matrix_to_quaternion(m);
      // Marked as flat so that the script gets a plain list of four numbers.
      return value(matrix_to_array(game, Matrix{{{q[0], q[1], q[2], q[3]}}, true}));
    }
    default: return number(0);
  }
}

// ---- enabled state ----

struct EnabledState {
  // Whether the reference counts as enabled in the world, where the enable parent can have a say.
  bool effective = false;
  // The reference's own flag. Comparing both before and after a change shows which of them moved.
  bool own = false;
};

// Takes both flags at one moment; an error in either lookup is passed on with its message.
Result<EnabledState> read_enabled(Game& game, FormId reference) {
  auto effective = sim::ref_enabled(game.sim, reference);
  if (!effective) return fail_text(effective.error().message());
  auto state = sim::ref_mut(game.sim, reference);
  if (!state) return fail_text(state.error().message());
  return EnabledState{*effective, (*state)->enabled};
}

// The enable and disable rules raise their own events when the reference's
// own flag changes; a change that only the enable parent made is raised here.
Result<void> raise_parent_change_events(Game& game, FormId reference, const EnabledState& before) {
  const EnabledState after = ZIZ_TRY(read_enabled(game, reference));
  // Stops when nothing visible changed, or when the own flag changed and its events were thus
  // already raised. If the own flag stays on while a new parent turns the effective state from on
  // to off, the code goes on and raises the disable events.
  if (after.effective == before.effective || after.own != before.own) return {};
  if (after.effective) {
    record_event(game, event::ReferenceEnabled{reference, 0});
    run_event_handler(game, "OnEnable", {ScriptValue::ref(reference), ScriptValue::num(0)}, std::nullopt);
  } else {
    record_event(game, event::ReferenceDisabled{reference, 0});
    run_event_handler(game, "OnDisable", {ScriptValue::ref(reference), ScriptValue::num(0)}, std::nullopt);
  }
  return {};
}

// Shared by the enable and disable commands. The first argument says whether to fade; without a
// number, enabling fades and disabling does not.
Result<void> enable_alt(Game& game, FormId reference, bool enable, std::span<const ScriptValue> args) {
  const double* n = arg_num(args, 0);
  const bool fade = n ? *n != 0 : enable;
  // Must be read before the state is marked explicit, since the marking alone can change the
  // effective state and that change would then go unnoticed.
  const EnabledState before = ZIZ_TRY(read_enabled(game, reference));
  // From here the reference's own flag is final: it no longer follows its
  // enable parent, so enabling a child of a disabled parent shows it.
  sim::mark_state_explicit(game.sim, reference);
  if (enable) ZIZ_TRY(enable_reference(game, reference, fade));
  else ZIZ_TRY(disable_reference(game, reference, fade));
  // Catches the case where the own flag already had the wanted value and just the parent's hold
  // was removed.
  return raise_parent_change_events(game, reference, before);
}

// Accepts the parent as a reference or as a numeric form id. No argument, a null reference or a
// value of another type leaves parent empty, which removes the link.
Result<void> enable_parent(Game& game, FormId reference, std::span<const ScriptValue> args) {
  std::optional<FormId> parent;
  if (const ScriptValue* v = arg(args, 0)) {
    if (const ScriptValue::Ref* r = v->as_ref(); r && r->id != 0) parent = r->id;
    else if (v->is_num()) parent = value_form_id(v);
  }
  const EnabledState before = ZIZ_TRY(read_enabled(game, reference));
  // A reference named as its own parent is treated as no parent, so it cannot depend on itself.
  sim::set_enable_parent(game.sim, reference, parent && *parent != reference ? parent : std::nullopt);
  return raise_parent_change_events(game, reference, before);
}

CommandResult result_of(const Result<void>& r) { return r ? number(0) : failed(r.error().message); }

// ---- the rest ----

CommandResult reset_interior(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> cell = arg_form_id(args, 0);
  if (!cell || record_type(game.data, *cell) != "CELL") return number(0);
  // A cell that belongs to a worldspace is an exterior, and this command takes interiors alone.
  if (game.sim.world_data->cell_worldspaces.contains(*cell)) return number(0);
  game.cells_to_reset.insert(*cell);
  return number(1);
}

// The topic, or the info, of the first line the receiver is speaking.
CommandResult speech_topic(const Game& game, std::optional<FormId> receiver, bool info) {
  if (receiver)
    for (const SpeechLine& line : game.speech)
      if (line.speaker == *receiver) return value(ScriptValue::ref(info ? line.info : line.topic));
  // Without a receiver, or when it has no line in the list, the answer is the null reference and
  // not an error.
  return value(ScriptValue::ref(0));
}

// The owner a temporary change gives: the player's base for none or the
// player, an actor base for a reference to an actor, else the form given.
FormId temporary_owner(const Game& game, std::optional<FormId> given) {
  // The player's reference is handled before the lookup, so it gives the fixed player base
  // directly.
  if (!given || *given == PLAYER_REF) return PLAYER_BASE;
  const std::optional<FormId> base = resolve_form_id(game, *given);
  if (base && is_actor_base_form(*base, game.data).is) return *base;
  // Forms that do not lead to an actor base, a faction for example, become the owner unchanged.
  return *given;
}

// Keeps "had no owner" apart from a real owner, so the absence itself can be recorded.
PriorOwnership ownership_of(std::optional<FormId> owner) {
  return owner ? PriorOwnership{1, *owner} : PriorOwnership{};
}

// Only the first temporary change records what the saved game keeps.
CommandResult ownership_temp(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const FormId owner = temporary_owner(game, arg_form_id(args, 0));
  // A cell in the second argument takes precedence: the receiver is then left alone, even when
  // there is one.
  if (const std::optional<FormId> cell = arg_form_id(args, 1)) {
    auto it = game.forms.cell_owners.find(*cell);
    // The old owner has to be recorded before it is overwritten below, and try_emplace leaves an
    // existing record as it is. If the owner goes from A to B and then to C by temporary changes,
    // the record still says A.
    game.prior_ownership.try_emplace(
        *cell, ownership_of(it != game.forms.cell_owners.end() ? std::optional(it->second) : std::nullopt));
    game.forms.cell_owners.insert_or_assign(*cell, owner);
    game.owner_overrides.erase(*cell);
    return number(1);
  }
  if (!receiver) return number(0);
  auto state = sim::ref_mut(game.sim, *receiver);
  if (!state) return number(0);
  // The owner to remember is the one stored on the reference, unless an override exists; the
  // override then takes its place and is removed, so that the new owner is not hidden behind it.
  std::optional<FormId> before = (*state)->extra.owner;
  if (auto it = game.owner_overrides.find(*receiver); it != game.owner_overrides.end()) {
    before = it->second;
    game.owner_overrides.erase(it);
  }
  // Recorded ahead of the assignment, under the same first-record-wins rule as for cells.
  game.prior_ownership.try_emplace(*receiver, ownership_of(before));
  (*state)->extra.owner = owner;
  return number(1);
}

CommandResult toggle_quest_messages(Game& game, std::span<const ScriptValue> args) {
  const double* n = arg_num(args, 0);
  // Without a number, or with -1, this is a question: 1 means messages are shown. With another
  // number the answer instead tells whether the call changed the setting.
  if (!n || *n == -1) return number(game.quest_messages_off ? 0 : 1);
  // Note the inversion: the argument says whether messages are on, the stored flag whether they
  // are off. With messages on, a call with 0 answers 1, and the same call again answers 0.
  const bool off = *n == 0;
  const bool changed = off != game.quest_messages_off;
  game.quest_messages_off = off;
  return number(changed ? 1 : 0);
}

// Answers the state from before the call, so a script can restore it later. Without a number
// nothing is changed and the call is a plain read.
CommandResult freeze_ammo_regen(Game& game, std::span<const ScriptValue> args) {
  const bool before = game.ammo_regen_frozen;
  if (const double* n = arg_num(args, 0)) game.ammo_regen_frozen = *n != 0;
  return number(before ? 1 : 0);
}

CommandResult hotkey_icon_path(const Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!item) return value(ScriptValue::str(""));
  // A path set by a script wins over the item's own icon, whatever the second argument says.
  if (auto it = game.hotkey_icon_paths.find(*item); it != game.hotkey_icon_paths.end())
    return value(ScriptValue::str(it->second));
  // A non-zero second argument asks for script-set paths alone, so the item's record is not
  // consulted.
  if (const double* n = arg_num(args, 1); n && *n != 0) return value(ScriptValue::str(""));
  const std::optional<ScriptValue> icon = get_form_field(game, *item, "ICON", "");
  const ScriptValue::Str* text = icon ? icon->as_str() : nullptr;
  // A missing icon field, or one that holds no text, gives an empty text.
  return value(ScriptValue::str(text ? text->text : std::string{}));
}

CommandResult set_hotkey_icon_path(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!item) return number(0);
  const ScriptValue* v = arg(args, 1);
  const ScriptValue::Str* text = v ? v->as_str() : nullptr;
  // An empty or missing text removes the entry instead of storing it, so that hotkey_icon_path
  // falls back to the item's own icon again.
  if (text && !text->text.empty()) game.hotkey_icon_paths.insert_or_assign(*item, text->text);
  else game.hotkey_icon_paths.erase(*item);
  return number(0);
}

// Mode 2 drops the timers whose names start with "_"; mode 1 the plain
// timers (no "*" or "_" in front) that the calling script started.
CommandResult clear_saved_data(Game& game, std::span<const ScriptValue> args) {
  // The mode is the second argument; the first is not read. Without a valid mode nothing is
  // dropped.
  const double* n = arg_num(args, 1);
  const std::int64_t mode = n ? saturate_cast<std::int64_t>(*n) : 0;
  if (mode != 1 && mode != 2) return number(0);
  // A copy, because the predicate looks up owners while the last erase_if below is removing
  // entries from the real map. It also makes the three passes select by the same owners.
  const std::map<AuxTimerKey, std::string> owners = game.aux_timer_owners;
  const std::string caller = ascii_lowercase(game.calling_source.name.value_or(""));
  // Mode 2 goes by the name alone, whichever script started the timer. In mode 1 a timer "a" goes
  // if the caller owns it, while "*a" and "_a" stay; a timer without a recorded owner stays too.
  const auto selected = [&](const AuxTimerKey& key) {
    if (mode == 2) return !key.name.empty() && key.name.front() == '_';
    if (!key.name.empty() && (key.name.front() == '*' || key.name.front() == '_')) return false;
    auto it = owners.find(key);
    return it != owners.end() && it->second == caller;
  };
  // Timers, their settings and their owners share one key, so the same selection runs over the
  // three containers and leaves no settings or owner behind for a dropped timer.
  std::erase_if(game.aux_timers, [&](const auto& entry) { return selected(entry.first); });
  std::erase_if(game.aux_timer_settings, [&](const auto& entry) { return selected(entry.first); });
  std::erase_if(game.aux_timer_owners, [&](const auto& entry) { return selected(entry.first); });
  return number(0);
}

// A handler is registered once, at the end of the list; the set flag 0 drops it.
CommandResult corner_handler(Game& game, std::span<const ScriptValue> args) {
  if (args.size() < 2) return number(0);
  CornerMessageHandler handler{args[1]};
  // Any equal handler is removed first, for adding as well as for dropping. Registering again
  // therefore moves a handler to the end and does not make it run twice.
  game.corner_message_handlers.erase_twins(handler, [&](const CornerMessageHandler& h) { return h == handler; });
  const double* set = arg_num(args, 0);
  // A flag that is missing or no number counts as set. The handler may be moved from here because
  // the comparison above is finished with it.
  if (!set || *set != 0) add_handler(game, game.corner_message_handlers, std::move(handler), "corner-message handlers");
  return number(0);
}

// Answers 0 for the player and for an enabled actor in a loaded cell, and -1 for everything else,
// including a call without a receiver.
double fade_state(const Game& game, std::optional<FormId> receiver) {
  if (!receiver) return -1;
  if (*receiver == PLAYER_REF) return 0;
  const std::optional<FormId> base = resolve_form_id(game, *receiver);
  if (!base) return -1;
  // A cloned base is traced to its source before the template lookup, whose answer has a non-zero
  // base when the form is an actor.
  const FormId source = clone_source(game, *base);
  const TemplateAnswer t = template_source(game, source, *receiver, TemplateAspect::BaseData);
  const bool actor_base = t.base != 0;
  return actor_base && ref_is_enabled(game, *receiver) && in_loaded_cell(game, *receiver) ? 0 : -1;
}

}  // namespace

namespace {

using Call = const DispatchCall&;

// Turns the command value into a template argument, so that every matrix command becomes a plain
// function of the one signature the table stores.
template <Cmd C>
CommandResult matrix(Game& game, Call call) {
  return matrix_command(game, C, call.args);
}

// One body for both directions; the table picks the direction at compile time. Without a receiver
// the call answers 0 and changes nothing.
template <bool Enable>
CommandResult enable_alt_command(Game& game, Call call) {
  if (!call.receiver) return number(0);
  return result_of(enable_alt(game, *call.receiver, Enable, call.args));
}

CommandResult enable_parent_command(Game& game, Call call) {
  if (!call.receiver) return number(0);
  return result_of(enable_parent(game, *call.receiver, call.args));
}

CommandResult reset_interior_command(Game& game, Call call) { return reset_interior(game, call.args); }

CommandResult clear_queue(Game& game, Call) {
  // Just a counter goes up here; no queue is touched by this function. Both queue-clearing names
  // in the table share it.
  ++game.kill_quest_updates;
  return number(0);
}

CommandResult actor_fade_state(Game& game, Call call) { return number(fade_state(game, call.receiver)); }

// Keeps a name callable for scripts that use it, with the constant answer 0.
CommandResult no_op(Game&, Call) { return number(0); }

CommandResult gun_spread(Game& game, Call call) {
  // The receiver is tested first because the spread is worked out for a given actor; without one
  // the answer is 0.
  return number(call.receiver ? actor_gun_spread(game, *call.receiver) : 0);
}

CommandResult say_to_topic(Game& game, Call call) { return speech_topic(game, call.receiver, false); }
CommandResult say_to_topic_info(Game& game, Call call) { return speech_topic(game, call.receiver, true); }

CommandResult ownership_temp_command(Game& game, Call call) {
  return ownership_temp(game, call.receiver, call.args);
}

CommandResult toggle_quest_messages_command(Game& game, Call call) {
  return toggle_quest_messages(game, call.args);
}

CommandResult get_pickpocket(Game& game, Call) { return number(game.pickpocket_equipped_allowed ? 1 : 0); }

CommandResult set_pickpocket(Game& game, Call call) {
  const double* n = arg_num(call.args, 0);
  // A missing or non-number argument turns the permission off, unlike freeze_ammo_regen, where it
  // leaves the setting alone.
  game.pickpocket_equipped_allowed = n && *n != 0;
  return number(0);
}

CommandResult freeze_ammo_regen_command(Game& game, Call call) { return freeze_ammo_regen(game, call.args); }
CommandResult get_hotkey_icon(Game& game, Call call) { return hotkey_icon_path(game, call.args); }
CommandResult set_hotkey_icon(Game& game, Call call) { return set_hotkey_icon_path(game, call.args); }
CommandResult clear_saved_data_command(Game& game, Call call) { return clear_saved_data(game, call.args); }
CommandResult corner_handler_command(Game& game, Call call) { return corner_handler(game, call.args); }

// Each long name with its short one.
constexpr ModuleCommand COMMANDS[] = {
    {"matrix_ismatrix", matrix<Cmd::IsMatrix>},
    {"mat_ismat", matrix<Cmd::IsMatrix>},
    {"matrix_transpose", matrix<Cmd::Transpose>},
    {"mat_t", matrix<Cmd::Transpose>},
    {"matrix_dump", matrix<Cmd::Dump>},
    {"mat_dump", matrix<Cmd::Dump>},
    {"matrix_applyoperationwithscalar", matrix<Cmd::ScalarOp>},
    {"mat_applyopwithscal", matrix<Cmd::ScalarOp>},
    {"matrix_applyoperationwithmatrix", matrix<Cmd::MatrixOp>},
    {"mat_applyopwithmat", matrix<Cmd::MatrixOp>},
    {"quaternion_getmatrix", matrix<Cmd::QuatToMatrix>},
    {"quat_getmat", matrix<Cmd::QuatToMatrix>},
    {"matrix3x3_getquaternion", matrix<Cmd::MatrixToQuat>},
    {"mat_getquat", matrix<Cmd::MatrixToQuat>},
    {"enablealt", enable_alt_command<true>},
    {"disablealt", enable_alt_command<false>},
    {"snigon", enable_alt_command<true>},
    {"snigoff", enable_alt_command<false>},
    {"setenableparent", enable_parent_command},
    {"setparentref", enable_parent_command},
    {"setownershiptemp", ownership_temp_command},
    {"resetinterioralt", reset_interior_command},
    {"iwantthisroomcleanrightnow", reset_interior_command},
    {"sayto_gettopic", say_to_topic},
    {"sayto_gettopicinfo", say_to_topic_info},
    {"togglequestmessages", toggle_quest_messages_command},
    {"clearquestmessagequeue", clear_queue},
    {"clearcinematictextqueue", clear_queue},
    {"getplayercanpickpocketequippeditems", get_pickpocket},
    {"getpccanstealeqitems", get_pickpocket},
    {"setplayercanpickpocketequippeditems", set_pickpocket},
    {"setpccanstealeqitems", set_pickpocket},
    {"freezeammoregen", freeze_ammo_regen_command},
    {"getitemhotkeyiconpath", get_hotkey_icon},
    {"setitemhotkeyiconpath", set_hotkey_icon},
    {"clearshowoffsaveddata", clear_saved_data_command},
    {"setoncornermessageeventhandler", corner_handler_command},
    {"setshowoffoncornermessageeventhandler", corner_handler_command},
    {"getactorfadestate", actor_fade_state},
    {"patchfreezetime", no_op},
    {"isformloading", no_op},
    {"getcalculatedactorspread", gun_spread},
};
// Built at compile time from the table itself, so a command added to COMMANDS gets its packed name
// without a second list to keep in step.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// With constinit the names are ready before any run-time initialisation, so code in other static
// initialisers can read them.
constinit const CommandNames SHOWOFF4_NAMES = PACKED.names();

// The span points at a constant table of static lifetime, so callers may keep it.
std::span<const ModuleCommand> nvse_showoff4_command_list() { return COMMANDS; }

// Finds the command in the same table that supplies the names, so the listing and the dispatch
// cannot disagree.
CommandResult nvse_showoff4_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
