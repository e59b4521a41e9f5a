/*
 * Carries out script commands on references, cameras, projectiles, effects and animation
 * sequences. A call enters through nvse_jip14_commands, which runs it against the COMMANDS table;
 * on_ref unwraps the calling reference for the handlers that need one, and the handler reads its
 * arguments by position. Some handlers act at once through other modules, some queue work in the
 * game's pending lists, and the rest record values in Jip14State. Arguments are checked before the
 * state they would change, and a refused call answers 0, -1 or a null reference depending on the
 * command.
 */
#include "ziz/game/extender/nvse_jip14/nvse_jip14.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/nif_models.hpp"
#include "ziz/game/actors/refresh.hpp"
#include "ziz/game/anim/anim_clocks.hpp"
#include "ziz/game/anim/anim_paths.hpp"
#include "ziz/game/anim/overrides.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip/args.hpp"
#include "ziz/game/extender/nvse_jip14/jip14_state.hpp"
#include "ziz/game/functions/visual_functions.hpp"
#include "ziz/game/rules/sound.hpp"
#include "ziz/game/rules/worn_enchantments.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/vars.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

Jip14State& jip14_state(Game& game) { return game.modules.get<Jip14State>(); }

// Lets a query read the state without making it. Handlers that hold a mutable Game choose this
// overload with std::as_const.
const Jip14State& jip14_state(const Game& game) { return game.modules.get_or_empty<Jip14State>(); }

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;
// The shared answer for a refused call and also for a command that has nothing to report, so for
// many commands a script can't tell the two apart.
const CommandResult ZERO = number(0);

using readers::finite_arg;
// Gives null when the argument is absent or is not a string. The pointer looks into `args`, so it
// must not outlive them.
const std::string* text(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}
// Negative numbers become 0 before the conversion to unsigned: -5 gives 0.
std::uint32_t u32_of(double x) { return saturate_cast<std::uint32_t>(std::max(x, 0.0)); }

// ---- actors and references ----

CommandResult play_idle_ex(Game& game, FormId actor, Args args) {
  // An idle with children is treated as the root of a tree and one idle is picked from it; an idle
  // without children is requested as it is. If the tree yields no pick, nothing is requested.
  // Without an idle argument the choice is left entirely to request_idle_pick.
  if (const std::optional<FormId> idle = arg_form_id(args, 0)) {
    auto children = game.data.idles_by_parent.find(*idle);
    std::optional<FormId> chosen = *idle;
    if (children != game.data.idles_by_parent.end() && !children->second.empty())
      chosen = pick_idle_from_tree(game, actor, *idle);
    if (chosen) (void)request_idle(game, actor, *chosen, 0, 2);
    return ZERO;
  }
  request_idle_pick(game, actor);
  return ZERO;
}

CommandResult fire_weapon_ex(Game& game, FormId actor, Args args) {
  const std::optional<FormId> weapon = arg_form_id(args, 0);
  if (!weapon) return ZERO;
  std::optional<std::array<float, 3>> node;
  if (const std::string* name = text(args, 1)) node = nif_block_position(game, actor, *name);
  // The shot is queued, not fired here. The flag tells a node found at the origin from no node,
  // because the position is filled with zeros in both cases.
  game.pending_actions.emplace_back(FireWeaponAction{actor, *weapon, node.has_value(), node.value_or(std::array<float, 3>{})});
  return ZERO;
}

CommandResult dismember_limb(Game& game, FormId actor, Args args) {
  const std::optional<double> limb = finite_arg(args, 0);
  if (!limb) return ZERO;
  const auto index = saturate_cast<std::int32_t>(*limb);
  // The sign is tested on the number as given, so -0.5 is refused and can't pass as limb 0 after
  // conversion. Accepted indexes are 0 to 13.
  if (*limb < 0 || index >= 14) return ZERO;
  game.pending_actions.emplace_back(DismemberActor{actor, index, std::nullopt});
  return ZERO;
}

CommandResult play_sound_3d_node(Game& game, FormId actor, Args args) {
  const std::optional<FormId> sound = arg_form_id(args, 0);
  const std::string* node = text(args, 1);
  if (!sound || node == nullptr) return ZERO;
  // The request goes out whatever the node lookup answers; only a missing sound or node name stops
  // it.
  SoundRequest request{actor, nif_block_position(game, actor, *node), *sound, 0, false};
  play_sound_event(game, request);
  return ZERO;
}

