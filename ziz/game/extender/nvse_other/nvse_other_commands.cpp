/*
 * Answers a set of script commands looked up by lower-case name: the table entry's wrapper packs
 * game, context, name, receiver and arguments into one other::Call and hands it to a handler.
 * Handlers read arguments through Call's accessors, which give an empty or false result for one
 * that is absent or of another kind, so bad input mostly ends in 0 or a null reference. Where
 * several names share a handler, it tells them apart by call.name. Edits are kept beside the
 * loaded data, in tables of Game and of the extender's module state. Readers of the default forms
 * lay those edits over the loaded list.
 */
#include "ziz/game/extender/nvse_other/nvse_other_commands.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/ai/persistence.hpp"
#include "ziz/game/anim/command_args.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/nvse_other/other_call.hpp"
#include "ziz/game/extender/nvse_refs/nvse_refs_commands.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/ir/value.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace other {

// Empty when the argument names no form. Callers rely on that to tell a form that was given from
// one that was not.
std::optional<FormId> Call::form(std::size_t i) const { return arg_form_id(args, i); }

// An explicit form argument wins over the receiver. With neither, the answer is form 0, so callers
// go on with id 0 instead of stopping.
FormId Call::subject(std::size_t i) const {
  if (const std::optional<FormId> f = form(i)) return *f;
  return receiver.value_or(0);
}

// The fraction is dropped, so 4101.5 reads as 4101, and a number too large for 64 bits becomes the
// nearest limit instead of wrapping. Text is not converted, even when it spells a number.
std::optional<std::int64_t> Call::integer(std::size_t i) const {
  const ScriptValue* a = arg(i);
  if (a == nullptr || !a->is_num()) return std::nullopt;
  return saturate_cast<std::int64_t>(a->as_num()->value);
}

// Anything but zero counts as true, 0.5 included. Text or an absent argument is false, so leaving
// the flag out switches a setting off.
bool Call::flag(std::size_t i) const {
  const ScriptValue* a = arg(i);
  return a != nullptr && a->is_num() && a->as_num()->value != 0;
}

// The pointer leads into the argument itself, not to a copy, so it must not be kept after the
// call's arguments are gone.
const std::string* Call::text(std::size_t i) const {
  const ScriptValue* a = arg(i);
  return a != nullptr && a->is_str() ? &a->as_str()->text : nullptr;
}

// An id that resolves to nothing stays as it is, so a base passed directly and a reference to it
// end up as the same key.
FormId Call::base_of(FormId id) const { return resolve_form_id(game, id).value_or(id); }

