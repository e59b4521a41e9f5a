/*
 * Answers a wide set of script commands on animation weights and groups, race forms, casino decks,
 * world map position, arrays and folders, plus a long run of names that give a fixed value. The
 * dispatcher at the end strips any "_old" ending and asks for the plain name again; other names go
 * to the handler in the table. Setters keep their edits in tables beside the game data, not in the
 * records, and the matching getters look there first. For races and casinos the record is read
 * through clone_source while edits stay under the form's own id, so a clone can differ from its
 * source.
 */
#include "ziz/game/extender/anim_ui_misc/anim_ui_misc.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/anim/anim_paths.hpp"
#include "ziz/game/anim/overrides.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/anim_groups.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/face_gen_sources.hpp"
#include "ziz/game/data/race_forms.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/command_services.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/menus/directory_files.hpp"
#include "ziz/game/rules/group_requests.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

AnimUiMiscState& anim_ui_misc_state(Game& game) { return game.modules.get<AnimUiMiscState>(); }

namespace {

using answers::failed;

using script::ArrayElement;
using script::ArrayKey;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr FormId PLAYER = 0x14;

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }
using answers::number, answers::reference, answers::text;

const ScriptValue* arg(Args args, std::size_t i) { return i < args.size() ? &args[i] : nullptr; }

using readers::number_arg;

using readers::ref_arg;

// Null marks a missing or non-text argument, which callers can thus tell from an empty text. The
// pointer leads into the arguments and lasts no longer than they do.
const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue* a = arg(args, i);
  return a != nullptr && a->is_str() ? &a->as_str()->text : nullptr;
}

std::uint32_t new_empty(Game& game, ArrayKind kind) { return script::new_array(game.arrays, kind, {}); }

CommandResult new_list_of(Game& game, std::vector<ScriptValue> values) {
  return value(new_array_from_values(game, std::move(values)));
}

// For readers that hold a const game. The result can be null, and the callers then go on to the
// records or answer 0.
const AnimUiMiscState* state_if(const Game& game) { return game.modules.find<AnimUiMiscState>(); }

// ---- animations -------------------------------------------------------------------

std::optional<std::string> anim_group_name(const Game& game, std::uint16_t code) {
  std::optional<std::string_view> n = game.data.script_library.script_var_name("anim_group", code);
  if (!n) return std::nullopt;
  return std::string(*n);
}

// Takes the group as a code or as a name. A number is used as it is, while a text must be found by
// anim_group_lookup or the call answers 0 without a request.
CommandResult play_group_alt(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  const Args args = call.args;
  if (!receiver || args.empty()) return number(0);
  std::uint16_t code = 0;
  if (const std::optional<double> x = number_arg(args, 0)) {
    // Saturation keeps the code within 16 bits: -3 becomes 0 and 70000 becomes 65535.
    code = saturate_cast<std::uint16_t>(*x);
  } else if (const std::string* t = text_arg(args, 0)) {
    const std::optional<std::uint16_t> found = anim_group_lookup(game, *t);
    if (!found) return number(0);
    code = *found;
  } else {
    return number(0);
  }
  const std::int32_t mode = saturate_cast<std::int32_t>(number_arg(args, 1).value_or(0));
  // The fraction is already gone and modes other than 1 and 2 fall back to 0, so 2.7 counts as 2,
  // while 3 and -1 count as 0.
  const std::uint8_t mode_byte = mode == 1 ? 1 : mode == 2 ? 2 : 0;
  // A numeric code without a known name still makes a request, with the name left empty, and the
  // answer is still 1.
  play_anim_group(game, AnimGroupRequest{anim_group_name(game, code), *receiver, code, mode_byte});
  return number(1);
}

// Gives the same normalised form that the animation tables use in their keys; a missing path gives
// the empty key.
std::string path_arg_key(Args args) {
  const std::string* t = text_arg(args, 0);
  return t == nullptr ? std::string() : anim_path_key(*t);
}