CommandResult swap_texture_ex(Game& game, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  const std::string* block = text(args, 1);
  const std::string* path = text(args, 2);
  const std::optional<double> mode = finite_arg(args, 3);
  // The fourth argument has no default: it must be present and exactly 0, otherwise the texture is
  // left alone.
  if (!target || block == nullptr || path == nullptr || !mode || *mode != 0) return ZERO;
  swap_texture_of(game, *target, *block, *path);
  return ZERO;
}

CommandResult set_model_path(Game& game, FormId ref, Args args) {
  const std::string* given = text(args, 0);
  if (given == nullptr || given->empty()) {
    // A missing, non-string or empty path stores an empty entry and does not erase the key, so a
    // cleared path stays distinct from a reference that was never given one.
    jip14_state(game).model_path_overrides.insert_or_assign(ref, std::nullopt);
    return ZERO;
  }
  std::string path = *given;
  std::ranges::replace(path, '/', '\\');
  // Slashes are unified first so that either style of prefix is recognised: "Meshes/armor/a.nif"
  // becomes "Meshes\armor\a.nif" and is stored as "armor\a.nif". One leading prefix is removed, in
  // any letter case.
  if (path.size() >= 7 && iequals(std::string_view(path).substr(0, 7), "meshes\\")) path.erase(0, 7);
  jip14_state(game).model_path_overrides.insert_or_assign(ref, std::move(path));
  return ZERO;
}

CommandResult is_spell_target_list(Game& game, FormId actor, Args args) {
  const std::optional<FormId> list = arg_form_id(args, 0);
  if (!list) return ZERO;
  // The cost of expanding the list is charged before the list is expanded. When the charge is
  // refused the answer is 0, the same as for no match.
  if (!charge_work(game, form_list_work(game, *list))) return ZERO;
  const std::vector<FormId> members = form_list_members(game, *list);
  // No member can match: a form that is no list leaves the actor's effects
  // as they stand.
  if (members.empty()) return ZERO;
  // The whole equipment refresh, so that the abilities of the actor's race
  // and base stand among its effects before they are read.
  refresh_actor_equipment(game, actor);
  // The list is compared with the source of each effect on this actor, and the first match settles
  // the answer.
  for (const ActiveEffect& e : game.effects)
    if (e.target == actor && std::ranges::find(members, e.source) != members.end()) return number(1);
  return ZERO;
}

// ---- primitives ----

std::optional<std::uint8_t> primitive_axis(Args args) {
  // Turns an axis argument into an index 0 to 2 for the bounds array. It takes the index itself,
  // the character code of X, Y or Z in either case, or a one-letter string.
  if (args.empty()) return std::nullopt;
  if (const ScriptValue::Num* n = args[0].as_num()) {
    const double x = n->value;
    if (x >= 0 && x < 3) return saturate_cast<std::uint8_t>(x);
    // Adding 8 brings both letter cases to the same remainder modulo 32: 88 gives 96 and 120 gives
    // 128, both 0 for X; 90 gives 98 and 122 gives 130, both 2 for Z.
    for (double code : {88.0, 89.0, 90.0, 120.0, 121.0, 122.0})
      if (x == code) return static_cast<std::uint8_t>((saturate_cast<int>(code) + 8) % 32);
    return std::nullopt;
  }
  if (const ScriptValue::Str* s = args[0].as_str(); s != nullptr && s->text.size() == 1) {
    const char c = ascii_lower(s->text[0]);
    if (c >= 'x' && c <= 'z') return static_cast<std::uint8_t>(c - 'x');
  }
  return std::nullopt;
}

// The run-time primitive, else the placed reference's own.
std::optional<Primitive> primitive_of(const Game& game, FormId ref) {
  // The result is a copy, so a caller that changes it must store it back. A run-time entry hides
  // the placed primitive completely; the two are not merged.
  const auto& primitives = jip14_state(game).primitives;
  if (auto it = primitives.find(ref); it != primitives.end()) return it->second;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref); placed != nullptr && placed->extras->primitive)
    return Primitive{placed->extras->primitive->bounds,
                     static_cast<std::uint8_t>(placed->extras->primitive->type_number())};
  return std::nullopt;
}