namespace {

bool is_type(const Game& game, FormId id, std::string_view type) { return record_type(game.data, id) == type; }

// The script a form argument names: itself when it is one, else the one its
// base runs in this game (a SetScript edit or a clone's source counts).
std::optional<FormId> script_named_by(const Game& game, FormId id) {
  if (is_type(game, id, "SCPT")) return id;
  return base_script(game, resolve_form_id(game, id).value_or(id));
}

// Unlike script_named_by this is never empty: a form without a script answers its own id, and the
// script lookup that follows decides whether a script exists under it.
FormId script_of_form(const Game& game, FormId id) {
  if (is_type(game, id, "SCPT")) return id;
  return base_script(game, resolve_form_id(game, id).value_or(id)).value_or(id);
}

// Failure text set_script returns for a base that a temporary scene placed. The tests compare it
// word for word.
constexpr std::string_view SCENE_SCRIPT = "script changes after temporary scene placement are not supported yet";

// Each block is turned into a JSON value and searched as a whole, so a call nested inside an if is
// found as well as one at the top of the block. With filter set, blocks whose event differs from
// block_type are passed over. For a script with 0x1005 in an event 0 block, asking with type 0
// finds it and asking with type 7 does not.
bool blocks_contain_opcode(bool filter, std::int64_t block_type, std::int64_t opcode,
                           std::span<const script::ScriptBlock> blocks) {
  // Clamped before the cast, since a negative number would otherwise turn into a huge unsigned
  // opcode. has_script_command has already turned negatives away.
  const auto wanted = static_cast<std::uint64_t>(std::max<std::int64_t>(opcode, 0));
  for (const script::ScriptBlock& block : blocks) {
    if (filter && block.event != block_type) continue;
    const Result<JsonValue> value = block_to_value(block);
    // A block that cannot be converted counts as not holding the opcode, and the search goes on
    // with the next one.
    if (value && json_has_opcode(*value, wanted)) return true;
  }
  return false;
}

// Keeps one entry for each slot, with 0 where the slot holds something other than a form. Skipping
// such slots would shift the indices: slots 0x14, variable, item give {0x14, 0, item}, and index 2
// is still the item.
std::vector<FormId> explicit_refs(const snap::CompiledScript& unit) {
  std::vector<FormId> out;
  for (const script::RefSlot& slot : unit.header.refs) {
    const auto* form = std::get_if<script::RefSlot::Form>(&slot.v);
    out.push_back(form != nullptr ? form->form_id : 0);
  }
  return out;
}

// The script named by the argument, else the one whose command is running
// (none from the console, a result script or a stage).
const snap::CompiledScript* explicit_ref_script(const Call& call, std::size_t i) {
  std::optional<FormId> script;
  // A form that is named settles the matter even if it has no script: the result is then null, and
  // the calling script is not tried in its place.
  if (const std::optional<FormId> f = call.form(i)) script = script_of_form(call.game, *f);
  else if (const CoreCommandTables* side = call.game.modules.find<CoreCommandTables>()) script = side->calling_script;
  return script ? script_by_id(call.game.data, *script) : nullptr;
}

// Builds a merged copy, with the edits laid over the loaded list, which stays as it was. The copy
// grows to reach the highest edited index and the gaps stay empty: two loaded entries and an edit
// at index 5 give six entries, with 2 to 4 empty.
std::vector<std::optional<FormId>> default_forms(const Game& game) {
  std::vector<std::optional<FormId>> list = game.data.default_objects;
  if (const ExtenderModuleState* side = module_state_if(game))
    for (const auto& [index, form] : side->default_form_edits) {
      // Must come before the write, which would otherwise land past the end. set_nth_default_form
      // refuses indices at or above the array cap, and that bounds this growth.
      if (index >= list.size()) list.resize(index + 1);
      list[index] = form;
    }
  return list;
}

// Bits 0-15 or 16-31 of the record flags, the other half kept.
void set_flag_half(const Call& call, bool high) {
  // The form is the second argument or the receiver, and its id is used as given. It is not
  // resolved to a base, so a reference carries flags of its own.
  const FormId subject = call.subject(1);
  // Cut to 16 bits so the value cannot spill into the other half: 65536 becomes 0 and -1 becomes
  // 0xFFFF. Without a number the half is cleared.
  const std::uint32_t value = static_cast<std::uint32_t>(call.integer(0).value_or(0)) & 0xFFFF;
  const std::uint32_t current = form_flags(call.game, subject);
  // With current flags 0x0000FFFF, writing 3 to the high half gives 0x0003FFFF. Writing 0 to the
  // low half after that gives 0x00030000.
  const std::uint32_t flags = high ? (value << 16) | (current & 0xFFFF) : (current & 0xFFFF0000) | value;
  // The override holds the whole 32-bit word, which is why the untouched half had to be read
  // through form_flags first.
  call.game.form_flag_overrides.insert_or_assign(subject, flags);
}

// A stored false and a missing entry answer alike. Without module state there are no overrides to
// look at.
bool is_permanent_base(const Game& game, FormId base) {
  const ExtenderModuleState* side = module_state_if(game);
  if (side == nullptr) return false;
  const auto it = side->permanence_overrides.find(base);
  return it != side->permanence_overrides.end() && it->second;
}

}  // namespace

