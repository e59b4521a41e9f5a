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

const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue* a = arg(args, i);
  return a != nullptr && a->is_str() ? &a->as_str()->text : nullptr;
}

std::uint32_t new_empty(Game& game, ArrayKind kind) { return script::new_array(game.arrays, kind, {}); }

CommandResult new_list_of(Game& game, std::vector<ScriptValue> values) {
  return value(new_array_from_values(game, std::move(values)));
}

const AnimUiMiscState* state_if(const Game& game) { return game.modules.find<AnimUiMiscState>(); }

// ---- animations -------------------------------------------------------------------

std::optional<std::string> anim_group_name(const Game& game, std::uint16_t code) {
  std::optional<std::string_view> n = game.data.script_library.script_var_name("anim_group", code);
  if (!n) return std::nullopt;
  return std::string(*n);
}

CommandResult play_group_alt(Game& game, std::optional<FormId> receiver, Args args) {
  if (!receiver || args.empty()) return number(0);
  std::uint16_t code = 0;
  if (const std::optional<double> x = number_arg(args, 0)) {
    code = saturate_cast<std::uint16_t>(*x);
  } else if (const std::string* t = text_arg(args, 0)) {
    const std::optional<std::uint16_t> found = anim_group_lookup(game, *t);
    if (!found) return number(0);
    code = *found;
  } else {
    return number(0);
  }
  const std::int32_t mode = saturate_cast<std::int32_t>(number_arg(args, 1).value_or(0));
  const std::uint8_t mode_byte = mode == 1 ? 1 : mode == 2 ? 2 : 0;
  play_anim_group(game, AnimGroupRequest{anim_group_name(game, code), *receiver, code, mode_byte});
  return number(1);
}

std::string path_arg_key(Args args) {
  const std::string* t = text_arg(args, 0);
  return t == nullptr ? std::string() : anim_path_key(*t);
}

CommandResult anim_weight(const Game& game, std::optional<FormId> receiver, Args args) {
  const FormId actor = receiver.value_or(PLAYER);
  const std::string path = path_arg_key(args);
  const std::uint8_t view = current_view(game, actor);
  auto it = game.active_anims.find(ActiveAnimKey{actor, view, path});
  if (it == game.active_anims.end() && actor == PLAYER)
    it = game.active_anims.find(ActiveAnimKey{actor, static_cast<std::uint8_t>(view ^ 1), path});
  if (it != game.active_anims.end()) return number(static_cast<double>(it->second.weight));
  if (auto w = game.sequence_weights.find({actor, path}); w != game.sequence_weights.end()) return number(w->second);
  return number(0);
}

bool additive_anim_entry(const Game& game, FormId actor, std::uint8_t view, const std::string& path) {
  if (game.additive_anims_by_view.contains({actor, view, path})) return true;
  auto it = game.additive_anims.find({actor, path});
  return it != game.additive_anims.end() && it->second.view == view;
}

CommandResult is_anim_additive(const Game& game, std::optional<FormId> receiver, Args args) {
  const FormId actor = receiver.value_or(PLAYER);
  const std::string path = path_arg_key(args);
  const std::uint8_t view = current_view(game, actor);
  if (additive_anim_entry(game, actor, view, path)) return number(1);
  if (actor == PLAYER && additive_anim_entry(game, actor, view ^ 1, path)) return number(1);
  return number(game.additive_anims.contains({actor, path}) ? 1 : 0);
}

CommandResult anim_path_by_sequence_type(const Game& game, std::optional<FormId> receiver, Args args) {
  if (!receiver) return failed("GetAnimPathBySequenceType: no actor");
  if (const std::optional<double> type = number_arg(args, 0); type && !(*type == 0)) return text("");
  const AnimFileList* files = anim_group_entry_player(game, *receiver);
  if (files == nullptr || files->empty()) return text("");
  return text(files->front());
}

CommandResult anim_file_check(Args args) {
  const std::string* t = text_arg(args, 0);
  return number(anim_path_exists(t == nullptr ? std::string_view{} : std::string_view(*t)) ? 1 : 0);
}

// ---- actors, races, casinos, the world map ----------------------------------------

CommandResult toggle_hit_effects(Game& game, Args args) {
  AnimUiMiscState& s = anim_ui_misc_state(game);
  const bool were_on = s.hit_effects_disabled == 0;
  if (const std::optional<double> on = number_arg(args, 0)) s.hit_effects_disabled = *on == 0 ? 1 : 0;
  return number(were_on ? 1 : 0);
}

CommandResult message_ex_alt_showoff(Game& game) {
  AnimUiMiscState& s = anim_ui_misc_state(game);
  if (s.queued_corner_messages == 0 && s.corner_message_hold == 0) s.corner_message_end = game.time + 2.0;
  ++s.queued_corner_messages;
  return number(0);
}

