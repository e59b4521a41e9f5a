/*
 * Carries out script commands for actor paths, navmesh queries, land textures, highlights, menus,
 * scope models, weapon poison, screen splatters and face-gen numbers. A call is matched against
 * the COMMANDS table, whose small wrappers hand the receiver and arguments to the helpers above
 * them. Many commands only record a request or setting in the jg10 part of JgLiveState; others
 * write to the game, to the player or to the form-field edits. Arguments are checked before
 * anything is stored. An answer of 0 is not a sure sign of refusal, since several commands answer
 * 0 in every case.
 */
#include "ziz/game/extender/nvse_jg10/nvse_jg10.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/controller_input/controller_input.hpp"
#include "ziz/game/extender/gaps/form_tests.hpp"
#include "ziz/game/extender/iteration/door_paths.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/world_services.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::number;

using script::CommandResult;
using Args = std::span<const ScriptValue>;

// The player's NPC record, which the face-gen commands are given. PLAYER_REF is the player's
// reference in the world, used for poisons and appearance refreshes.
constexpr FormId PLAYER_BASE = 0x7;
constexpr std::uint16_t BARBER_MENU = 1036;
constexpr std::int64_t MELEE_WEAPONS = 38, UNARMED = 45;
constexpr std::uint8_t LAND_LAYER = 4;

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }

// A finite number; infinities and NaN count as not given.
std::optional<double> finite(Args args, std::size_t i) {
  // The bounds check comes first, so callers may ask for an argument that was not passed.
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  if (n == nullptr || !std::isfinite(n->value)) return std::nullopt;
  return n->value;
}
// Missing, non-numeric and non-finite arguments count as false, and any other nonzero number, such
// as 0.5, as true.
bool flag(Args args, std::size_t i) { return finite(args, i).value_or(0) != 0; }
// Empty text counts as not given. The pointer leads into the arguments, so whoever keeps the text
// must copy it.
const std::string* nonempty_text(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr && !s->text.empty() ? &s->text : nullptr;
}
// Refuses fractions instead of rounding them: 3.0 gives 3, 3.5 gives nothing. saturate_cast takes
// care of finite values beyond 64 bits, for which a plain cast is undefined.
std::optional<std::int64_t> integral(Args args, std::size_t i) {
  const std::optional<double> x = finite(args, i);
  if (!x || std::trunc(*x) != *x) return std::nullopt;
  return saturate_cast<std::int64_t>(*x);
}

// False as well for a form whose type can't be found.
bool has_type(const Game& game, FormId form, std::string_view type) {
  const std::optional<std::string> t = clone_record_type(game, form);
  return t && *t == type;
}

// Turns a receiver that is no actor into an empty one, so the helpers need only one test for both
// cases.
std::optional<FormId> actor_receiver(const Game& game, std::optional<FormId> receiver) {
  if (receiver && is_actor_reference(game, *receiver)) return receiver;
  return std::nullopt;
}

// ---- paths and navmesh ---------------------------------------------------------

CommandResult store_path(Jg10State& s, JgPathRequest request) {
  // Keeps at most one request per actor: the old one goes before the new one is added at the end,
  // so the latest call wins.
  std::erase_if(s.path_requests, [&](const JgPathRequest& p) { return p.actor == request.actor; });
  s.path_requests.push_back(request);
  return number(1);
}

CommandResult path_to_ref(Game& game, std::optional<FormId> actor, Args args) {
  if (!actor) return number(0);
  const std::optional<FormId> target = arg_form_id(args, 0);
  if (!target || !ref_position(game, *target)) return number(0);
  JgPathRequest r;
  r.kind = 1;
  r.target = *target;
  r.actor = *actor;
  // A missing or negative distance becomes 0.
  r.distance = static_cast<float>(std::max(finite(args, 1).value_or(0), 0.0));
  r.flag = flag(args, 2) ? 1 : 0;
  return store_path(jg_live_state(game).jg10, r);
}