// Serves SetScript, which takes the script and then the form, and RemoveScript, which takes the
// form first. Both answer the script the base ran before the call, or the null reference if it had
// none.
CommandResult set_script(const Call& call) {
  Game& game = call.game;
  const std::string_view n = call.name;
  const bool set = n == "setscript";
  const FormId base = call.base_of(call.subject(set ? 1 : 0));
  // Checked ahead of any write, so a refused call leaves the overrides unchanged.
  if (sim::is_scene_alias(game.sim, base)) return CommandResult{CommandResult::Failed{std::string(SCENE_SCRIPT)}};
  // Has to be read before the override below is stored, or the answer would be the new script
  // instead of the previous one.
  const std::optional<FormId> previous = base_script(game, base);
  // When the first argument names no form, an empty value is stored, which means that the base
  // runs no script. The entry stays in the table with that empty value. RemoveScript writes one
  // only if there was a script to remove.
  if (set) game.script_overrides.insert_or_assign(base, call.form(0));
  else if (previous) game.script_overrides.insert_or_assign(base, std::nullopt);
  return ref(previous.value_or(0));
}

// The form may be a script or something that runs one. The script is called without receiver,
// arguments or the caller's run context. The answer is 1 only when the run succeeds and returns a
// truthy value, so a failed run and one that returns zero look the same to the caller.
CommandResult run_script(const Call& call) {
  Game& game = call.game;
  const std::optional<FormId> f = call.form(0);
  const std::optional<FormId> script = f ? script_named_by(game, *f) : std::nullopt;
  if (!script) return num(0);
  const UdfResult run = call_function_nested(game, ScriptValue::ref(*script), script::CallReceiver{}, {},
                                             std::nullopt, NestedCallContext{});
  return num(run && value_truthy(*run) ? 1 : 0);
}

CommandResult has_script_command(const Call& call) {
  Game& game = call.game;
  const ScriptValue* op = call.arg(0);
  // -1 marks an opcode that is absent or not a number, and the test below rejects it together with
  // numbers that are really negative.
  const std::int64_t opcode = op != nullptr && op->is_num() ? saturate_cast<std::int64_t>(op->as_num()->value) : -1;
  const std::optional<FormId> f = call.form(1);
  if (!f || opcode < 0) return num(0);
  // A form without a script leaves this empty and the command answers 0.
  const std::optional<FormId> script = script_named_by(game, *f);
  const snap::CompiledScript* unit = script ? script_by_id(game.data, *script) : nullptr;
  if (unit == nullptr) return num(0);
  // The third argument's presence alone turns the filter on. If it is not a number the type
  // becomes -1, which does not widen the search back to all blocks.
  const bool filter = call.args.size() >= 3;
  const std::int64_t type = filter ? call.integer(2).value_or(-1) : 0;
  return num(blocks_contain_opcode(filter, type, opcode, unit->body.blocks) ? 1 : 0);
}

// Counts slots, not forms, so slots that hold variables are included and the count matches the
// indices nth_explicit_ref accepts.
CommandResult num_explicit_refs(const Call& call) {
  const snap::CompiledScript* unit = explicit_ref_script(call, 0);
  return num(unit == nullptr ? 0 : static_cast<double>(unit->header.refs.size()));
}

// The index comes first and the script second, the reverse of what num_explicit_refs might
// suggest. An index that is not a number reads as 0.
CommandResult nth_explicit_ref(const Call& call) {
  const snap::CompiledScript* unit = explicit_ref_script(call, 1);
  const std::int64_t index = call.integer(0).value_or(0);
  if (unit == nullptr) return ref(0);
  const std::vector<FormId> refs = explicit_refs(*unit);
  // The sign is tested before the cast, which would make a negative index huge. With three slots,
  // index 2 is the last, and 3 answers the null reference.
  return ref(index >= 0 && static_cast<std::uint64_t>(index) < refs.size() ? refs[index] : 0);
}

// Calls the function in the second argument once for each member of the form list, with the member
// as its single argument. The answer is 0 however the calls went.
CommandResult for_each_in_list(const Call& call) {
  Game& game = call.game;
  const std::optional<FormId> list = call.form(0);
  if (call.args.size() < 2 || !list) return num(0);
  // Each member is a call, whether or not the function runs: the run pays for the walk.
  if (!charge_work(game, form_list_work(game, *list))) return num(0);
  const ScriptValue callable = call.args[1];
  NestedCallContext context;
  // The nested function sees the caller's own self, action reference and quest, though it is
  // called without a receiver.
  context.run = RunContext{call.context.self_ref, call.context.action_ref, call.context.quest};
  for (const FormId member : form_list_members(game, *list)) {
    const UdfResult run = call_function_nested(game, callable, script::CallReceiver{}, {ScriptValue::ref(member)},
                                               std::nullopt, context);
    // A failing call is recorded as an event and the walk continues, so one bad member does not
    // keep the rest from being visited.
    if (!run) record_event(game, event::ScriptFailure{"ForEachInList", run.error()});
  }
  return num(0);
}