CommandResult race_form(const Game& game, Args args, bool voice) {
  const std::optional<FormId> race = ref_arg(args, 0);
  const std::optional<double> second = number_arg(args, 1);
  if (args.size() < 2 || !race || !second) return reference(0);
  return reference(race_default_form(game, *race, voice, *second != 0).value_or(0));
}

CommandResult set_race_form(Game& game, Args args, bool voice) {
  const std::optional<FormId> race = ref_arg(args, 0);
  const std::optional<double> second = number_arg(args, 1);
  const std::optional<FormId> form = ref_arg(args, 2);
  if (args.size() >= 3 && race && second && form)
    race_form_edits(game).race_form_overrides[{*race, voice ? 1 : 0, *second != 0 ? 1 : 0}] = *form;
  return number(0);
}

CommandResult base_copy_facegen_from(Game& game, Args args) {
  const std::optional<FormId> target = ref_arg(args, 0);
  const std::optional<FormId> source = ref_arg(args, 1);
  if (target && source && *target != *source && has_record_type(game.data, *target, "NPC_") &&
      has_record_type(game.data, *source, "NPC_"))
    face_gen_sources(game).facegen_sources[*target] = *source;
  return number(1);
}

std::optional<std::string> casino_deck_texture(const Game& game, FormId casino, std::uint64_t index) {
  if (const AnimUiMiscState* s = state_if(game))
    if (auto it = s->casino_deck_textures.find({casino, index}); it != s->casino_deck_textures.end()) return it->second;
  const std::vector<const esm::Value*> icons = record_values(game.data, clone_source(game, casino), "ICO2");
  if (index < icons.size() && icons[index]->is_string()) return icons[index]->get<std::string>();
  return std::nullopt;
}

CommandResult get_casino_deck_texture(const Game& game, Args args) {
  if (args.empty()) return text("");
  std::uint64_t index = 0;
  if (const std::optional<double> i = number_arg(args, 1))
    index = static_cast<std::uint64_t>(std::max<std::int64_t>(0, saturate_cast<std::int64_t>(*i)));
  const std::optional<FormId> casino = ref_arg(args, 0);
  if (!casino) return text("");
  return text(casino_deck_texture(game, *casino, index).value_or(""));
}

CommandResult set_casino_deck_texture(Game& game, Args args) {
  const std::optional<FormId> casino = ref_arg(args, 0);
  if (!casino || !has_record_type(game.data, clone_source(game, *casino), "CSNO")) return number(0);
  const std::optional<double> i = number_arg(args, 1);
  if (!i) return number(0);
  const std::int64_t index = saturate_cast<std::int64_t>(*i);
  if (index < 0) return number(0);
  const std::string* t = text_arg(args, 2);
  anim_ui_misc_state(game).casino_deck_textures[{*casino, static_cast<std::uint64_t>(index)}] = t == nullptr ? "" : *t;
  return number(1);
}

bool has_action_ref(const Game& game, const CommandContext& context, std::optional<FormId> receiver) {
  if (!receiver) return false;
  const FormId r = *receiver;
  if (context.self_ref == r && context.action_ref.value_or(0) != 0) return true;
  if (game.last_activators.contains(r)) return true;
  if (const ActorEntry* e = actor_entry(game, r)) {
    if (e->furniture) return true;
    if (r != PLAYER && e->current_package) return true;
  }
  if (const std::optional<FormId> base = resolve_form_id(game, r))
    if (has_record_type(game.data, *base, "DOOR") && base_script(game, *base)) return true;
  return false;
}

CommandResult equipped_armor_refs(Game& game, std::optional<FormId> receiver) {
  if (!receiver) return value(ScriptValue::array(new_empty(game, ArrayKind::List)));
  auto inv = sim::inventory_mut(game.sim, *receiver);
  if (!inv) return value(ScriptValue::array(new_empty(game, ArrayKind::List)));
  std::vector<FormId> kept;
  for (const auto& [item, stacks] : (*inv)->items)
    if (has_record_type(game.data, clone_source(game, item), "ARMO"))
      for (const snap::ItemStack& stack : stacks)
        if (stack.count != 0) kept.push_back(item);
  std::vector<ScriptValue> refs;
  refs.reserve(kept.size());
  for (const FormId item : kept) {
    Result<FormId> ref = temp_inventory_ref(game, *receiver, item);
    if (!ref) return failed(ref.error().message);
    refs.push_back(ScriptValue::ref(*ref));
  }
  return new_list_of(game, std::move(refs));
}