CommandResult add_primitive(Game& game, FormId ref, Args args) {
  const auto kind_arg = finite_arg(args, 0);
  const auto x = finite_arg(args, 1), y = finite_arg(args, 2), z = finite_arg(args, 3);
  if (!kind_arg || !x || !y || !z) return ZERO;
  // Out-of-range kinds are clamped into a byte and then fail the 1 to 3 test below: -4 ends as 0
  // and 300 as 255.
  const auto kind = saturate_cast<std::uint8_t>(std::clamp(*kind_arg, 0.0, 255.0));
  const std::optional<FormId> base = resolve_form_id(game, ref);
  if (!base || kind < 1 || kind > 3) return ZERO;
  // A base that TempCloneForm made is of the type, and has the editor id, of the form copied.
  const FormId source = clone_source(game, *base);
  const bool marker = iequals(form_label(game.data, source), "collisionmarker");
  // An activator base takes kinds 1 and 2, and kind 3 only if it is the collision marker. A base
  // of another type must be the marker, whatever the kind. So kind 3 on an ordinary activator
  // answers 0.
  const bool allowed = record_type(game.data, source) == "ACTI" ? kind < 3 || marker : marker;
  if (!allowed) return ZERO;
  // Replaces any earlier run-time primitive of this reference, bounds and kind together.
  jip14_state(game).primitives.insert_or_assign(
      ref, Primitive{{static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*z)}, kind});
  return number(1);
}

// Shared by the getter and the setter. A bad axis answers 0 for both, while a reference without a
// primitive answers -1 to the getter and 0 to the setter.
CommandResult primitive_bound(Game& game, FormId ref, Args args, bool set) {
  const std::optional<std::uint8_t> axis = primitive_axis(args);
  if (!axis) return ZERO;
  std::optional<Primitive> p = primitive_of(game, ref);
  if (!p) return number(set ? 0 : -1);
  if (!set) return number(p->bounds[*axis]);
  const std::optional<double> bound = finite_arg(args, 1);
  if (!bound) return ZERO;
  p->bounds[*axis] = static_cast<float>(*bound);
  // Stores the whole primitive, not just the changed bound. The first set on a placed primitive
  // therefore copies its kind and other two bounds into the run-time map, which is read from then
  // on. The answer is the bound after narrowing to float.
  jip14_state(game).primitives.insert_or_assign(ref, *p);
  return number(p->bounds[*axis]);
}

// ---- extra cameras ----

std::string camera_key(std::string_view name) { return ascii_lowercase(trim_white_space(name)); }

CommandResult attach_extra_camera(Game& game, std::optional<FormId> receiver, Args args) {
  Jip14State& state = jip14_state(game);
  const std::string* name = text(args, 0);
  const std::optional<double> attach = finite_arg(args, 1);
  if (name == nullptr || !attach) return ZERO;
  const std::string key = camera_key(*name);
  if (key.empty()) return ZERO;
  // Detaching needs only the name, so it works without a calling reference. It still advances the
  // stamp, but only when a camera was really removed.
  if (*attach == 0) {
    if (state.extra_cameras.erase(key) == 0) return ZERO;
    state.extra_camera_stamp += 1;
    return number(1);
  }
  if (!receiver || !receiver_is_reference(1, *receiver, game).is) return ZERO;
  auto it = state.extra_cameras.find(key);
  // The limit holds back new names only. With 8 cameras in place, attaching one of them again
  // still succeeds and moves it.
  if (it == state.extra_cameras.end() && state.extra_cameras.size() >= EXTRA_CAMERAS_MAX) return ZERO;
  std::optional<std::string> node;
  if (const std::string* n = text(args, 2)) node = std::string(trim_white_space(*n));
  state.extra_camera_stamp += 1;
  // The iterator from the lookup is still valid here, since nothing was added or removed in
  // between. An existing camera keeps its target, field of view, resolution and projection stamp;
  // only the fields below are overwritten.
  ExtraCamera& camera = it != state.extra_cameras.end() ? it->second : state.extra_cameras[key];
  // The shown name keeps its letter case, while the map key is lower case, so " Cam1 " and "cam1"
  // reach the same camera.
  camera.name = trim_white_space(*name);
  // An attach without a node name clears the node left by an earlier attach.
  camera.node = std::move(node);
  camera.ref = *receiver;
  camera.stamp = state.extra_camera_stamp;
  return number(1);
}