// Answers 0 whatever the arguments are.
CommandResult paired(const Call&) { return num(0); }

// Reads the id as given, as set_flag_half writes it. Resolving to the base here would miss flags
// set on a reference.
CommandResult flags_low(const Call& call) {
  Game& game = call.game;
  return num(form_flags(game, call.subject(0)) & 0xFFFF);
}

// The shift brings bits 16-31 down to the bottom, so flags 0x0003FFFF answer 3.
CommandResult flags_high(const Call& call) {
  Game& game = call.game;
  return num(form_flags(game, call.subject(0)) >> 16);
}

// Any name but setflagshigh means the low half, so a further name sent here would also edit the
// low half.
CommandResult set_flags_half(const Call& call) {
  const std::string_view n = call.name;
  set_flag_half(call, n == "setflagshigh");
  return num(0);
}

// One reader serves both record kinds, since the value is taken from the DATA field for either. A
// form without a number there answers 0.
CommandResult hair_or_eyes_flags(const Call& call) {
  Game& game = call.game;
  const std::optional<ScriptValue> v = get_form_field(game, call.form(0).value_or(0), "DATA", "");
  return num(v && v->is_num() ? v->as_num()->value : 0);
}

CommandResult set_hair_or_eyes_flags(const Call& call) {
  Game& game = call.game;
  const std::optional<FormId> f = call.form(0);
  if (!f) return num(0);
  const ScriptValue* v = call.arg(1);
  // Only whole flags are stored, so 2.9 becomes 2. With a form given but no number after it, 0 is
  // written; the old flags are not kept.
  const double flags = v != nullptr && v->is_num() ? std::trunc(v->as_num()->value) : 0;
  set_form_field(game.field_edits, *f, "DATA/", ScriptValue::num(flags));
  return num(0);
}

// Needs both a form and a text, otherwise nothing changes. The name belongs to the exact id given,
// and a second call replaces the first.
CommandResult set_editor_id(const Call& call) {
  Game& game = call.game;
  const std::optional<FormId> f = call.form(0);
  const std::string* text = call.text(1);
  if (f && text != nullptr) game.runtime_editor_ids.insert_or_assign(*f, *text);
  return num(0);
}

CommandResult is_form_type(const Call& call) {
  Game& game = call.game;
  if (!call.receiver) return num(0);
  const FormId base = call.base_of(*call.receiver);
  const std::string* type = call.text(0);
  // An id that is its own base is not a placed reference, so a base used as receiver answers 0
  // even when the type would match. The comparison is exact: NPC_ matches and npc_ does not.
  if (base == *call.receiver || type == nullptr || type->size() != 4) return num(0);
  return num(record_type(game.data, base) == *type ? 1 : 0);
}

// Without a form argument the question goes to the reference commands as ispersistent, with the
// receiver passed on. With one, the form counts as permanent when its base is marked so or when
// the reference itself is persistent. A stored false therefore does not hide persistence.
CommandResult permanent(const Call& call) {
  Game& game = call.game;
  const std::optional<FormId> f = call.form(0);
  if (!f) {
    // The reference module's own answer, whatever it is.
    return nvse_refs_commands(game, DispatchCall{call.context, "ispersistent", call.receiver.has_value(),
                                                call.receiver.value_or(0), call.receiver, {}});
  }
  return num(is_permanent_base(game, call.base_of(*f)) || is_persistent_ref(game, *f) ? 1 : 0);
}