CommandResult path_to_point(Game& game, std::optional<FormId> actor, Args args) {
  if (!actor) return number(0);
  JgPathRequest r;
  r.kind = 0;
  // With kind 0, target holds the bits of the x coordinate and not a form id: x = 1.0 is stored as
  // 0x3F800000. A reader must look at kind before it uses target.
  r.target = std::bit_cast<std::uint32_t>(static_cast<float>(finite(args, 0).value_or(0)));
  r.y = static_cast<float>(finite(args, 1).value_or(0));
  r.z = static_cast<float>(finite(args, 2).value_or(0));
  r.distance = static_cast<float>(std::max(finite(args, 3).value_or(0), 0.0));
  // has_extra tells a fifth argument of 0 from one left out. A fifth argument that is no number
  // still sets it, with extra at 0.
  if (args.size() >= 5) {
    r.has_extra = 1;
    r.extra = static_cast<float>(finite(args, 4).value_or(0));
  }
  r.actor = *actor;
  return store_path(jg_live_state(game).jg10, r);
}

// Answers an array of x, y, z and the distance from the asked point, or an empty array if there is
// no navmesh service or it finds nothing. Asking at 0, 0, 0 with the nearest point at 3, 4, 0
// gives 3, 4, 0, 5.
CommandResult navmesh_point(Game& game, Args args, bool on_mesh_only) {
  const std::array<float, 3> p{static_cast<float>(finite(args, 0).value_or(0)),
                               static_cast<float>(finite(args, 1).value_or(0)),
                               static_cast<float>(finite(args, 2).value_or(0))};
  // The service is also told whether the radius is above 0, so a missing, zero or negative radius
  // is marked as not set.
  const float radius = static_cast<float>(finite(args, 4).value_or(0));
  std::vector<double> out;
  if (const std::shared_ptr<NavmeshService> service = world_services().navmesh)
    if (const auto q = service->nearest_point(p, on_mesh_only, flag(args, 3), radius > 0, radius)) {
      const float dx = (*q)[0] - p[0], dy = (*q)[1] - p[1], dz = (*q)[2] - p[2];
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      out = {(*q)[0], (*q)[1], (*q)[2], d};
    }
  return value(new_number_array(game, std::move(out)));
}

CommandResult remap_land(Game& game, Args args) {
  const std::optional<FormId> land = arg_form_id(args, 0);
  if (!land) return number(0);
  // Only a known type other than LAND is refused; a form whose type can't be found passes.
  if (const std::optional<std::string> t = clone_record_type(game, *land); t && *t != "LAND") return number(0);
  // With fewer than four arguments the call is a question: 1 if the land has a remap, else 0. No
  // live state means no remaps.
  if (args.size() < 4) {
    const JgLiveState* state = game.modules.find<JgLiveState>();
    return number(state != nullptr && state->jg10.land_remaps.contains(*land) ? 1 : 0);
  }
  const FormId worldspace = arg_form_id(args, 1).value_or(0);
  const auto x = saturate_cast<std::int32_t>(finite(args, 2).value_or(0));
  const auto y = saturate_cast<std::int32_t>(finite(args, 3).value_or(0));
  const auto& grids = game.sim.world_data->cell_grid;
  const auto grid = grids.find(worldspace);
  // The target cell must exist in the worldspace's grid. A refused call leaves an earlier remap of
  // the same land in place.
  if (grid == grids.end() || !grid->second.contains(snap::GridCoord{x, y})) return number(0);
  jg_live_state(game).jg10.land_remaps.insert_or_assign(*land, JgLandRemap{worldspace, x, y});
  return number(1);
}

CommandResult land_texture_under_feet(Game& game, std::optional<FormId> receiver) {
  if (!receiver) return value(ScriptValue::ref(0));
  const std::optional<Point3> at = ref_position(game, *receiver);
  if (!at) return value(ScriptValue::ref(0));
  // The ray starts 64 units above the reference's position, so ground level with the feet or
  // slightly above them is still crossed, and runs to 100000 units below. Each hit is remembered
  // for its reference.
  if (const std::shared_ptr<WorldQueryService> world = world_services().world_query)
    if (const std::optional<FormId> hit =
            world->land_texture_ray({(*at)[0], (*at)[1], (*at)[2] + 64}, {(*at)[0], (*at)[1], (*at)[2] - 100000},
                                    LAND_LAYER)) {
      jg_live_state(game).jg10.land_textures_under_feet.insert_or_assign(*receiver, *hit);
      return value(ScriptValue::ref(*hit));
    }
  // With no query service or no hit, the last texture found for this reference is the answer, even
  // if the reference has moved since. If none was ever found, the answer is form 0.
  if (const JgLiveState* state = game.modules.find<JgLiveState>()) {
    const auto& stored = state->jg10.land_textures_under_feet;
    if (auto it = stored.find(*receiver); it != stored.end()) return value(ScriptValue::ref(it->second));
  }
  return value(ScriptValue::ref(0));
}