// Looks for the weight in three places, the most specific first: the active record in the current
// view, for the player the record in the other view, and then the weight kept per actor and path
// without a view. A path found in none of them weighs 0.
CommandResult anim_weight(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER);
  const std::string path = path_arg_key(call.args);
  const std::uint8_t view = current_view(game, actor);
  auto it = game.active_anims.find(ActiveAnimKey{actor, view, path});
  if (it == game.active_anims.end() && actor == PLAYER)
    it = game.active_anims.find(ActiveAnimKey{actor, static_cast<std::uint8_t>(view ^ 1), path});
  // The record was filled from a float, so a weight set as 0.7 reads back as about 0.69999999.
  // Scripts that compare it with the exact number will see a difference.
  if (it != game.active_anims.end()) return number(static_cast<double>(it->second.weight));
  if (auto w = game.sequence_weights.find({actor, path}); w != game.sequence_weights.end()) return number(w->second);
  return number(0);
}

// Two tables can mark a path as additive: one has the view in its key, the other holds one entry
// per actor and path with the view inside it. A match in either is enough.
bool additive_anim_entry(const Game& game, FormId actor, std::uint8_t view, const std::string& path) {
  if (game.additive_anims_by_view.contains({actor, view, path})) return true;
  auto it = game.additive_anims.find({actor, path});
  return it != game.additive_anims.end() && it->second.view == view;
}

CommandResult is_anim_additive(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER);
  const std::string path = path_arg_key(call.args);
  const std::uint8_t view = current_view(game, actor);
  if (additive_anim_entry(game, actor, view, path)) return number(1);
  if (actor == PLAYER && additive_anim_entry(game, actor, view ^ 1, path)) return number(1);
  // The last test ignores the view stored in the entry, so an actor other than the player whose
  // entry names the other view still gets 1.
  return number(game.additive_anims.contains({actor, path}) ? 1 : 0);
}

CommandResult anim_path_by_sequence_type(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  const Args args = call.args;
  if (!receiver) return failed("GetAnimPathBySequenceType: no actor");
  // A missing type counts as 0, the one type that is answered. The negated comparison also sends
  // NaN to the empty text.
  if (const std::optional<double> type = number_arg(args, 0); type && !(*type == 0)) return text("");
  const AnimFileList* files = anim_group_entry_player(game, *receiver);
  if (files == nullptr || files->empty()) return text("");
  return text(files->front());
}

// Serves two setter names in the table but changes nothing: the answer tells whether the path
// exists. A missing argument is checked as an empty path.
CommandResult anim_file_check(Game&, const DispatchCall& call) {
  const Args args = call.args;
  const std::string* t = text_arg(args, 0);
  return number(anim_path_exists(t == nullptr ? std::string_view{} : std::string_view(*t)) ? 1 : 0);
}

// ---- actors, races, casinos, the world map ----------------------------------------

CommandResult toggle_hit_effects(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  AnimUiMiscState& s = anim_ui_misc_state(game);
  // Read before the write, so the answer is the setting as it was before this call. Without a
  // number argument the call is a plain query.
  const bool were_on = s.hit_effects_disabled == 0;
  if (const std::optional<double> on = number_arg(args, 0)) s.hit_effects_disabled = *on == 0 ? 1 : 0;
  return number(were_on ? 1 : 0);
}

CommandResult message_ex_alt_showoff(Game& game, const DispatchCall&) {
  AnimUiMiscState& s = anim_ui_misc_state(game);
  // The end time is set by the first message of a run alone. With nothing queued or held, a
  // message at time 100 sets the end to 102; a second at 101 raises the count to 2 and leaves 102
  // as it is.
  if (s.queued_corner_messages == 0 && s.corner_message_hold == 0) s.corner_message_end = game.time + 2.0;
  ++s.queued_corner_messages;
  return number(0);
}

// A race's voice type (`VOICE`) or age race.
template <bool VOICE>
CommandResult race_form(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> race = ref_arg(args, 0);
  // The flag has no default: without a number here the answer is the null reference, even when the
  // race is known.
  const std::optional<double> second = number_arg(args, 1);
  if (args.size() < 2 || !race || !second) return reference(0);
  return reference(race_default_form(game, *race, VOICE, *second != 0).value_or(0));
}

template <bool VOICE>
CommandResult set_race_form(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> race = ref_arg(args, 0);
  const std::optional<double> second = number_arg(args, 1);
  const std::optional<FormId> form = ref_arg(args, 2);
  // The key must match the one race_default_form builds from race, kind and flag, or the getters
  // will not see the edit. The flag is reduced to 0 or 1, so 2 and 1 reach the same entry. The
  // command answers 0 whether or not it stored anything.
  if (args.size() >= 3 && race && second && form)
    race_form_edits(game).race_form_overrides[{*race, VOICE ? 1 : 0, *second != 0 ? 1 : 0}] = *form;
  return number(0);
}