// Stored under the base, so all references to that base share the mark. Clearing keeps an entry
// holding false, which is_permanent_base reads like no entry.
CommandResult set_permanent(const Call& call) {
  Game& game = call.game;
  module_state(game).permanence_overrides.insert_or_assign(call.base_of(call.subject(1)), call.flag(0));
  return num(0);
}

CommandResult set_is_power_armor_command(const Call& call) {
  Game& game = call.game;
  set_is_power_armor(game, call.base_of(call.subject(1)), call.flag(0));
  return num(0);
}

CommandResult set_is_control(const Call& call) {
  Game& game = call.game;
  const std::optional<std::int64_t> code = call.integer(0);
  // The set holds 16-bit codes, so the range is checked before the cast: 65536 would otherwise
  // wrap round to 0 and change another key.
  if (!code || *code < 0 || *code > 65535) return num(0);
  auto& keys = module_state(game).control_keys;
  // A missing second argument reads as false and takes the key out. Removing one that is not there
  // does nothing.
  if (call.flag(1)) keys.insert(static_cast<std::uint16_t>(*code));
  else keys.erase(static_cast<std::uint16_t>(*code));
  return num(0);
}

CommandResult set_nth_faction_rank_name(const Call& call) {
  Game& game = call.game;
  const std::string* name = call.text(0);
  const std::optional<FormId> faction = call.form(1);
  const std::optional<std::int64_t> rank = call.integer(2);
  // The flag is part of the key, so one rank of a faction can hold two titles, one with the flag
  // and one without. A negative rank is ignored.
  if (name != nullptr && faction && rank && *rank >= 0)
    game.rank_titles.insert_or_assign(std::tuple{*faction, *rank, call.flag(3)}, *name);
  return num(0);
}