// ---- highlights, menus, scope --------------------------------------------------

CommandResult highlight_body_part(Game& game, std::optional<FormId> actor, Args args) {
  if (!actor) return number(0);
  // 15 is the default and is stored as -1; parts 0 to 14 are stored as given. Anything fractional
  // or outside 0 to 15 leaves the current highlight alone.
  std::int64_t part = 15;
  if (!args.empty()) {
    const std::optional<std::int64_t> given = integral(args, 0);
    if (!given || *given < 0 || *given > 15) return number(0);
    part = *given;
  }
  // There is a single slot, so highlighting one actor ends the highlight of another.
  jg_live_state(game).jg10.highlighted_ref = JgHighlight{*actor, part == 15 ? -1 : part};
  return number(0);
}

CommandResult show_barber_menu(Game& game, Args args) {
  // Holds a value only if the target is a form and the mode is a whole number from 0 to 3.
  // Otherwise the empty request replaces an earlier one, and the menu opens all the same.
  std::optional<JgBarberRequest> request;
  if (args.size() >= 2)
    if (const std::optional<FormId> target = arg_form_id(args, 1))
      if (const std::optional<std::int64_t> mode = integral(args, 0); mode && *mode >= 0 && *mode <= 3)
        request = JgBarberRequest{static_cast<std::uint8_t>(*mode), *target};
  jg_live_state(game).jg10.barber_request = request;
  // These are set before open_menu, so they are already in place when the menu opens.
  game.race_menu_mode = 1;
  game.gene_projector = false;
  open_menu(game, BARBER_MENU);
  return number(0);
}

// Gives nothing if the field is missing or is no text. Empty text is a result of its own, so after
// remove_scope_model the caller finds an empty path and does not look further.
std::optional<std::string> text_field(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v || v->as_str() == nullptr) return std::nullopt;
  return v->as_str()->text;
}

CommandResult set_scope_model(Game& game, Args args) {
  std::optional<std::string> path;
  // Given two arguments, the weapon alone decides and the text in the first is ignored, even if
  // the second is no weapon. If no path comes out of either branch, the current model stays.
  if (args.size() >= 2) {
    if (const std::optional<FormId> weapon = arg_form_id(args, 1); weapon && has_type(game, *weapon, "WEAP")) {
      // The model path may sit under "model" or be the subrecord's value itself, so both places
      // are tried.
      path = text_field(game, *weapon, "MOD3", "model");
      if (!path) path = text_field(game, *weapon, "MOD3", "");
    }
  } else if (const std::string* given = nonempty_text(args, 0)) {
    path = *given;
  }
  if (path) jg_live_state(game).jg10.scope_ui_model = std::move(*path);
  return number(0);
}

// Looks at the loaded record data only, so script edits don't count here.
bool record_text(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const esm::Value* v = record_value(game.data, form, tag, path);
  return v != nullptr && v->is_string() && !v->get_ref<const std::string&>().empty();
}

CommandResult remove_scope_model(Game& game, Args args) {
  const FormId weapon = arg_form_id(args, 0).value_or(0);
  if (!has_type(game, weapon, "WEAP")) return number(0);
  // The scope is looked for in the record the weapon was cloned from, as record_text reads loaded
  // records. The edits below are still stored under the weapon itself, so changing a clone leaves
  // its source alone.
  const FormId source = clone_source(game, weapon);
  bool has_scope = record_text(game, source, "MOD3", "") || record_text(game, source, "MOD3", "model");
  // Without a model path, bit value 4 of flags1 also counts as a scope: 12 has it, 3 does not.
  if (!has_scope)
    if (const std::optional<ScriptValue> flags = get_form_field(game, weapon, "DNAM", "flags1"))
      if (const ScriptValue::Num* f = flags->as_num()) has_scope = (saturate_cast<std::uint32_t>(f->value) & 4) != 0;
  if (!has_scope) return number(0);
  // Both places that set_scope_model reads are emptied; with only one of them blank, the other
  // could still yield the old path.
  set_form_field(game.field_edits, weapon, "MOD3/", ScriptValue::str({}));
  set_form_field(game.field_edits, weapon, "MOD3/model", ScriptValue::str({}));
  return number(1);
}