CommandResult topic_info_quest(const Game& game, Args args) {
  const std::optional<FormId> info = ref_arg(args, 0);
  if (!info) return reference(0);
  auto it = game.data.dialogue_entries.find(*info);
  if (it == game.data.dialogue_entries.end()) return reference(0);
  return reference(info_quest(it->second).value_or(0));
}

std::optional<std::int32_t> map_bound(const Game& game, FormId worldspace, std::string_view field) {
  const std::optional<ScriptValue> v = get_form_field(game, worldspace, "MNAM", field);
  if (!v || !v->is_num()) return std::nullopt;
  return saturate_cast<std::int32_t>(v->as_num()->value);
}

CommandResult world_map_pos_mults(Game& game, std::optional<FormId> receiver) {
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
  const auto span = [](std::int32_t a, std::int32_t b) {
    const std::int32_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    return d >= 1 && d <= 2147483646 ? static_cast<double>(d) + 1 : 1.0;
  };
  const double width = span(*se_x, *nw_x);
  const double height = span(*nw_y, *se_y);
  const double mx = ((x / 4096 - *nw_x) / width - 0.5) * 0.796875 + 0.5;
  // In 64-bit floats: nw_cell_y + 1 overflows 32 bits at the largest bound.
  const double my = ((static_cast<double>(*nw_y) + 1 - y / 4096) / height - 0.5) * 0.796875 + 0.5;
  return new_list_of(game, {ScriptValue::num(0), ScriptValue::num(mx), ScriptValue::num(my)});
}

CommandResult world_offset_pos(Game& game, std::optional<FormId> receiver) {
  std::array<float, 3> pos{};
  if (receiver)
    if (auto ref = sim::ref_mut(game.sim, *receiver)) pos = {(*ref)->pos[0], (*ref)->pos[1], (*ref)->pos[2]};
  return new_list_of(game, {ScriptValue::num(pos[0]), ScriptValue::num(pos[1]), ScriptValue::num(pos[2])});
}

// ---- command names, arrays, texts, folders ----------------------------------------

CommandResult func_code_by_name(Args args) {
  const std::string* t = text_arg(args, 0);
  const std::optional<std::uint32_t> code = opcode_by_name(ascii_lowercase(t == nullptr ? "" : *t));
  return number(code ? static_cast<double>(*code) : -1);
}

CommandResult func_name_by_code(const Game& game, Args args) {
  const std::optional<double> x = number_arg(args, 0);
  if (!x || !(*x >= 0)) return failed("GetFuncNameByCode: no such command");
  const auto code = saturate_cast<std::uint32_t>(*x);
  if (std::optional<std::string> n = command_name_by_code(game, code)) return text(std::move(*n));
  return failed(fmt::format("GetFuncNameByCode: no command {}", code));
}