CommandResult project_extra_camera(Game& game, std::optional<FormId> receiver, Args args) {
  Jip14State& state = jip14_state(game);
  const std::string* name = text(args, 0);
  const std::string* target = text(args, 1);
  // An infinite field of view is above 0 and is clamped as any other; NaN is not.
  const std::optional<double> fov = readers::number_arg(args, 2);
  if (name == nullptr || target == nullptr || !fov || !(*fov > 0)) return ZERO;
  const std::string_view trimmed = trim_white_space(*target);
  const std::string key = camera_key(*name);
  if (key.empty() || trimmed.empty()) return ZERO;
  auto it = state.extra_cameras.find(key);
  // Projection needs a camera attached earlier, and the reference that camera hangs on must be in
  // the loaded area. The calling reference plays no part in this test.
  if (it == state.extra_cameras.end() || !ref_in_loaded_area(game, it->second.ref)) return ZERO;
  // The target is worked out apart from the camera, so a refusal in either branch leaves the old
  // projection intact.
  CameraTarget aim;
  // With a star the rest is a free-standing name and no calling reference is needed: "* Screen"
  // gives "Screen", and a lone "*" is refused. Without one the text is a node name, which requires
  // the caller to be a reference.
  if (trimmed.front() == '*') {
    const std::string_view rest = trim_white_space(trimmed.substr(1));
    if (rest.empty()) return ZERO;
    aim = CameraNamedTarget{std::string(rest)};
  } else {
    if (!receiver || !receiver_is_reference(1, *receiver, game).is) return ZERO;
    aim = CameraNodeTarget{std::string(trimmed)};
  }
  // A missing, non-finite or negative resolution keeps 256. Others are rounded and then held to 16
  // to 1024: 5 gives 16 and 5000 gives 1024.
  std::uint32_t resolution = 256;
  if (const std::optional<double> res = finite_arg(args, 3); res && *res >= 0)
    resolution = std::clamp(round_saturate<std::uint32_t>(*res), 16u, 1024u);
  const std::optional<double> flag = finite_arg(args, 4);
  // One counter serves attaching, detaching and projecting, so a larger stamp means a later change
  // across all cameras. Projecting sets both stamps of the camera to the same value; a later
  // attach raises `stamp` alone.
  state.extra_camera_stamp += 1;
  ExtraCamera& camera = it->second;
  camera.target = std::move(aim);
  camera.projection_stamp = state.extra_camera_stamp;
  // A field of view of 0.2 becomes 0.5, and an infinite one becomes 170.
  camera.fov = std::clamp(static_cast<float>(*fov), 0.5f, 170.0f);
  camera.resolution = resolution;
  camera.projection_flag = flag && *flag != 0 ? 1 : 0;
  camera.stamp = state.extra_camera_stamp;
  return number(1);
}

// ---- projectiles, effects, sequences ----

CommandResult add_new_effect(Game& game, Args args) {
  // Refusals answer -1 because 0 can be a real answer for an effect added at the end.
  const CommandResult refused = number(-1);
  if (args.size() < 4) return refused;
  const std::optional<FormId> item = arg_form_id(args, 0);
  const std::optional<FormId> effect = arg_form_id(args, 1);
  const std::optional<double> a2 = finite_arg(args, 2), a3 = finite_arg(args, 3);
  if (!item || !effect || !a2 || !a3) return refused;
  // Types are judged on the form a clone was copied from, but the effect is filed below under the
  // item itself, so adding to a clone does not touch its source.
  const std::optional<std::string> item_type = record_type(game.data, clone_source(game, *item));
  if (item_type != "SPEL" && item_type != "INGR" && item_type != "ALCH" && item_type != "ENCH") return refused;
  if (record_type(game.data, clone_source(game, *effect)) != "MGEF") return refused;
  snap::EffectItem e;
  e.effect = *effect;
  // Argument 3 is the magnitude, argument 2 the duration and argument 5 the optional area.
  // Argument 4 is not read.
  e.magnitude = u32_of(*a3);
  e.area = u32_of(finite_arg(args, 5).value_or(0));
  e.duration = u32_of(*a2);
  AddedEffectLists& lists = game.added_effects[*item];
  if (const std::optional<double> end = finite_arg(args, 6); end && *end != 0) {
    lists.end.push_back(std::move(e));
    // Counted after the push. With a count of 3 this branch answers 2, whereas the front branch
    // answers 3. The test for 0 keeps the unsigned subtraction from wrapping.
    const std::size_t count = magic_item_effect_count(game, *item);
    return number(count == 0 ? 0 : static_cast<double>(count - 1));
  }
  lists.front.push_back(std::move(e));
  return number(static_cast<double>(magic_item_effect_count(game, *item)));
}