// ---- weapons and splatters -------------------------------------------------------

CommandResult apply_weapon_poison(Game& game, std::optional<FormId> receiver, Args args) {
  if (!receiver) return number(0);
  // The receiver may stand for an item in an inventory, which gives the holder and the item.
  // Otherwise it must be an actor, and the weapon that actor has equipped is used.
  std::optional<std::pair<FormId, FormId>> held = temp_inventory_pair(game, *receiver);
  if (!held) {
    if (!is_actor_reference(game, *receiver)) return number(0);
    const std::optional<FormId> weapon = has_equipped_weapon(game, *receiver);
    if (!weapon) return number(0);
    held = std::pair(*receiver, *weapon);
  }
  const auto [actor, weapon] = *held;
  if (!has_type(game, weapon, "WEAP")) return number(0);
  const std::optional<std::int64_t> skill = weapon_skill_code(game, weapon);
  // An empty skill is unequal to both codes, so a weapon without a skill is refused too.
  if (skill != MELEE_WEAPONS && skill != UNARMED) return number(0);
  auto& others = jg_live_state(game).jg10.weapon_poisons;
  // Without arguments the poison is taken off, and the answer is 1 even if there was none. An
  // argument that is no poison is refused below and leaves the old poison on.
  if (args.empty()) {
    // The player's poisons are kept with the player by weapon alone; those of other actors are
    // kept in the live state by actor and weapon.
    if (actor == PLAYER_REF) game.player.weapon_poisons.erase(weapon);
    else others.erase(std::pair(actor, weapon));
    return number(1);
  }
  const std::optional<FormId> poison = arg_form_id(args, 0);
  if (!poison || !ingestible_is_poison(game, *poison)) return number(0);
  if (actor == PLAYER_REF) game.player.weapon_poisons.insert_or_assign(weapon, WeaponPoison{*poison, 0});
  else others.insert_or_assign(std::pair(actor, weapon), *poison);
  return number(1);
}

CommandResult trigger_splatter(Game& game, Args args) {
  // Clamped to the range of a 32-bit count, so a negative count becomes 0 and a huge one
  // 4294967295.
  const double count = std::clamp(finite(args, 0).value_or(0), 0.0, 4294967295.0);
  // Nothing to show: the answer is still 1, and the textures of an earlier call stay as they are.
  if (saturate_cast<std::uint32_t>(count) == 0) return number(1);
  const double duration = std::min(finite(args, 1).value_or(0), 3600.0);
  ScreenSplatter s;
  // A missing, zero or negative duration leaves the default of ScreenSplatter; longer ones are
  // capped at 3600.
  if (duration > 0) s.duration = static_cast<float>(duration);
  s.amount = saturate_cast<std::uint32_t>(count);
  // A factor left out is 1, and a given one is held between 0 and 10, so 12 becomes 10.
  s.factor_a = static_cast<float>(std::clamp(finite(args, 2).value_or(1), 0.0, 10.0));
  s.factor_b = static_cast<float>(std::clamp(finite(args, 3).value_or(1), 0.0, 10.0));
  game.screen_splatters.push_back(s);
  auto& textures = jg_live_state(game).jg10.splatter_textures;
  const std::string *a = nonempty_text(args, 4), *b = nonempty_text(args, 5), *c = nonempty_text(args, 6);
  // All three textures are needed. With fewer, the slot is emptied, so this splatter does not take
  // over the textures of an earlier call.
  if (a != nullptr && b != nullptr && c != nullptr) textures = JgSplatterTextures{*a, *b, *c, flag(args, 7)};
  else textures.reset();
  return number(1);
}

// ---- face-gen --------------------------------------------------------------------

struct FaceGenSlot {
  FormId npc = 0;
  // From 0 to 2, an index into FACEGEN_PROPERTY_KINDS.
  std::size_t kind = 0;
  std::size_t index = 0;
};