CommandResult base_copy_facegen_from(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> target = ref_arg(args, 0);
  const std::optional<FormId> source = ref_arg(args, 1);
  // No face data is copied here: the call notes which NPC the target takes its face from. Naming
  // the target as its own source is skipped, as are forms that are not NPC_ records, yet the
  // answer is 1 in each case.
  if (target && source && *target != *source && has_record_type(game.data, *target, "NPC_") &&
      has_record_type(game.data, *source, "NPC_"))
    face_gen_sources(game).facegen_sources[*target] = *source;
  return number(1);
}

// An edit wins over the record, even when the edited text is empty. Without one, the index counts
// the ICO2 values of the casino's source record from 0, and an index past the last gives nothing.
std::optional<std::string> casino_deck_texture(const Game& game, FormId casino, std::uint64_t index) {
  if (const AnimUiMiscState* s = state_if(game))
    if (auto it = s->casino_deck_textures.find({casino, index}); it != s->casino_deck_textures.end()) return it->second;
  const std::vector<const esm::Value*> icons = record_values(game.data, clone_source(game, casino), "ICO2");
  if (index < icons.size() && icons[index]->is_string()) return icons[index]->get<std::string>();
  return std::nullopt;
}

CommandResult get_casino_deck_texture(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  if (args.empty()) return text("");
  std::uint64_t index = 0;
  if (const std::optional<double> i = number_arg(args, 1))
    index = static_cast<std::uint64_t>(std::max<std::int64_t>(0, saturate_cast<std::int64_t>(*i)));
  const std::optional<FormId> casino = ref_arg(args, 0);
  if (!casino) return text("");
  return text(casino_deck_texture(game, *casino, index).value_or(""));
}

CommandResult set_casino_deck_texture(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> casino = ref_arg(args, 0);
  // The type is checked on the clone's source, since a cloned casino has its record there, but the
  // edit further down is stored under the casino id the script gave.
  if (!casino || !has_record_type(game.data, clone_source(game, *casino), "CSNO")) return number(0);
  const std::optional<double> i = number_arg(args, 1);
  if (!i) return number(0);
  const std::int64_t index = saturate_cast<std::int64_t>(*i);
  if (index < 0) return number(0);
  const std::string* t = text_arg(args, 2);
  // A missing or non-text argument stores an empty text. That entry still counts as an edit, so
  // the getter then answers empty text and no longer falls back to the record.
  anim_ui_misc_state(game).casino_deck_textures[{*casino, static_cast<std::uint64_t>(index)}] = t == nullptr ? "" : *t;
  return number(1);
}

// Tries the cheap and direct evidence first and stops at the first hit: the running script's own
// action reference, then a remembered activator, then what the actor is doing, and last the kind
// of the base form.
bool has_action_ref(const Game& game, const CommandContext& context, std::optional<FormId> receiver) {
  if (!receiver) return false;
  const FormId r = *receiver;
  // The context speaks for the reference the script runs on, so it counts just when that is the
  // receiver. An action reference of 0 is the same as none.
  if (context.self_ref == r && context.action_ref.value_or(0) != 0) return true;
  if (game.last_activators.contains(r)) return true;
  if (const ActorEntry* e = actor_entry(game, r)) {
    if (e->furniture) return true;
    // Having a current package is enough for other actors but not for the player, who needs one of
    // the other grounds.
    if (r != PLAYER && e->current_package) return true;
  }
  if (const std::optional<FormId> base = resolve_form_id(game, r))
    if (has_record_type(game.data, *base, "DOOR") && base_script(game, *base)) return true;
  return false;
}

CommandResult has_action_ref_command(Game& game, const DispatchCall& call) {
  return number(has_action_ref(game, call.context, call.receiver) ? 1 : 0);
}