CommandResult get_sequence_frequency(Game& game, FormId ref, Args args) {
  const std::string* name = text(args, 0);
  if (name == nullptr || *name == "*") return number(-1);
  const std::string key = ascii_lowercase(*name);
  // Three outcomes in rising priority: -1 for an unknown sequence, 1 for one recorded on the
  // reference, and the value from anim_sequence_frequency when there is one, even if the name is
  // not recorded.
  double result = -1;
  const auto& sequences = jip14_state(std::as_const(game)).ref_anim_sequences;
  if (auto it = sequences.find(ref); it != sequences.end())
    result = std::ranges::find(it->second, key) != it->second.end() ? 1 : -1;
  if (const std::optional<float> f = anim_sequence_frequency(game, ref, key)) result = *f;
  return number(result);
}

CommandResult set_sequence_frequency(Game& game, FormId ref, Args args) {
  const std::string* name = text(args, 0);
  const std::optional<double> value = finite_arg(args, 1);
  if (name == nullptr || !value) return ZERO;
  const double wanted = std::max(*value, 0.0);
  // 2^-150 is half the smallest positive float, so numbers up to it are set to exactly 0 and
  // larger ones go through the cast. Negative input has already become 0.
  const float frequency = wanted <= std::ldexp(1.0, -150) ? 0.0f : static_cast<float>(wanted);
  // Refused before the clocks are rebased, so a number too large for a float changes nothing.
  if (std::isinf(frequency)) return ZERO;
  // The running clocks keep the time they reached at the old frequency.
  anim_sequence_rebase(game, ref);
  game.anim_sequence_frequencies.insert_or_assign(std::pair(ref, anim_path_key(*name)), frequency);
  return ZERO;
}

// The variable's name is the text of a string variable whose id a quest
// script's variable holds; it is looked up as the store keeps it, so a
// private name finds only the calling plugin's value.
CommandResult aux_var_flt_cond(const Game& game, FormId ref, Args args, const std::optional<std::string>& mod_key) {
  // Follows a chain of lookups: quest and variable index to the held value, its id to a string,
  // that string to a variable name, and the name to the values kept for `ref`. A break at any link
  // answers 0.
  const std::optional<FormId> owner = arg_form_id(args, 0);
  const std::optional<double> index = finite_arg(args, 1);
  if (!owner || !index) return ZERO;
  const auto var = saturate_cast<std::uint16_t>(*index);
  const ScriptVarValue held = find_script_var(game, InstanceOwner::quest(*owner), var);
  const auto found = game.arrays.strings.find(script::stored_id(held));
  if (found == game.arrays.strings.end()) return ZERO;
  const std::string& name = found->second;
  // A leading star selects the temporary store, other names the lasting one.
  const script::JipStore& store = name.starts_with('*') ? game.arrays.jip_temp : game.arrays.jip;
  const auto vars = store.aux.find(ref);
  if (vars == store.aux.end()) return ZERO;
  const auto values = vars->second.find(jip::qualified_name(name, mod_key));
  if (values == vars->second.end() || values->second.empty()) return ZERO;
  // Only the first element is read, and one that is not a number answers 0.
  const ScriptValue::Num* first = values->second.front().as_num();
  return number(first != nullptr ? first->value : 0.0);
}

CommandResult set_no_gun_wobble(Game& game, FormId ref, Args args) {
  // Only a readable 0 takes the reference out of the set. A missing or unreadable argument puts it
  // in, unlike set_vats_targetable, which then changes nothing.
  if (const auto v = finite_arg(args, 0); v && *v == 0) jip14_state(game).no_gun_wobble_refs.erase(ref);
  else jip14_state(game).no_gun_wobble_refs.insert(ref);
  return ZERO;
}