CommandResult array_value_at_number_key(Game& game, Args args) {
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

CommandResult only_ascii(Args args) {
  const std::string* t = text_arg(args, 0);
  if (t == nullptr) return number(0);
  return number(std::ranges::all_of(*t, [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ? 1 : 0);
}

CommandResult directory_files_command(Game& game, Args args) {
  const std::string* t = text_arg(args, 0);
  std::string path = t == nullptr ? std::string() : *t;
  std::ranges::replace(path, '/', '\\');
  std::vector<ScriptValue> names;
  // A script names Data folders only: a drive, a leading separator or a "."
  // or ".." part lists nothing.
  if (check_relative_path({}, path))
    for (std::string& n : directory_files(path)) names.push_back(ScriptValue::str(std::move(n)));
  return new_list_of(game, std::move(names));
}

// ---- the fixed answers and the re-dispatches --------------------------------------

std::optional<CommandResult> fixed_answer(Game& game, std::string_view name) {
  if (AUM_ZERO_NAMES.find(name)) return number(0);
  if (AUM_ONE_NAMES.find(name)) return number(1);
  if (AUM_MINUS_ONE_NAMES.find(name)) return number(-1);
  if (AUM_EMPTY_TEXT_NAMES.find(name)) return text("");
  if (AUM_NULL_REF_NAMES.find(name)) return reference(0);
  if (AUM_NO_ARRAY_NAMES.find(name)) return value(ScriptValue::array(0));
  if (AUM_NEW_LIST_NAMES.find(name)) return value(ScriptValue::array(new_empty(game, ArrayKind::List)));
  if (AUM_NEW_STRING_MAP_NAMES.find(name))
    return value(ScriptValue::array(new_empty(game, ArrayKind::StringMap)));
  return std::nullopt;
}

CommandResult container_sound(Game& game, const CommandContext& context, std::optional<FormId> receiver, Args args,
                              double which) {
  const ScriptValue* s = arg(args, 0);
  const FormId sound = s != nullptr && s->is_ref() ? s->as_ref()->id : 0;
  const FormId container = ref_arg(args, 1).value_or(receiver.value_or(0));
  const ScriptValue forwarded[] = {ScriptValue::ref(container), ScriptValue::num(which), ScriptValue::ref(sound)};
  (void)call_function_by_name(game, context, "setcontainersound", false, 0, Args(forwarded));
  return number(0);
}

}  // namespace

std::optional<FormId> race_default_form(const Game& game, FormId race, bool voice, bool second) {
  const auto& edits = race_form_edits(game).race_form_overrides;
  if (auto it = edits.find({race, voice ? 1 : 0, second ? 1 : 0}); it != edits.end()) return it->second;
  // A cloned race reads its source's record.
  const FormId record = clone_source(game, race);
  const esm::Value* v = voice ? record_value(game.data, record, "VTCK", second ? "female" : "male")
                              : record_value(game.data, record, second ? "YNAM" : "ONAM", "");
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return form_id_of_text(v->get_ref<const std::string&>());
}

CommandResult anim_ui_misc_commands(Game& game, const CommandContext& context, std::string_view name, bool, FormId,
                                    std::optional<FormId> receiver, Args args) {
  if (NOOP_COMMAND_NAMES.find(name)) return number(0);
  if (name.ends_with("_old")) {
    // No command's own name ends in "_old", so each suffix would only come
    // back here: all of them go at once and the plain name is asked once,
    // however many a line stacks up.
    while (name.ends_with("_old")) name.remove_suffix(4);
    return call_function_by_name(game, context, name, receiver.has_value(), receiver.value_or(0), args);
  }
  if (name.size() < 8 || name.size() > 36 || name.size() == 10 || name.size() == 33 || name.size() == 35)
    return CommandResult{CommandResult::NotMine{}};
  if (std::optional<CommandResult> r = fixed_answer(game, name)) return std::move(*r);
  if (!AUM_OWN_NAMES.find(name)) return CommandResult{CommandResult::NotMine{}};

  if (name == "getcameramovement") {
    std::vector<ArrayElement> zeros;
    for (int i = 0; i < 3; ++i) zeros.emplace_back(ArrayKey(static_cast<double>(i)), ScriptValue::num(0));
    return value(ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, std::move(zeros))));
  }
  if (name == "isjumping_broken")
    return call_function_by_name(game, context, "isinair", receiver.has_value(), receiver.value_or(0), Args{});
  if (name == "setcontaineropensound") return container_sound(game, context, receiver, args, 0);
  if (name == "setcontainerclosesound") return container_sound(game, context, receiver, args, 1);

  if (name == "playgroupalt") return play_group_alt(game, receiver, args);
  if (name == "getanimweight") return anim_weight(game, receiver, args);
  if (name == "isanimadditive") return is_anim_additive(game, receiver, args);
  if (name == "getanimpathbysequencetype") return anim_path_by_sequence_type(game, receiver, args);
  if (name == "setanimcycletype" || name == "setanimdestframe") return anim_file_check(args);

  if (name == "isnewgame") return number(state_if(game) ? state_if(game)->new_game_flag : 0);
  if (name == "togglehiteffects") return toggle_hit_effects(game, args);
  if (name == "messageexaltshowoff") return message_ex_alt_showoff(game);
  if (name == "getracevoice") return race_form(game, args, true);
  if (name == "getraceagerace") return race_form(game, args, false);
  if (name == "setracevoice") return set_race_form(game, args, true);
  if (name == "setraceagerace") return set_race_form(game, args, false);
  if (name == "basecopyfacegenfrom") return base_copy_facegen_from(game, args);
  if (name == "getcasinodecktexture") return get_casino_deck_texture(game, args);
  if (name == "setcasinodecktexture") return set_casino_deck_texture(game, args);
  if (name == "hasactionref") return number(has_action_ref(game, context, receiver) ? 1 : 0);
  if (name == "getequippedarmorrefs") return equipped_armor_refs(game, receiver);
  if (name == "topicgettopicinfoquest") return topic_info_quest(game, args);
  if (name == "getworldmapposmults") return world_map_pos_mults(game, receiver);
  if (name == "getworldoffsetposarray") return world_offset_pos(game, receiver);

  if (name == "getfunccodebyname") return func_code_by_name(args);
  if (name == "getfuncnamebycode") return func_name_by_code(game, args);
  if (name == "getarrayvalue") return array_value_at_number_key(game, args);
  if (name == "stringcontainsonlyascii") return only_ascii(args);
  return directory_files_command(game, args);  // getdirectoryfiles, the last of the own names
}

}  // namespace ziz::game