// Lists the armour in the receiver's inventory as temporary references, one for each stack whose
// count is not 0. An item with stacks of 1, 0 and 2 therefore appears twice. Without a receiver or
// an inventory the answer is a new empty list.
CommandResult equipped_armor_refs(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  if (!receiver) return value(ScriptValue::array(new_empty(game, ArrayKind::List)));
  auto inv = sim::inventory_mut(game.sim, *receiver);
  if (!inv) return value(ScriptValue::array(new_empty(game, ArrayKind::List)));
  // The ids are gathered first and the references made in a second loop, because
  // temp_inventory_ref takes the game as mutable and must not run while the inventory is being
  // walked.
  std::vector<FormId> kept;
  for (const auto& [item, stacks] : (*inv)->items)
    if (has_record_type(game.data, clone_source(game, item), "ARMO"))
      for (const snap::ItemStack& stack : stacks)
        if (stack.count != 0) kept.push_back(item);
  std::vector<ScriptValue> refs;
  refs.reserve(kept.size());
  for (const FormId item : kept) {
    Result<FormId> ref = temp_inventory_ref(game, *receiver, item);
    // One failed reference fails the whole command; the references gathered before it are not
    // returned.
    if (!ref) return failed(ref.error().message);
    refs.push_back(ScriptValue::ref(*ref));
  }
  return new_list_of(game, std::move(refs));
}

// Each step that finds nothing, be it the argument, the dialogue entry or its quest, ends in the
// null reference and not in an error.
CommandResult topic_info_quest(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> info = ref_arg(args, 0);
  if (!info) return reference(0);
  auto it = game.data.dialogue_entries.find(*info);
  if (it == game.data.dialogue_entries.end()) return reference(0);
  return reference(info_quest(it->second).value_or(0));
}

// A field that is absent or not a number gives nothing, which makes the caller give up with 0 and
// not work with a guessed bound.
std::optional<std::int32_t> map_bound(const Game& game, FormId worldspace, std::string_view field) {
  const std::optional<ScriptValue> v = get_form_field(game, worldspace, "MNAM", field);
  if (!v || !v->is_num()) return std::nullopt;
  return saturate_cast<std::int32_t>(v->as_num()->value);
}

// Goes from the receiver to its cell, from the cell to the worldspace, and from there to the
// corner cells of the map, then places the receiver's position between those corners. A gap at any
// step answers the number 0 and not a list, so scripts must check what they get.
CommandResult world_map_pos_mults(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  if (!receiver) return number(0);
  const std::optional<FormId> cell = reference_cell(game, *receiver);
  if (!cell) return number(0);
  auto ws = game.sim.world_data->cell_worldspaces.find(*cell);
  if (ws == game.sim.world_data->cell_worldspaces.end()) return number(0);
  const auto nw_x = map_bound(game, ws->second, "nw_cell_x");
  const auto nw_y = map_bound(game, ws->second, "nw_cell_y");
  const auto se_x = map_bound(game, ws->second, "se_cell_x");
  const auto se_y = map_bound(game, ws->second, "se_cell_y");
  if (!nw_x || !nw_y || !se_x || !se_y) return number(0);
  auto ref = sim::ref_mut(game.sim, *receiver);
  if (!ref) return number(0);
  const double x = (*ref)->pos[0];
  const double y = (*ref)->pos[1];
  // Counts cells with both ends included, so corners -10 and 9 give 19 + 1 = 20. Equal or reversed
  // corners give 1, which keeps the divisions below from dividing by zero.
  const auto span = [](std::int32_t a, std::int32_t b) {
    // Subtracting as unsigned wraps where a signed subtraction of far-apart bounds would be
    // undefined. A wrapped result that comes out negative then falls to 1.0 in the next line.
    const std::int32_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    return d >= 1 && d <= 2147483646 ? static_cast<double>(d) + 1 : 1.0;
  };
  const double width = span(*se_x, *nw_x);
  const double height = span(*nw_y, *se_y);
  // Dividing by 4096 turns a position into cells. The map fills the middle 0.796875 of the range:
  // with corners -10 and 9, x of -40960 gives 0.1015625, x of 0 gives 0.5, and the far edge at
  // 40960 gives 0.8984375.
  const double mx = ((x / 4096 - *nw_x) / width - 0.5) * 0.796875 + 0.5;
  // In 64-bit floats: nw_cell_y + 1 overflows 32 bits at the largest bound.
  const double my = ((static_cast<double>(*nw_y) + 1 - y / 4096) / height - 0.5) * 0.796875 + 0.5;
  return new_list_of(game, {ScriptValue::num(0), ScriptValue::num(mx), ScriptValue::num(my)});
}