CommandResult set_vats_targetable(Game& game, FormId ref, Args args) {
  const auto v = finite_arg(args, 0);
  if (!v) return ZERO;
  // The set holds the exceptions, so 0 inserts and any other number erases.
  if (*v == 0) jip14_state(game).vats_untargetable_refs.insert(ref);
  else jip14_state(game).vats_untargetable_refs.erase(ref);
  return ZERO;
}

CommandResult has_primitive(Game& game, FormId ref, Args) { return number(primitive_of(game, ref) ? 1 : 0); }
CommandResult get_primitive_bound(Game& game, FormId ref, Args args) { return primitive_bound(game, ref, args, false); }
CommandResult set_primitive_bound(Game& game, FormId ref, Args args) { return primitive_bound(game, ref, args, true); }

CommandResult get_detonation_timer(Game& game, FormId ref, Args) {
  const Jip14State& state = jip14_state(std::as_const(game));
  // Both a reference that is no recorded projectile and a projectile without a timer answer -1.
  if (!state.projectiles.contains(ref)) return number(-1);
  auto it = state.detonation_timers.find(ref);
  return number(it == state.detonation_timers.end() ? -1 : it->second);
}

CommandResult set_detonation_timer(Game& game, FormId ref, Args args) {
  const auto t = finite_arg(args, 0);
  // The new time is appended to a pending list, with negative times raised to 0.
  // get_detonation_timer reads a different map, so this call alone does not change what it
  // answers.
  Jip14State& state = jip14_state(game);
  if (t && state.projectiles.contains(ref))
    state.pending_detonation_timers.emplace_back(ref, static_cast<float>(std::max(*t, 0.0)));
  return ZERO;
}

// Answers with a reference, not a number: the weapon on success and the null reference on refusal.
// It changes recorded projectiles and does not create entries.
CommandResult set_projectile_ref_weapon(Game& game, FormId ref, Args args) {
  const std::optional<FormId> weapon = arg_form_id(args, 0);
  auto& projectiles = jip14_state(game).projectiles;
  auto p = projectiles.find(ref);
  // The weapon's own record type: a TempCloneForm copy of a weapon has none and arms nothing.
  if (!weapon || p == projectiles.end() || record_type(game.data, *weapon) != "WEAP")
    return CommandResult{ScriptValue::ref(0)};
  p->second.weapon = *weapon;
  return CommandResult{ScriptValue::ref(*weapon)};
}

// The commands on the calling reference answer 0 without one.
using RefCommand = CommandResult (*)(Game&, FormId, Args);
// The handler is a template argument, so each use in the table becomes a plain function with the
// dispatch signature.
template <RefCommand F>
CommandResult on_ref(Game& game, const DispatchCall& call) {
  if (!call.receiver) return ZERO;
  return F(game, *call.receiver, call.args);
}

// Not wrapped by on_ref because the lookup also needs the calling plugin's key, which on_ref does
// not pass on.
CommandResult aux_var_flt_cond_command(Game& game, const DispatchCall& call) {
  if (!call.receiver) return ZERO;
  return aux_var_flt_cond(game, *call.receiver, call.args, call.context.mod_key);
}

// Names kept for scripts that call them; they do nothing here.
CommandResult does_nothing(Game&, const DispatchCall&) { return ZERO; }

CommandResult get_block_texture_set(Game&, const DispatchCall&) { return CommandResult{ScriptValue::array(0)}; }
CommandResult swap_texture_ex_command(Game& game, const DispatchCall& call) { return swap_texture_ex(game, call.args); }