// Empty entries become null references and are not left out, so an index into the array is the
// same index GetNthDefaultForm takes.
CommandResult default_forms_command(const Call& call) {
  Game& game = call.game;
  std::vector<ScriptValue> values;
  for (const std::optional<FormId>& form : default_forms(game)) values.push_back(ScriptValue::ref(form.value_or(0)));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

CommandResult nth_default_form(const Call& call) {
  Game& game = call.game;
  // One entry is read where it lives, the edit first: the list is never
  // built for a single index.
  const std::int64_t index = call.integer(0).value_or(0);
  if (index < 0) return ref(0);
  const auto at = static_cast<std::uint64_t>(index);
  if (const ExtenderModuleState* side = module_state_if(game))
    if (auto it = side->default_form_edits.find(at); it != side->default_form_edits.end()) return ref(it->second);
  const std::vector<std::optional<FormId>>& data = game.data.default_objects;
  // An index past the end and an empty entry give the same null reference.
  return ref(at < data.size() ? data[at].value_or(0) : 0);
}

CommandResult set_nth_default_form(const Call& call) {
  Game& game = call.game;
  // The list GetDefaultForms hands out is an array, so an index it could
  // not hold changes nothing.
  const std::optional<std::int64_t> index = call.integer(0);
  const std::optional<FormId> form = call.form(1);
  // Both arguments must be present. This bound is also what keeps default_forms from growing its
  // copy to an enormous size for one far index.
  if (index && *index >= 0 && static_cast<std::uint64_t>(*index) < script::ARRAY_ELEMENT_CAP && form)
    module_state(game).default_form_edits.insert_or_assign(static_cast<std::uint64_t>(*index), *form);
  return num(0);
}

// The array holds the ids that record_list_edits keeps for the base under list number 7. Without
// such an entry the script still gets an array, an empty one.
CommandResult base_spell_list_lev_spells(const Call& call) {
  Game& game = call.game;
  std::vector<ScriptValue> values;
  if (const ExtenderModuleState* side = module_state_if(game))
    if (auto it = side->record_list_edits.find({7, call.base_of(call.subject(0))}); it != side->record_list_edits.end())
      for (const FormId id : it->second) values.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

CommandResult add_spell_quietly(const Call& call) {
  Game& game = call.game;
  const std::optional<FormId> spell = call.form(0);
  // The type is checked on the clone's source, so a copy of a spell passes just as the spell does.
  // A call without a receiver or a spell answers 0 and runs nothing.
  if (!call.receiver || !spell || !is_type(game, clone_source(game, *spell), "SPEL")) return num(0);
  // The spell travels as eight hex digits, for example 00A30001 for 0x00A30001, because the
  // command is run by name with text arguments. A failed run passes its message on as this
  // command's failure, while success answers 0.
  const Result<CommandOutcome> run = run_vanilla_command_by_name(game, call.receiver, "AddSpell",
                                                                 {fmt::format("{:08X}", *spell)}, "AddSpellNS");
  if (!run) return CommandResult{CommandResult::Failed{run.error().message}};
  return num(0);
}

}  // namespace other

void set_is_power_armor(Game& game, FormId form, bool flag) {
  // Forms that are not armour have no such flags to edit, so membership of a set stands in for
  // them. The flag path below never touches that set.
  if (!is_armor_record(game, form)) {
    if (flag) game.power_armor.insert(form);
    else game.power_armor.erase(form);
    return;
  }
  std::uint32_t general = 0;
  // The starting flags come from the form field if it holds a number, else from the base item's
  // data, else they are 0. Starting from 0 when either source exists would wipe the armour's other
  // flags.
  if (const std::optional<ScriptValue> v = get_form_field(game, form, "BMDT", "general_flags"); v && v->is_num()) {
    general = saturate_cast<std::uint32_t>(v->as_num()->value) & 0xFF;
  } else if (const snap::BaseItem* base = sim::base_data(game.sim, form)) {
    general = base->armor_flag_bits() & 0xFF;
  }
  // Changes bit 5 and nothing else: 0x41 becomes 0x61 when set and goes back to 0x41 when cleared.
  general = flag ? (general | 0x20) : (general & ~0x20u);
  set_armor_general_flags(game, form, general);
}

namespace {

// Every command reads its call through one other::Call.
template <CommandResult (*F)(const other::Call&)>
CommandResult listed(Game& game, const DispatchCall& call) {
  // The handler is a template argument, so each table entry gets a plain function of the signature
  // ModuleCommand needs, with no state of its own.
  return F(other::Call{game, call.context, call.name, call.receiver, call.args});
}

// Names are written in lower case and matched exactly, and they stand in order of length, shortest
// first. A new entry also changes the name count that the test file checks.
constexpr ModuleCommand COMMANDS[] = {
    {"gettfc", listed<other::fly_cam>},
    {"gpcdex", listed<other::player_controls_disabled_alt>},
    {"setscript", listed<other::set_script>},
    {"runscript", listed<other::run_script>},
    {"getpaired", listed<other::paired>},
    {"addspellns", listed<other::add_spell_quietly>},
    {"endvatscam", listed<other::end_vats_cam>},
    {"getopenkey", listed<other::open_key>},
    {"setopenkey", listed<other::set_open_key>},
    {"seteditorid", listed<other::set_editor_id>},
    {"getflagslow", listed<other::flags_low>},
    {"setflagslow", listed<other::set_flags_half>},
    {"seticonpath", listed<other::set_icon_path>},
    {"clearhotkey", listed<other::hotkey_item>},
    {"getpermanent", listed<other::permanent>},
    {"setpermanent", listed<other::set_permanent>},
    {"removescript", listed<other::set_script>},
    {"setiscontrol", listed<other::set_is_control>},
    {"getflagshigh", listed<other::flags_high>},
    {"setflagshigh", listed<other::set_flags_half>},
    {"gethairflags", listed<other::hair_or_eyes_flags>},
    {"geteyesflags", listed<other::hair_or_eyes_flags>},
    {"sethairflags", listed<other::set_hair_or_eyes_flags>},
    {"seteyesflags", listed<other::set_hair_or_eyes_flags>},
    {"addpackageat", listed<other::edit_package_list>},
    {"setmodelpath", listed<other::set_model_path>},
    {"getisformtype", listed<other::is_form_type>},
    {"foreachinlist", listed<other::for_each_in_list>},
    {"gethotkeyitem", listed<other::hotkey_item>},
    {"sethotkeyitem", listed<other::hotkey_item>},
    {"settexturepath", listed<other::set_icon_path>},
    {"getconsoleecho", listed<other::console_echo>},
    {"setconsoleecho", listed<other::set_console_echo>},
    {"getdefaultforms", listed<other::default_forms_command>},
    {"setispowerarmor", listed<other::set_is_power_armor_command>},
    {"removepackageat", listed<other::edit_package_list>},
    {"isactordetected", listed<other::is_actor_detected>},
    {"getcrosshairref", listed<other::crosshair_ref>},
    {"setdoorteleport", listed<other::set_door_teleport>},
    {"hasscriptcommand", listed<other::has_script_command>},
    {"getbipediconpath", listed<other::biped_icon_path>},
    {"setbipediconpath", listed<other::set_biped_path>},
    {"additemownership", listed<other::add_item_ownership>},
    {"getdoorteleportx", listed<other::door_teleport>},
    {"getdoorteleporty", listed<other::door_teleport>},
    {"getdoorteleportz", listed<other::door_teleport>},
    {"getnthdefaultform", listed<other::nth_default_form>},
    {"setnthdefaultform", listed<other::set_nth_default_form>},
    {"getnthexplicitref", listed<other::nth_explicit_ref>},
    {"removeallpackages", listed<other::edit_package_list>},
    {"getscopemodelpath", listed<other::scope_model_path>},
    {"setscopemodelpath", listed<other::set_scope_model_path>},
    {"setbipedmodelpath", listed<other::set_biped_path>},
    {"getcrosshairrefex", listed<other::crosshair_ref_ex>},
    {"getsolditeminvref", listed<other::sold_item_inv_ref>},
    {"getnumexplicitrefs", listed<other::num_explicit_refs>},
    {"getpackagelocation", listed<other::package_location>},
    {"objectunderreticle", listed<other::object_under_reticle>},
    {"getdoorteleportrot", listed<other::door_teleport>},
    {"getcurrentobjective", listed<other::current_objective>},
    {"getfalloutdirectory", listed<other::fallout_directory>},
    {"setnthfactionranknameex", listed<other::set_nth_faction_rank_name>},
    {"enableplayercontrolsalt", listed<other::set_player_controls_alt>},
    {"getpackagelocationradius", listed<other::package_location>},
    {"setpackagelocationradius", listed<other::package_location>},
    {"getconsoleoutputfilename", listed<other::console_output_file_name>},
    {"hasconsoleoutputfilename", listed<other::console_output_file_name>},
    {"disableplayercontrolsalt", listed<other::set_player_controls_alt>},
    {"getbasespelllistlevspells", listed<other::base_spell_list_lev_spells>},
    {"setpackagetargetreference", listed<other::package_location>},
    {"additemhealthpercentowner", listed<other::add_item_health_percent_owner>},
    {"enableplayercontrolsaltex", listed<other::set_player_controls_alt>},
    {"setequippedweaponmodflags", listed<other::set_equipped_weapon_mod_flags>},
    {"setplayercurrentammorounds", listed<other::set_player_current_ammo_rounds>},
    {"disableplayercontrolsaltex", listed<other::set_player_controls_alt>},
    {"setpackagelocationreference", listed<other::package_location>},
    {"getplayercontrolsdisabledalt", listed<other::player_controls_disabled_alt>},
    {"outputlocalmappicturesoverride", listed<other::local_map_pictures>},
    {"setoutputlocalmappicturesgrids", listed<other::local_map_pictures>},
    {"getplayercontrolsdisabledaltex", listed<other::player_controls_disabled_alt>},
    {"getcurrentquestobjectiveteleportlinks", listed<other::current_quest_objective_teleport_links>},
    {"getparentcellowningfactionrequiredrank", listed<other::parent_cell_owning_faction_required_rank>},
};

// The packed names and their storage size both come from COMMANDS at compile time, so the name
// list cannot drift from the handlers.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject any run-time initialisation here, so the names can be read
// even while other globals are still being set up.
constinit const CommandNames NVSE_OTHER_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_other_command_list() { return COMMANDS; }

// A name that is not in the table gives NotMine, which differs from a command that ran and
// answered 0.
CommandResult nvse_other_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