// The list has three numbers on each call. Without a receiver, or when the reference is not found,
// they are zeros, which a script cannot tell from a real position at the origin.
CommandResult world_offset_pos(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  std::array<float, 3> pos{};
  if (receiver)
    if (auto ref = sim::ref_mut(game.sim, *receiver)) pos = {(*ref)->pos[0], (*ref)->pos[1], (*ref)->pos[2]};
  return new_list_of(game, {ScriptValue::num(pos[0]), ScriptValue::num(pos[1]), ScriptValue::num(pos[2])});
}

// ---- command names, arrays, texts, folders ----------------------------------------

CommandResult func_code_by_name(Game&, const DispatchCall& call) {
  const Args args = call.args;
  const std::string* t = text_arg(args, 0);
  // The name is lowered first, so the script may write it in any case. A missing argument is
  // looked up as the empty text, and an unknown name answers -1.
  const std::optional<std::uint32_t> code = opcode_by_name(ascii_lowercase(t == nullptr ? "" : *t));
  return number(code ? static_cast<double>(*code) : -1);
}

CommandResult func_name_by_code(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<double> x = number_arg(args, 0);
  // Written as a negated comparison so that NaN is turned away along with negative numbers before
  // the conversion.
  if (!x || !(*x >= 0)) return failed("GetFuncNameByCode: no such command");
  const auto code = saturate_cast<std::uint32_t>(*x);
  if (std::optional<std::string> n = command_name_by_code(game, code)) return text(std::move(*n));
  return failed(fmt::format("GetFuncNameByCode: no command {}", code));
}

// Searches the elements for a numeric key and returns the value of the first match. Text keys are
// passed over. A missing key, a wrong argument and a refused work charge all answer 0, the same as
// a stored 0.
CommandResult array_value_at_number_key(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<double> key = number_arg(args, 1);
  const ScriptValue* a = arg(args, 0);
  if (args.size() < 2 || !key || a == nullptr || !a->is_array()) return number(0);
  const script::ArrayEntry* entry = script::array_get(game.arrays, a->as_array()->id);
  // The elements are walked in order: the run pays for each.
  if (entry == nullptr || !charge_work(game, entry->entries.size())) return number(0);
  for (const ArrayElement& e : entry->entries)
    if (const double* k = e.first.as_num(); k != nullptr && *k == *key) return value(e.second);
  return number(0);
}

CommandResult only_ascii(Game&, const DispatchCall& call) {
  const Args args = call.args;
  const std::string* t = text_arg(args, 0);
  if (t == nullptr) return number(0);
  // The cast matters where char is signed: the byte 0xE9 would be -23 there and pass the test. An
  // empty text answers 1, while an argument that is not text has already answered 0.
  return number(std::ranges::all_of(*t, [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ? 1 : 0);
}

CommandResult directory_files_command(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::string* t = text_arg(args, 0);
  std::string path = t == nullptr ? std::string() : *t;
  // Separators are made uniform before the check below, so the check and the listing both see the
  // same spelling of the path.
  std::ranges::replace(path, '/', '\\');
  std::vector<ScriptValue> names;
  // A script names Data folders only: a drive, a leading separator or a "."
  // or ".." part lists nothing.
  if (check_relative_path({}, path))
    for (std::string& n : directory_files(path)) names.push_back(ScriptValue::str(std::move(n)));
  return new_list_of(game, std::move(names));
}

// ---- the fixed answers and the re-dispatches --------------------------------------

CommandResult answer_zero(Game&, const DispatchCall&) { return number(0); }
CommandResult answer_one(Game&, const DispatchCall&) { return number(1); }
CommandResult answer_minus_one(Game&, const DispatchCall&) { return number(-1); }
CommandResult answer_empty_text(Game&, const DispatchCall&) { return text(""); }
CommandResult answer_null_ref(Game&, const DispatchCall&) { return reference(0); }
// Answers array id 0 and makes no array, unlike the two handlers below, which add a new empty
// array to the game on each call.
CommandResult answer_no_array(Game&, const DispatchCall&) { return value(ScriptValue::array(0)); }
CommandResult answer_new_list(Game& game, const DispatchCall&) {
  return value(ScriptValue::array(new_empty(game, ArrayKind::List)));
}
CommandResult answer_new_string_map(Game& game, const DispatchCall&) {
  return value(ScriptValue::array(new_empty(game, ArrayKind::StringMap)));
}

// Answers a new list of three zeros. The keys 0, 1 and 2 are given by hand because new_array takes
// whole elements and not bare values.
CommandResult camera_movement(Game& game, const DispatchCall&) {
  std::vector<ArrayElement> zeros;
  for (int i = 0; i < 3; ++i) zeros.emplace_back(ArrayKey(static_cast<double>(i)), ScriptValue::num(0));
  return value(ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, std::move(zeros))));
}