CommandResult get_vats_targets(Game& game, const DispatchCall&) {
  std::vector<ScriptValue> values;
  // The ids are copied into a new script array, so a script that edits the array leaves the
  // recorded targets unchanged.
  for (FormId id : jip14_state(game).vats_targets) values.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

CommandResult update_player_3d(Game& game, const DispatchCall&) {
  // Works on the player whichever reference makes the call.
  jip14_state(game).player_3d_update = true;
  apply_anim_overrides(game, PLAYER_REF);
  return ZERO;
}

CommandResult add_new_effect_command(Game& game, const DispatchCall& call) { return add_new_effect(game, call.args); }
CommandResult attach_extra_camera_command(Game& game, const DispatchCall& call) {
  return attach_extra_camera(game, call.receiver, call.args);
}
CommandResult project_extra_camera_command(Game& game, const DispatchCall& call) {
  return project_extra_camera(game, call.receiver, call.args);
}

CommandResult get_self_as_inventory_ref(Game& game, const DispatchCall& call) {
  // Only an item script running inside an inventory has an inventory reference.
  const std::optional<InstanceOwner>& owner = game.current_block_owner;
  // Outside an item script the command fails with an error, where most others here would answer 0.
  if (!owner || owner->kind != OwnerKind::Item)
    return CommandResult{CommandResult::Failed{script::VmError::no_reference(std::string(call.name)).display()}};
  const Result<FormId> ref = temp_inventory_ref(game, owner->id, owner->item);
  if (!ref) return CommandResult{CommandResult::Failed{ref.error().message}};
  return CommandResult{ScriptValue::ref(*ref)};
}

// The keyword is argument 1 when a form may come first, else argument 0; the
// receiver counts only when the script named one.
CommandResult has_keyword_cond(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  if (args.empty()) return ZERO;
  // With ("form", "keyword") order the keyword is at 1; a single argument is the keyword itself
  // and the form must come from the named receiver.
  const std::size_t keyword_at = args.size() >= 2 ? 1 : 0;
  const auto* keyword = args[keyword_at].as_str();
  if (keyword == nullptr) return ZERO;
  // A whole-number id names the form as a reference does; a null reference names none.
  std::optional<FormId> tested = keyword_at == 1 ? value_form_id(&args[0]) : std::nullopt;
  // Also used when two arguments are given but the first names no form.
  if (!tested && call.explicit_receiver) tested = call.receiver;
  if (!tested) return ZERO;
  return CommandResult{ScriptValue::num(form_has_keyword(game, *tested, keyword->text) ? 1 : 0)};
}

// Names are in lower case and run from shortest to longest. The two sequence frequency commands
// each appear under a short and a long name with the same handler.
constexpr ModuleCommand COMMANDS[] = {
    {"playidleex", on_ref<play_idle_ex>},
    {"attachline", does_nothing},
    {"freeplayer", does_nothing},
    {"addneweffect", add_new_effect_command},
    {"addprimitive", on_ref<add_primitive>},
    {"hasprimitive", on_ref<has_primitive>},
    {"fireweaponex", on_ref<fire_weapon_ex>},
    {"dismemberlimb", on_ref<dismember_limb>},
    {"swaptextureex", swap_texture_ex_command},
    {"setnogunwobble", on_ref<set_no_gun_wobble>},
    {"getvatstargets", get_vats_targets},
    {"getanimseqfreq", on_ref<get_sequence_frequency>},
    {"setanimseqfreq", on_ref<set_sequence_frequency>},
    {"haskeywordcond", has_keyword_cond},
    {"updateplayer3d", update_player_3d},
    {"playsound3dnode", on_ref<play_sound_3d_node>},
    {"auxvargetfltcond", aux_var_flt_cond_command},
    {"setrefrmodelpath", on_ref<set_model_path>},
    {"isspelltargetlist", on_ref<is_spell_target_list>},
    {"getprimitivebound", on_ref<get_primitive_bound>},
    {"setprimitivebound", on_ref<set_primitive_bound>},
    {"setvatstargetable", on_ref<set_vats_targetable>},
    {"attachextracamera", attach_extra_camera_command},
    {"goodbyeworldspace", does_nothing},
    {"getblocktextureset", get_block_texture_set},
    {"getdetonationtimer", on_ref<get_detonation_timer>},
    {"setdetonationtimer", on_ref<set_detonation_timer>},
    {"projectextracamera", project_extra_camera_command},
    {"getselfasinventoryref", get_self_as_inventory_ref},
    {"setprojectilerefweapon", on_ref<set_projectile_ref_weapon>},
    {"getanimsequencefrequency", on_ref<get_sequence_frequency>},
    {"setanimsequencefrequency", on_ref<set_sequence_frequency>},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler reject any run-time initialisation, so the names are ready before
// other static objects are built.
constinit const CommandNames NVSE_JIP14_NAMES = PACKED.names();

// The span looks at a table with static storage, so callers may keep it.
std::span<const ModuleCommand> nvse_jip14_command_list() { return COMMANDS; }

CommandResult nvse_jip14_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