// Checks everything but the upper limit of the index. That is left to the callers because they
// answer differently: reading past the end gives 0, writing past it gives 1.
std::optional<FaceGenSlot> face_gen_slot(Args args) {
  const std::optional<FormId> npc = arg_form_id(args, 0);
  if (!npc || args.size() < 2) return std::nullopt;
  const std::optional<double> kind = finite(args, 1), index = finite(args, 2);
  if (!kind || !index) return std::nullopt;
  const auto k = saturate_cast<std::int64_t>(*kind), i = saturate_cast<std::int64_t>(*index);
  if (k < 0 || k > 2 || i < 0) return std::nullopt;
  return FaceGenSlot{*npc, static_cast<std::size_t>(k), static_cast<std::size_t>(i)};
}

// Null while the player has no look of their own, in which case callers turn to the NPC record.
// The pointer leads into that look and must not outlive it.
std::vector<float>* player_face_store(Game& game, std::size_t kind) {
  if (!game.player.look) return nullptr;
  CharacterLook& look = *game.player.look;
  return kind == 0 ? &look.fggs : kind == 1 ? &look.fgga : &look.fgts;
}

// Must spell the same path that record_face_value asks for, the tag and then the index in decimal,
// or a stored edit would not be found again.
std::string overlay_key(std::size_t kind, std::size_t index) {
  return std::string(FACEGEN_PROPERTY_KINDS[kind].tag) + "/" + std::to_string(index);
}

// The record's numbers of the kind's subrecord in order, padded with 0.
double record_face_value(const Game& game, FormId npc, std::size_t kind, std::size_t index) {
  // A script's edit as every form-field reader takes it: the form's own,
  // else, for a clone, the edit of the NPC it was made from.
  if (const std::optional<ScriptValue> edit =
          get_form_field(game, npc, FACEGEN_PROPERTY_KINDS[kind].tag, std::to_string(index)))
    if (const ScriptValue::Num* n = edit->as_num()) return n->value;
  const esm::Value* v = record_value(game.data, clone_source(game, npc), FACEGEN_PROPERTY_KINDS[kind].tag, "");
  if (v == nullptr) return 0;
  std::size_t at = 0;
  // Counts only numbers, so other entries don't use up an index: in a list of a text, 5 and 7,
  // index 1 gives 7. Each call moves the count on, so entries must be passed once and in order.
  const auto pick = [&](const esm::Value& e) -> std::optional<double> {
    if (!e.is_number()) return std::nullopt;
    if (at++ == index) return e.get<double>();
    return std::nullopt;
  };
  // A lone number is treated as a list of one.
  if (v->is_number()) return index == 0 ? v->get<double>() : 0;
  if (v->is_array() || v->is_object())
    for (const esm::Value& e : *v)
      if (const std::optional<double> x = pick(e)) return *x;
  return 0;
}

CommandResult face_gen_get(Game& game, Args args) {
  const std::optional<FaceGenSlot> slot = face_gen_slot(args);
  if (!slot || slot->index >= FACEGEN_PROPERTY_KINDS[slot->kind].count) return number(0);
  // The player's own look goes before the record. An index within the kind's count but past the
  // stored values reads as 0.
  if (slot->npc == PLAYER_BASE)
    if (const std::vector<float>* store = player_face_store(game, slot->kind))
      return number(slot->index < store->size() ? (*store)[slot->index] : 0.0f);
  return number(record_face_value(game, slot->npc, slot->kind, slot->index));
}

CommandResult face_gen_set(Game& game, Args args) {
  const std::optional<FaceGenSlot> slot = face_gen_slot(args);
  const std::optional<double> given = finite(args, 3);
  if (!slot || !given || !has_type(game, slot->npc, "NPC_")) return number(0);
  const std::size_t count = FACEGEN_PROPERTY_KINDS[slot->kind].count;
  // Past the kind's last index nothing is written, yet the answer is 1.
  if (slot->index >= count) return number(1);
  constexpr double F32_MAX = std::numeric_limits<float>::max();
  // Clamped first because converting a double outside the range of float is undefined: 1e300
  // becomes the largest float.
  const double v = std::clamp(*given, -F32_MAX, F32_MAX);
  if (slot->npc == PLAYER_BASE)
    if (std::vector<float>* store = player_face_store(game, slot->kind)) {
      // The stored list may be shorter than the kind's count. It is filled up with zeros first, so
      // the write below stays inside it.
      if (store->size() < count) store->resize(count, 0.0f);
      (*store)[slot->index] = static_cast<float>(v);
      // The record was named by PLAYER_BASE, but the refresh is queued for the player's reference.
      jg_live_state(game).jg10.appearance_refreshes.emplace_back(PLAYER_REF, 0);
      return number(1);
    }
  // No refresh is queued on this path; a script asks for one with facegenrefreshappearance on the
  // actor.
  set_form_field(game.field_edits, slot->npc, overlay_key(slot->kind, slot->index), ScriptValue::num(v));
  return number(1);
}

}  // namespace