// Forwards to "isinair" with the same receiver and no arguments. The receiver goes as a flag and
// an id, so a call without one is not mistaken for a call on reference 0.
CommandResult is_jumping_broken(Game& game, const DispatchCall& call) {
  return call_function_by_name(game, call.context, "isinair", call.receiver.has_value(), call.receiver.value_or(0),
                               Args{});
}

// The container's open (0) or close (1) sound, set through the command that
// takes both.
template <int WHICH>
CommandResult container_sound(Game& game, const DispatchCall& call) {
  const ScriptValue* s = arg(call.args, 0);
  // A missing sound, or an argument that is not a reference, is passed on as the null reference
  // and does not stop the call.
  const FormId sound = s != nullptr && s->is_ref() ? s->as_ref()->id : 0;
  // The container in the second argument wins over the receiver; with neither, 0 is passed on.
  const FormId container = ref_arg(call.args, 1).value_or(call.receiver.value_or(0));
  // The order is the one "setcontainersound" expects: container, which sound, sound form.
  // container_sound<1> thus sends the container, 1 and the sound. What that command answers is
  // dropped, and this one answers 0.
  const ScriptValue forwarded[] = {ScriptValue::ref(container), ScriptValue::num(WHICH), ScriptValue::ref(sound)};
  (void)call_function_by_name(game, call.context, "setcontainersound", false, 0, Args(forwarded));
  return number(0);
}

CommandResult is_new_game(Game& game, const DispatchCall&) {
  // Without module state there is no flag to read, and the answer is 0.
  return number(state_if(game) ? state_if(game)->new_game_flag : 0);
}

// Most of the HUD and menu names touch state this game keeps none of and
// answer a fixed value.
constexpr ModuleCommand COMMANDS[] = {
    {"ejectweapon", answer_zero},
    {"initminimap", answer_zero},
    {"resetclouds", answer_zero},
    {"isanimqueued", answer_zero},
    {"addperkentry", answer_zero},
    {"hudbargetpos", answer_zero},
    {"queuenextanim", answer_zero},
    {"setitemfilter", answer_zero},
    {"swapobjectlod", answer_zero},
    {"updateminimap", answer_zero},
    {"executescript", answer_zero},
    {"getniftypebyid", answer_zero},
    {"isattackqueued", answer_zero},
    {"inititemfilter", answer_zero},
    {"showingoffenable", answer_zero},
    {"toggledepthclear", answer_zero},
    {"setwindspeedmult", answer_zero},
    {"scrollmousewheel", answer_zero},
    {"gettranslatedpos", answer_zero},
    {"removeanimtextkey", answer_zero},
    {"spawntempparticle", answer_zero},
    {"getnoequipshowoff", answer_zero},
    {"setnoequipshowoff", answer_zero},
    {"showingoffdisable", answer_zero},
    {"setblocktransform", answer_zero},
    {"togglenozposreset", answer_zero},
    {"showlevelupmenuex", answer_zero},
    {"copyanimpriorities", answer_zero},
    {"getcurrentdialogue", answer_zero},
    {"getswitchnodeindex", answer_zero},
    {"getpackedplayerfov", answer_zero},
    {"initrockitlauncher", answer_zero},
    {"setondamagecalcflag", answer_zero},
    {"togglenodecollision", answer_zero},
    {"reloadcloudtextures", answer_zero},
    {"ccctaskpackageflags", answer_zero},
    {"istemporaryreference", answer_zero},
    {"setlevelupmenupoints", answer_zero},
    {"calculateshotspersec", answer_zero},
    {"reloadcharcontroller", answer_zero},
    {"setaniminterppriority", answer_zero},
    {"setweapadditionalflag", answer_zero},
    {"getcalculatedposframe", answer_zero},
    {"topicreplacetopicinfo", answer_zero},
    {"suppressquestmessages", answer_zero},
    {"clearmodelalttextures", answer_zero},
    {"transformworldtolocal", answer_zero},
    {"setweapadditionalfloat", answer_zero},
    {"getliveeffectbasetrait", answer_zero},
    {"getscriptblockdisabled", answer_zero},
    {"setscriptblockdisabled", answer_zero},
    {"togglenomovementcombat", answer_zero},
    {"settexturetransformkey", answer_zero},
    {"registercustomanimgroup", answer_zero},
    {"supgetconditionvarfloat", answer_zero},
    {"unlockrecipemenuquantity", answer_zero},
    {"enableimprovedrecipemenu", answer_zero},
    {"setdismemberedlimbvelocity", answer_zero},
    {"getlevelupmenuunspentpoints", answer_zero},
    {"setfactioncombatreactiontemp", answer_zero},
    {"getnifblocktranslationtovars", answer_zero},
    {"getrecipemenunumsubcategories", answer_zero},
    {"setliveeffectmagnitudemodifier", answer_zero},
    {"setdialogresponseoverridevalues", answer_zero},
    {"setanimadditiveinterpsweightmult", answer_zero},
    {"setmusictypepath", answer_one},
    {"getcamerashotpath", answer_one},
    {"setcamerashotpath", answer_one},
    {"erasecurrentanimaction", answer_one},
    {"getquesttargetschanged", answer_one},
    {"getextraaccuracypenaltymult", answer_one},
    {"setextraaccuracypenaltymult", answer_one},
    {"removeextraaccuracypenaltymult", answer_one},
    {"setmedialocationcontrolleroverride", answer_one},
    {"clearmedialocationcontrolleroverride", answer_one},
    {"getanimhandtype", answer_minus_one},
    {"getanimtextkeytime", answer_minus_one},
    {"getactorcoverstate", answer_minus_one},
    {"hudbarsetforcehide", answer_minus_one},
    {"getaniminterppriority", answer_minus_one},
    {"getweapadditionalfloat", answer_minus_one},
    {"thisanim", answer_empty_text},
    {"thisanimdir", answer_empty_text},
    {"getnifstringbyid", answer_empty_text},
    {"getbodypartvatstarget", answer_empty_text},
    {"sayto_getquest", answer_null_ref},
    {"sayto_getspeakingactor", answer_null_ref},
    {"createidleanimform", answer_null_ref},
    {"getnifchildrenidsbyid", answer_no_array},
    {"getobjectiveteleportlinks", answer_no_array},
    {"comparenifblocks", answer_new_list},
    {"getcollisionnodes", answer_new_list},
    {"geteligibleperksex", answer_new_list},
    {"getnifchildrenidsbyname", answer_new_list},
    {"getpipboyradiovoiceentrydata", answer_new_list},
    {"getactorcoverinfo", answer_new_string_map},
    {"getcameramovement", camera_movement},
    {"isjumping_broken", is_jumping_broken},
    {"setcontaineropensound", container_sound<0>},
    {"setcontainerclosesound", container_sound<1>},
    {"playgroupalt", play_group_alt},
    {"getanimweight", anim_weight},
    {"isanimadditive", is_anim_additive},
    {"getanimpathbysequencetype", anim_path_by_sequence_type},
    {"setanimcycletype", anim_file_check},
    {"setanimdestframe", anim_file_check},
    {"isnewgame", is_new_game},
    {"togglehiteffects", toggle_hit_effects},
    {"messageexaltshowoff", message_ex_alt_showoff},
    {"getracevoice", race_form<true>},
    {"setracevoice", set_race_form<true>},
    {"getraceagerace", race_form<false>},
    {"setraceagerace", set_race_form<false>},
    {"basecopyfacegenfrom", base_copy_facegen_from},
    {"getcasinodecktexture", get_casino_deck_texture},
    {"setcasinodecktexture", set_casino_deck_texture},
    {"hasactionref", has_action_ref_command},
    {"getequippedarmorrefs", equipped_armor_refs},
    {"topicgettopicinfoquest", topic_info_quest},
    {"getworldmapposmults", world_map_pos_mults},
    {"getworldoffsetposarray", world_offset_pos},
    {"getfunccodebyname", func_code_by_name},
    {"getfuncnamebycode", func_name_by_code},
    {"getarrayvalue", array_value_at_number_key},
    {"stringcontainsonlyascii", only_ascii},
    {"getdirectoryfiles", directory_files_command},
    // The bulletin-board, update-checker and debugging plugins would reach the network or a log: each
    // answers 0 and does nothing.
    {"bbpostmessage", answer_zero},
    {"bbreturnallmessagestodefaultcell", answer_zero},
    {"bboncellchange", answer_zero},
    {"bbgetinfoforreference", answer_zero},
    {"bbisreferencenote", answer_zero},
    {"bbnexusapikeyexist", answer_zero},
    {"bbapikeyexist", answer_zero},
    {"bbgetbbkey", answer_zero},
    {"bbisbbloaded", answer_zero},
    {"bbaremessagesfetched", answer_zero},
    {"bbgetusermessages", answer_zero},
    {"bbdeleteusermessage", answer_zero},
    {"bblikemessage", answer_zero},
    {"bbistexteditmenuactive", answer_zero},
    {"bbgettextmenustring", answer_zero},
    {"bbgetuserinfo", answer_zero},
    {"bbsettextmenutitle", answer_zero},
    {"bbreportmessage", answer_zero},
    {"bbhidemessage", answer_zero},
    {"bbgetcurrentnotesincell", answer_zero},
    {"updatecheckercheckforupdates", answer_zero},
    {"updatecheckerreturnarray", answer_zero},
    {"getsupdatecheckercurrentstage", answer_zero},
    {"getsupdatecheckerdonestage", answer_zero},
    {"getpastebinreaderdonestage", answer_zero},
    {"getpastebinreadercurrentstage", answer_zero},
    {"suptest", answer_zero},
    {"erdtestfunc", answer_zero},
    {"lunettecmd", answer_zero},
    {"refaddrxdata", answer_zero},
    {"nullargs", answer_zero},
    {"knvsereset", answer_zero},
    {"dumptileinfochilds", answer_zero},
    {"supwritetolog", answer_zero},
};
// The packed names are made from the same table that dispatch uses, at compile time, so a row
// added above reaches both and neither can drift from the other.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// An edit from the setters comes first, looked up under the race's own id, so changing a clone
// leaves its source alone. It is shared by both getters, which turn an empty result into the null
// reference.
std::optional<FormId> race_default_form(const Game& game, FormId race, bool voice, bool second) {
  const auto& edits = race_form_edits(game).race_form_overrides;
  if (auto it = edits.find({race, voice ? 1 : 0, second ? 1 : 0}); it != edits.end()) return it->second;
  // A cloned race reads its source's record.
  const FormId record = clone_source(game, race);
  // The flag picks "female" over "male" within VTCK for a voice, and YNAM over ONAM for the other
  // kind. A value that is missing or not text gives nothing.
  const esm::Value* v = voice ? record_value(game.data, record, "VTCK", second ? "female" : "male")
                              : record_value(game.data, record, second ? "YNAM" : "ONAM", "");
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return form_id_of_text(v->get_ref<const std::string&>());
}

constinit const CommandNames ANIM_UI_MISC_NAMES = PACKED.names();

// The span views a constant table that lives as long as the program, so callers may keep it.
std::span<const ModuleCommand> anim_ui_misc_command_list() { return COMMANDS; }

CommandResult anim_ui_misc_commands(Game& game, const DispatchCall& call) {
  if (call.name.ends_with("_old")) {
    // No command's own name ends in "_old", so each suffix would only come
    // back here: all of them go at once and the plain name is asked once,
    // however many a line stacks up.
    std::string_view name = call.name;
    while (name.ends_with("_old")) name.remove_suffix(4);
    // The plain name goes through the general call by name and not straight to this table, with
    // receiver, context and arguments unchanged. "getanimweight_old_old" thus ends up as one call
    // of "getanimweight". The shortened name is a view into call.name, so it needs that text to
    // stay alive during the call.
    return call_function_by_name(game, call.context, name, call.receiver.has_value(), call.receiver.value_or(0),
                                 call.args);
  }
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