namespace {

std::optional<FormId> actor_of(const Game& game, const DispatchCall& call) {
  return actor_receiver(game, call.receiver);
}

CommandResult path_to_ref_command(Game& game, const DispatchCall& call) {
  return path_to_ref(game, actor_of(game, call), call.args);
}
CommandResult path_to_point_command(Game& game, const DispatchCall& call) {
  return path_to_point(game, actor_of(game, call), call.args);
}
// Takes any reference, not just actors. Adding one twice changes nothing, and the answer is 1 even
// without a receiver.
CommandResult add_navmesh_obstacle(Game& game, const DispatchCall& call) {
  if (call.receiver) jg_live_state(game).jg10.navmesh_obstacles.insert(*call.receiver);
  return number(1);
}
CommandResult remove_navmesh_obstacle(Game& game, const DispatchCall& call) {
  if (call.receiver) jg_live_state(game).jg10.navmesh_obstacles.erase(*call.receiver);
  return number(1);
}
CommandResult point_in_navmesh(Game& game, const DispatchCall& call) { return navmesh_point(game, call.args, true); }
CommandResult nearest_navmesh_triangle(Game& game, const DispatchCall& call) {
  return navmesh_point(game, call.args, false);
}
CommandResult remap_land_command(Game& game, const DispatchCall& call) { return remap_land(game, call.args); }
CommandResult land_texture_under_feet_command(Game& game, const DispatchCall& call) {
  return land_texture_under_feet(game, call.receiver);
}
CommandResult eject_casing(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> actor = actor_of(game, call)) {
    // The texts are copied into the stored request, as these pointers are good only while the
    // arguments live. Empty or missing text is stored as no value.
    const std::string *first = nonempty_text(call.args, 0), *second = nonempty_text(call.args, 1);
    jg_live_state(game).jg10.casing_ejections.push_back(JgCasingEjection{
        *actor, first ? std::optional(*first) : std::nullopt, second ? std::optional(*second) : std::nullopt});
  }
  return number(0);
}
CommandResult refresh_idle(Game& game, const DispatchCall& call) {
  const std::optional<FormId> actor = actor_of(game, call);
  // Without a nonzero first argument nothing is queued, and the answer does not show it.
  if (actor && flag(call.args, 0)) jg_live_state(game).jg10.idle_refreshes.push_back(*actor);
  return number(0);
}
CommandResult highlight_body_part_alt(Game& game, const DispatchCall& call) {
  return highlight_body_part(game, actor_of(game, call), call.args);
}
CommandResult remove_highlighted_ref(Game& game, const DispatchCall& call) {
  if (JgLiveState* live = game.modules.find<JgLiveState>(); call.receiver && live != nullptr) {
    auto& h = live->jg10.highlighted_ref;
    // Another reference's highlight is left alone, so a late call for an old target can't end the
    // current one.
    if (h && h->ref == *call.receiver) h.reset();
  }
  return number(0);
}
CommandResult deactivate_all_highlights_alt(Game& game, const DispatchCall&) {
  if (JgLiveState* live = game.modules.find<JgLiveState>()) live->jg10.highlighted_ref.reset();
  return number(0);
}
CommandResult show_barber_menu_ex(Game& game, const DispatchCall& call) { return show_barber_menu(game, call.args); }
CommandResult update_repair_menu(Game& game, const DispatchCall&) {
  ++jg_live_state(game).jg10.repair_menu_updates;
  return number(0);
}
CommandResult update_crosshair_prompt(Game&, const DispatchCall&) { return number(0); }
CommandResult set_weapon_scope_ui_model(Game& game, const DispatchCall& call) {
  return set_scope_model(game, call.args);
}
// Drops the path and hides the model, so a path set later stays hidden until the toggle command
// shows it.
CommandResult clear_weapon_scope_ui_model(Game& game, const DispatchCall&) {
  Jg10State& s = jg_live_state(game).jg10;
  s.scope_ui_model.clear();
  s.scope_ui_model_shown = false;
  return number(0);
}
// Sets the state from the argument and does not flip it: a call without one hides the model. The
// path is kept.
CommandResult toggle_weapon_scope_ui_model(Game& game, const DispatchCall& call) {
  jg_live_state(game).jg10.scope_ui_model_shown = flag(call.args, 0);
  return number(1);
}
CommandResult remove_scope_model_path(Game& game, const DispatchCall& call) {
  return remove_scope_model(game, call.args);
}
CommandResult disable_muzzle_flash_lights(Game& game, const DispatchCall& call) {
  const std::optional<double> mode = finite(call.args, 0);
  const double m = mode.value_or(0);
  // Here 0 means success, and a refused mode answers 4294967295, the largest 32-bit value. Modes 0
  // to 3 pass, 1.5 and 4 do not, and a missing mode counts as 0.
  if (std::trunc(m) != m || m < 0 || m > 3) return number(4294967295.0);
  jg_live_state(game).jg10.muzzle_flash_lights = saturate_cast<std::uint8_t>(m);
  return number(0);
}
CommandResult apply_weapon_poison_command(Game& game, const DispatchCall& call) {
  return apply_weapon_poison(game, call.receiver, call.args);
}
CommandResult trigger_screen_splatter_ex(Game& game, const DispatchCall& call) {
  return trigger_splatter(game, call.args);
}
CommandResult face_gen_get_nth_property(Game& game, const DispatchCall& call) { return face_gen_get(game, call.args); }
CommandResult face_gen_set_nth_property(Game& game, const DispatchCall& call) { return face_gen_set(game, call.args); }
CommandResult face_gen_refresh_appearance(Game& game, const DispatchCall& call) {
  const std::optional<FormId> actor = actor_of(game, call);
  if (!actor) return number(0);
  // Requests are appended without a check for duplicates, so two calls queue two refreshes.
  jg_live_state(game).jg10.appearance_refreshes.emplace_back(*actor, 0);
  return number(1);
}

// The one place to add a command: the command list, the packed names and the dispatch below are
// all taken from this table.
constexpr ModuleCommand COMMANDS[] = {
    {"pathtoref", path_to_ref_command},
    {"pathtopoint", path_to_point_command},
    {"addnavmeshobstacle", add_navmesh_obstacle},
    {"removenavmeshobstacle", remove_navmesh_obstacle},
    {"getpointinnavmesh", point_in_navmesh},
    {"getnearestnavmeshtriangle", nearest_navmesh_triangle},
    {"remapland", remap_land_command},
    {"getlandtextureunderfeet", land_texture_under_feet_command},
    {"ejectcasing", eject_casing},
    {"refreshidle", refresh_idle},
    {"highlightbodypartalt", highlight_body_part_alt},
    {"removehighlightedref", remove_highlighted_ref},
    {"deactivateallhighlightsalt", deactivate_all_highlights_alt},
    {"showbarbermenuex", show_barber_menu_ex},
    {"updaterepairmenu", update_repair_menu},
    {"updatecrosshairprompt", update_crosshair_prompt},
    {"setweaponscopeuimodel", set_weapon_scope_ui_model},
    {"clearweaponscopeuimodel", clear_weapon_scope_ui_model},
    {"toggleweaponscopeuimodel", toggle_weapon_scope_ui_model},
    {"removescopemodelpath", remove_scope_model_path},
    {"disablemuzzleflashlights", disable_muzzle_flash_lights},
    {"applyweaponpoison", apply_weapon_poison_command},
    {"triggerscreensplatterex", trigger_screen_splatter_ex},
    {"facegengetnthproperty", face_gen_get_nth_property},
    {"facegensetnthproperty", face_gen_set_nth_property},
    {"facegenrefreshappearance", face_gen_refresh_appearance},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the compiler refuse any start-up work here, so static initialisers in other
// sources can already use the names.
constinit const CommandNames NVSE_JG10_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_jg10_command_list() { return COMMANDS; }

CommandResult nvse_jg10_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
