/*
 * Answers script commands about actors, quests, items, menus, angles and ray casts. A table pairs
 * each command name with a wrapper that takes the receiver and arguments out of a DispatchCall and
 * answers with a number, a reference or a new list, often through a helper that reads or changes
 * the Game. One call into the module runs the matching row, and the packed name list is built from
 * the same rows, so the two cannot drift apart. Arguments that are absent or of the wrong type are
 * read as absent, which mostly means a default or an answer of 0. What must outlast a call, such
 * as moved-cell marks and event handlers, is kept in the Game or the module state.
 */
#include "ziz/game/extender/angle_raycast/reference_misc.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/positions.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/rest.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handler_list.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;
using answers::reference;

constexpr float DEG_TO_RAD = 0.017453292f;
// angle_ex rounds its product to a float and so uses this float factor; the double factor below
// serves the angles that are computed in doubles throughout.
constexpr float RAD_TO_DEG_F = 57.29578f;
constexpr double RAD_TO_DEG = 57.29577951308232;
// The length used when a script gives no ray length. ray_cast_pos also falls back to it for a
// length that is zero or negative.
constexpr float RAY_LENGTH = 50000;
// Added to z for the player and for references whose base is an actor; a ray from any other
// reference starts at its own position.
constexpr float EYE_HEIGHT = 64;

// Null stands both for an argument that was not passed and for one that is not a number, so
// callers need a single check. The pointer reaches into the argument itself and must not outlive
// the span's values.
const double* number_at(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_num() ? &args[i].as_num()->value : nullptr;
}
using readers::ref_arg;

// A new list: the first value, then the vector's components.
CommandResult array_with_vector(Game& game, double first, std::vector<double> components) {
  // The first value is 1 for a point ray cast and 0 for the angle commands. With no components the
  // list holds just that first value, which is how angle_ex answers when it has no placement to
  // read.
  std::vector<ScriptValue> values{ScriptValue::num(first)};
  for (double c : components) values.push_back(ScriptValue::num(c));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

// ---- queries ------------------------------------------------------------

bool is_compass_hostile(const Game& game, FormId actor) {
  for (const auto& [id, distance] : compass_hostiles(game))
    if (id == actor) return true;
  return false;
}

bool hostiles_nearby(const Game& game) {
  const std::optional<FormId> cell = reference_cell(game, PLAYER_REF);
  // A cell without a worldspace is an interior. When the player's cell is unknown, the test is
  // false and the exterior distance applies.
  const bool interior = cell && !sim::cell_worldspace(*game.sim.world_data, *cell);
  // A setting that cannot be read gives a radius of 0, so a hostile at any positive distance no
  // longer counts as nearby.
  const float radius = sim::game_setting_f32(game.sim, interior ? "fHostileActorInteriorDistance"
                                                                : "fHostileActorExteriorDistance")
                           .value_or(0.0f);
  for (const auto& [id, distance] : compass_hostiles(game))
    if (distance <= radius) return true;
  return false;
}

bool actor_template_flag(const Game& game, std::optional<FormId> actor, std::span<const ScriptValue> args) {
  if (!actor) return false;
  // A clone is an actor base of its source's type, and keeps its own edits.
  const FormId base = resolve_form_id(game, *actor).value_or(*actor);
  // An unknown type is an empty optional, which differs from both strings below, so such a form
  // answers false as any non-actor does.
  const std::optional<std::string> type = record_type(game.data, clone_source(game, base));
  if (type != "CREA" && type != "NPC_") return false;
  const double* mask_arg = number_at(args, 0);
  const std::int64_t mask = mask_arg != nullptr ? saturate_cast<std::int64_t>(*mask_arg) : 0;
  // Masks below 1 are refused before the cast to unsigned, where a negative one would turn into a
  // value with its high bits set and match flags nobody asked about.
  if (mask < 1) return false;
  const std::optional<ScriptValue> field = get_form_field(game, base, "ACBS", "template_flags");
  const std::optional<double> flags = field ? value_as_number(*field) : std::nullopt;
  // One shared bit is enough: mask 6 against flags 4 gives 4, so the answer is true, while mask 3
  // against flags 4 gives 0.
  return flags && (static_cast<std::uint64_t>(mask) & flags_u64(*flags)) != 0;
}

CommandResult debug_mode_state(const Game& game, std::span<const ScriptValue> args) {
  const double* mode_arg = number_at(args, 0);
  if (mode_arg == nullptr) return number(0);
  switch (saturate_cast<std::int64_t>(*mode_arg)) {
    case 0: return number(game.god_mode ? 1 : 0);
    // The stored flag says that AI is off, and the command answers whether it is on, so the value
    // is turned round here.
    case 1: return number(game.actors_ai_off ? 0 : 1);
    case 2: return number(1);
    default: return number(0);
  }
}

// Fills a form list with the game data's forms of one type, of one plugin
// when asked; cells only when interior.
void loaded_type(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> list = ref_arg(args, 0);
  if (!list) return;
  const double* type_arg = number_at(args, 1);
  const double* mod_arg = number_at(args, 2);
  const double* keep_arg = number_at(args, 3);
  // Without a type number the lookup runs with type -1. A plugin number that is absent or negative
  // switches the plugin filter off.
  const std::int32_t type = type_arg != nullptr ? saturate_cast<std::int32_t>(*type_arg) : -1;
  const std::int64_t mod = mod_arg != nullptr ? saturate_cast<std::int64_t>(*mod_arg) : -1;
  std::vector<FormId> ids = sorted_form_ids(game.data, type);
  // Every form of the type is read and the list walked: the run pays for both.
  if (!charge_work(game, ids.size() + form_list_work(game, *list))) return;
  std::erase_if(ids, [&](FormId id) {
    // The top byte of a form id is its plugin's index: 0x0100ABCD shifted right by 24 gives 1, so
    // it stays for plugin 1 and is dropped for plugin 0.
    if (mod >= 0 && (id >> 24) != static_cast<std::uint64_t>(mod)) return true;
    // The map holds the cells that belong to a worldspace, so being found in it marks a cell as
    // exterior.
    return type == 57 && game.sim.world_data->cell_worldspaces.contains(id);
  });
  // The list is first opened for change here, after the charge was accepted, so a refused charge
  // leaves its members as they were.
  std::vector<FormId>& members = form_list_mut(game, *list);
  // The old members stay only when the fourth argument is a number other than 0; an absent one
  // clears the list.
  if (!(keep_arg != nullptr && !(*keep_arg == 0))) members.clear();
  // A type may have tens of thousands of forms: the members are looked up
  // in a set, not searched once per form.
  std::unordered_set<FormId> held(members.begin(), members.end());
  // Kept members hold their places at the front and new forms follow in the order of ids.
  // Duplicates the list already had are left alone, but no form is added a second time.
  for (FormId id : ids)
    if (held.insert(id).second) members.push_back(id);
}

// Creatures that cannot move (turrets and the like) carry the immobile
// bit in their ACBS flags; an NPC never counts as one.
bool is_immobile(const Game& game, FormId id) {
  const FormId base = base_form_of_ref(game, id);
  // The type comes from the clone's source, while the flags below are read from the base itself.
  if (record_type(game.data, clone_source(game, base)) == "NPC_") return false;
  return (actor_base_flags(game, base) & 0x800000) != 0;
}

// Each running copy counts, so a target that carries the same shader twice answers 2, and
// has_effect_shader passes that count on to the script.
std::size_t shaders_on(const Game& game, FormId target, FormId shader) {
  return static_cast<std::size_t>(std::ranges::count_if(game.shader_visuals.active, [&](const ShaderVisual& v) {
    return v.target == target && v.shader == shader;
  }));
}

// The timed effects on an actor, one list of six values each; the number 0
// when there are none.
CommandResult temp_effects(Game& game, FormId target) {
  constexpr FormId HIDDEN_EFFECT = 0x14F;
  std::vector<ScriptValue> lists;
  for (const ActiveEffect& e : game.effects) {
    // Writing the duration test as a negation also drops a duration that is not a number, which a
    // plain comparison with 0 would let through.
    if (e.target != target || e.permanent || e.inactive || !(e.duration > 0) || e.effect == HIDDEN_EFFECT) continue;
    // Scripts read these six by position: source, effect, magnitude, seconds left, caster, full
    // duration. With a duration of 30 and 12 elapsed the fourth is 18; once elapsed passes the
    // duration it stays at 0. An effect without a caster gives Ref 0.
    lists.push_back(new_array_from_values(
        game, {ScriptValue::ref(e.source), ScriptValue::ref(e.effect), ScriptValue::num(e.magnitude),
               ScriptValue::num(std::max(e.duration - e.elapsed, 0.0)), ScriptValue::ref(e.caster.value_or(0)),
               ScriptValue::num(e.duration)}));
  }
  if (lists.empty()) return number(0);
  return CommandResult{new_array_from_values(game, std::move(lists))};
}

// ---- item moves and quest changes ------------------------------------------

// The stack a temporary inventory reference stands for, and how many of
// its units to move: all of them unless a smaller count of 1 or more is
// asked.
struct HeldStack {
  FormId container = 0, item = 0;
  // Can be 0 when the container no longer holds the item, so a HeldStack by itself does not
  // promise that there is something to move.
  std::int32_t count = 0;
};
std::optional<HeldStack> held_stack(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const auto pair = receiver ? temp_inventory_pair(game, *receiver) : std::nullopt;
  // Empty when there is no receiver or when it is not a temporary inventory reference; both item
  // commands then do nothing.
  if (!pair) return std::nullopt;
  std::int32_t held = 0;
  if (auto inventory = sim::inventory_mut(game.sim, pair->first); inventory && *inventory != nullptr)
    held = sim::item_units(**inventory, pair->second);
  std::int32_t count = held;
  if (const double* k = number_at(args, 0)) {
    const std::int32_t asked = saturate_cast<std::int32_t>(*k);
    // With 5 units held, asking for 3 moves 3 and asking for 9 moves 5. Asking for 0 or -2 is
    // ignored and moves all 5.
    if (asked >= 1) count = std::min(asked, held);
  }
  return HeldStack{pair->first, pair->second, count};
}

CommandResult drop_me_alt(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<HeldStack> stack = held_stack(game, receiver, args);
  // An empty stack ends here, so the Drop command is not run with a count of 0.
  if (!stack || stack->count < 1) return number(0);
  // The arguments go over as text, the item as eight hex digits and the count in decimal: item
  // 0x1F with count 2 becomes "0000001F" and "2". The container, not the temporary reference, is
  // the one that drops.
  auto ran = run_vanilla_command_by_name(game, stack->container, "Drop",
                                         {fmt::format("{:08X}", stack->item), fmt::format("{}", stack->count)},
                                         "DropMeAlt");
  // An error from Drop becomes this command's own failure with the same message, so it is not
  // mistaken for the ordinary answer of 0.
  if (!ran) return CommandResult{CommandResult::Failed{ran.error().message}};
  return number(0);
}

void remove_me_ir_alt(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<HeldStack> stack = held_stack(game, receiver, args);
  if (!stack) return;
  // The number really removed decides what the target gets below, not the number asked for, so a
  // short or failed removal cannot create items. A failure counts as 0 taken.
  const std::int32_t taken = sim::remove_item(game.sim, stack->container, stack->item, stack->count).value_or(0);
  // The target is the third argument; the second is not read. Without a target the items are
  // simply removed.
  const std::optional<FormId> target = args.size() >= 3 ? ref_arg(args, 2) : std::nullopt;
  if (target && taken >= 1) ziz::ignore(sim::add_item(game.sim, *target, stack->item, taken, sim::AddCondition::keep()),
                                        "the target takes what it can; the command has no answer to give");
}

// A reference the world holds as live goes into the container as items and
// leaves the world: disabled, then deleted, each only after the step before.
void move_to_container(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> container = ref_arg(args, 0);
  if (!container || !receiver) return;
  const sim::RefState* live = game.sim.live_ref(*receiver);
  if (live == nullptr) return;
  // Base and count are copied out before anything changes, because live points into the
  // simulation's state and the calls below alter that state.
  const FormId base = live->base;
  // A stored count below 1 still stands for one object, so at least one item is added.
  const std::int32_t count = std::max(live->count, 1);
  // The container is filled first: if it refuses, the reference stays in the world untouched and
  // nothing is lost.
  if (!sim::add_item(game.sim, *container, base, count, sim::AddCondition::keep())) return;
  if (!sim::set_enabled(game.sim, *receiver, false)) return;
  ziz::ignore(sim::set_deleted(game.sim, *receiver, true), "the reference was disabled just above, so it exists");
}

void fail_quest(Game& game, FormId quest) {
  QuestProgress& progress = quest_state_mut(game, quest);
  // The old flag is read before it is overwritten, so failing a quest twice records one event. A
  // quest that was completed without failing still records its event here.
  const bool was_failed = progress.failed;
  progress.completed = true;
  progress.failed = true;
  if (!was_failed) record_event(game, GameEvent{event::QuestFinished{quest}});
}

// The quest's script counts as having waited its delay less the seconds
// given.
void set_delay_elapsed(Game& game, FormId quest, std::span<const ScriptValue> args) {
  const double* e = args.size() >= 2 ? number_at(args, 1) : nullptr;
  // An absent, negative or zero value counts as 0, which leaves the whole delay as already waited.
  const double elapsed = e != nullptr && *e > 0 ? *e : 0;
  const double delay = quest_script_delay(game, quest);
  // With a delay of 5 and 2 given, the quest has waited 3 and has 2 seconds to go. Giving 0 makes
  // the full delay count as passed; giving 5 or more starts the wait afresh at 0.
  quest_state_mut(game, quest).since_run = std::max(delay - elapsed, 0.0);
}

// ---- ray casts and angles ------------------------------------------------

using Point = std::array<float, 3>;

// From the reference's eye along its look, `offset` ahead, `length` long.
std::optional<std::pair<Point, Point>> look_ray(Game& game, FormId reference, float offset, float length) {
  const Result<RefTransform> placement = ref_transform(game, reference);
  if (!placement) return std::nullopt;
  const FormId base = resolve_form_id(game, reference).value_or(reference);
  // The base is looked up through its clone source, so a cloned actor gets the eye height as its
  // original does.
  const float eye =
      reference == PLAYER_REF || game.data.actor_bases.contains(clone_source(game, base)) ? EYE_HEIGHT : 0.0f;
  const auto& p = placement->pos;
  const auto& r = placement->rot;
  // A unit vector from the pitch r[0] and the heading r[2], both in radians. With both at 0 it is
  // (0, 1, 0); a heading of a quarter turn gives +x, and a positive pitch points down.
  const Point d{std::sin(r[2]) * std::cos(r[0]), std::cos(r[2]) * std::cos(r[0]), -std::sin(r[0])};
  // The offset shifts the start along the look, and the length is measured from that shifted
  // start: offset 100 with length 1000 ends 1100 from the eye.
  const Point from{p[0] + offset * d[0], p[1] + offset * d[1], p[2] + eye - offset * std::sin(r[0])};
  const Point to{from[0] + length * d[0], from[1] + length * d[1], from[2] + length * d[2]};
  return std::pair{from, to};
}

CommandResult ray_cast_pos(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!receiver) return number(0);
  // The first three arguments name the globals for x, y and z, the fourth is the offset and the
  // seventh the length; the fifth and sixth are not read.
  const double* offset = args.size() >= 4 ? number_at(args, 3) : nullptr;
  const double* reach = args.size() >= 7 ? number_at(args, 6) : nullptr;
  // The sign is tested on the narrowed value, the one the cast will use, so a length that becomes
  // 0 as a float also falls back to the default.
  const float length = reach != nullptr && sim::narrow_to_f32(*reach) > 0 ? sim::narrow_to_f32(*reach) : RAY_LENGTH;
  const auto ray = look_ray(game, *receiver, offset != nullptr ? sim::narrow_to_f32(*offset) : 0.0f, length);
  if (!ray) return number(0);
  const std::optional<RayHit> hit = cast_ray(ray->first, ray->second, 2);
  if (!hit) return number(0);
  // Each axis stands alone: an argument that is no reference, or a coordinate that cannot be
  // stored, skips that axis and the others are still written. On a miss the code has returned
  // already, so the globals keep their values.
  for (std::size_t i = 0; i < 3; ++i)
    if (const auto global = ref_arg(args, i); global && sim::storable_f32(hit->point[i]))
      ziz::ignore(sim::set_global(game.sim, *global, hit->point[i]),
                  "a global no plugin defines keeps no value; the command answers the same");
  return number(1);
}

CommandResult ray_cast_ref(Game& game, std::optional<FormId> receiver) {
  if (!receiver) return number(0);
  const auto ray = look_ray(game, *receiver, 0, RAY_LENGTH);
  if (!ray) return number(0);
  const std::optional<RayHit> hit = cast_ray(ray->first, ray->second, 2);
  // Ref 0 covers both a miss and a hit on something that has no reference.
  return reference(hit && hit->ref ? *hit->ref : 0);
}

CommandResult point_ray_cast_pos(Game& game, std::span<const ScriptValue> args) {
  const auto f32_at = [&](std::size_t i) {
    const double* v = args.size() > i ? number_at(args, i) : nullptr;
    return v != nullptr ? static_cast<float>(*v) : 0.0f;
  };
  const Point s{f32_at(0), f32_at(1), f32_at(2)};
  const double* ax = args.size() >= 4 ? number_at(args, 3) : nullptr;
  const double* az = args.size() >= 5 ? number_at(args, 4) : nullptr;
  // Degrees become negated radians, so signs run opposite to look_ray: 90 here points straight up,
  // and 90 for the next angle points along -x. The fallback is -0.0 because that is what a given
  // angle of 0 yields, so leaving it out changes nothing.
  const float a1 = ax != nullptr ? static_cast<float>(*ax) * -DEG_TO_RAD : -0.0f;
  const float a2 = az != nullptr ? static_cast<float>(*az) * -DEG_TO_RAD : -0.0f;
  std::uint8_t filter = 2;
  float length = RAY_LENGTH;
  if (args.size() >= 6) {
    const double* layer = number_at(args, 5);
    const std::int64_t l = layer != nullptr ? saturate_cast<std::int64_t>(*layer) : 0;
    // These two layer values switch the cast to filter 3; any other value, or none, keeps 2.
    if (l == 8 || l == 19) filter = 3;
    // The length is taken as given, without the fallback ray_cast_pos has, so a negative one casts
    // backwards from the point.
    if (const double* w = args.size() >= 7 ? number_at(args, 6) : nullptr) length = static_cast<float>(*w);
  }
  const Point d{std::sin(a2) * std::cos(a1), std::cos(a2) * std::cos(a1), -std::sin(a1)};
  const Point e{s[0] + length * d[0], s[1] + length * d[1], s[2] + length * d[2]};
  Point at = s;
  // A length of 0 has no direction to test, so the start point is answered without a cast.
  if (length != 0) {
    const std::optional<RayHit> hit = cast_ray(s, e, filter);
    // A miss answers the far end of the ray. The leading 1 is the same for a hit and a miss.
    at = hit ? hit->point : e;
  }
  return array_with_vector(game, 1, {at[0], at[1], at[2]});
}

CommandResult angle_ex(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  // A call without a receiver is turned into a failed result, so the one check below handles it
  // together with a placement that cannot be read.
  const Result<RefTransform> placement = receiver ? ref_transform(game, *receiver) : Result<RefTransform>(fail("none"));
  if (!placement) return array_with_vector(game, 0, {});
  const auto& r = placement->rot;
  const double* world = number_at(args, 0);
  // Any number except 0 asks for world angles; with 0 or no number the stored angles are only
  // converted to degrees.
  if (world != nullptr && !(*world == 0)) {
    const auto a = world_euler_angles(r[0], r[1], r[2]);
    return array_with_vector(game, 0, {a[0], a[1], a[2]});
  }
  // The product of two floats is exact in 64 bits, so rounding it to a float
  // is the float product; one past the float's range stays the finite
  // number it is rather than an infinity the stored angle never was.
  const auto degrees = [](float radians) {
    const double exact = static_cast<double>(radians) * static_cast<double>(RAD_TO_DEG_F);
    const float f = sim::narrow_to_f32(exact);
    return std::isfinite(f) ? static_cast<double>(f) : exact;
  };
  return array_with_vector(game, 0, {degrees(r[0]), degrees(r[1]), degrees(r[2])});
}

CommandResult angles_between(Game& game, std::span<const ScriptValue> args) {
  const auto at = [&](std::size_t i) {
    const double* v = number_at(args, i);
    return v != nullptr ? *v : 0.0;
  };
  // The first three arguments are the starting point and the next three the end point; an absent
  // coordinate counts as 0.
  const double dx = at(3) - at(0), dy = at(4) - at(1), dz = at(5) - at(2);
  // Elevation comes first, then heading. From the origin, (0, 10, 10) gives 45 and 0, and (10, 0,
  // 0) gives 0 and -90. These signs match point_ray_cast_pos, so passing both angles on to it aims
  // at the second point. atan2 also copes with a point straight above, where the flat distance is
  // 0 and the elevation is 90.
  return array_with_vector(game, 0, {std::atan2(dz, std::hypot(dx, dy)) * RAD_TO_DEG, std::atan2(-dx, dy) * RAD_TO_DEG});
}

// ---- JohnnyGuitar registrations ------------------------------------------

bool same_callback(const ScriptValue& a, const ScriptValue& b) {
  // This must come first: once both values hold the same kind, a number in a means a number in b,
  // so b.as_num() below cannot be null.
  if (a.v.index() != b.v.index()) return false;
  if (const auto* x = a.as_num()) return x->value == b.as_num()->value;
  return a == b;
}

// The registrations go to the game's form-event list, which the death,
// quest-completion and challenge-completion code walks.
void register_jg(Game& game, std::uint8_t kind, std::span<const ScriptValue> args) {
  if (args.size() < 2) return;
  FormEventHandler handler{args[1], kind, std::nullopt};
  // The filter is the fourth argument, and the third is not read. An id of 0x3B leaves the filter
  // empty, exactly as giving none does, so the two forms count as twins.
  if (const auto f = args.size() >= 4 ? ref_arg(args, 3) : std::nullopt; f && *f != 0x3B) handler.filter = *f;
  auto& list = game.form_event_handlers;
  // Twins go before anything is added, so registering the same callback again does not make it run
  // twice, and removal needs no code of its own.
  list.erase_twins(handler, [&](const FormEventHandler& h) {
    return h.kind == handler.kind && h.filter == handler.filter && same_callback(h.callable, handler.callable);
  });
  const double* add = number_at(args, 0);
  // A first argument of 0 means remove, and the erase above has done that. An absent or non-number
  // one still registers.
  if (add != nullptr && *add == 0) return;
  if (!list.push_back(std::move(handler))) report_full_handler_list(game, "JohnnyGuitar form-event handlers");
}

// A menu's target or selected item as a reference: an inventory entry
// stands for its temporary reference, Ref 0 once those are exhausted.
CommandResult menu_thing(Game& game, FormId owner, std::optional<FormId> item) {
  if (!item) return reference(owner);
  const Result<FormId> temp = temp_inventory_ref(game, owner, *item);
  return reference(temp ? *temp : 0);
}

CommandResult menu_target_ref(Game& game, std::span<const ScriptValue> args) {
  const double* given = number_at(args, 0);
  const auto code = given != nullptr ? saturate_cast<std::uint16_t>(*given) : std::uint16_t{0};
  // The speaker is kept with the dialogue and not in menu_targets, so this menu is answered before
  // the lookup.
  if (code == DIALOG_MENU) return reference(game.dialogue ? game.dialogue->actor : 0);
  const auto& targets = data_modules_state(game).menu_targets;
  const auto it = targets.find(code);
  // A recorded target can still be in the map when its menu is not showing, so it counts only
  // while menu_mode holds for that code.
  if (it == targets.end() || !menu_mode(game, code)) return reference(0);
  return menu_thing(game, it->second.reference, it->second.item);
}

CommandResult selected_item_ref(Game& game) {
  if (!game.menu && !game.menu_under && !game.dialogue) return reference(0);
  // The menu in front wins over the one under it. The dialogue code is reached only when neither
  // is set, and then the check above has made sure a dialogue is running.
  const std::uint16_t code = game.menu ? *game.menu : game.menu_under.value_or(DIALOG_MENU);
  const std::optional<MenuSelection> picked = menu_selected_item(game, code);
  if (!picked || !picked->reference) return reference(0);
  return menu_thing(game, *picked->reference, picked->item);
}

// The registration kinds of the form-event list: 0 render, 1 dying,
// 2 quest completed, 3 challenge completed.
template <std::uint8_t KIND>
CommandResult set_jg_event_handler(Game& game, const DispatchCall& call) {
  // The kind is fixed by the table row, and both render commands share kind 0, so they add to and
  // remove from the same registrations.
  register_jg(game, KIND, call.args);
  return number(0);
}

CommandResult get_ray_cast_pos(Game& game, const DispatchCall& call) {
  return ray_cast_pos(game, call.receiver, call.args);
}

CommandResult get_ray_cast_ref(Game& game, const DispatchCall& call) { return ray_cast_ref(game, call.receiver); }

CommandResult get_point_ray_cast_pos(Game& game, const DispatchCall& call) {
  return point_ray_cast_pos(game, call.args);
}

CommandResult get_angle_ex(Game& game, const DispatchCall& call) { return angle_ex(game, call.receiver, call.args); }

CommandResult get_angles_between_points(Game& game, const DispatchCall& call) {
  return angles_between(game, call.args);
}

CommandResult get_is_ragdolled(Game& game, const DispatchCall& call) {
  const ActorEntry* entry = call.receiver ? actor_entry(game, *call.receiver) : nullptr;
  // The answer is drawn from two other states: an actor counts when it is knocked out or dead. A
  // receiver without an actor entry gives 0.
  return number(entry != nullptr && (entry->knocked_out || entry->dead) ? 1 : 0);
}

CommandResult get_ash_pile_source(Game& game, const DispatchCall& call) {
  const ActorEntry* entry = call.receiver ? actor_entry(game, *call.receiver) : nullptr;
  return reference(entry != nullptr ? entry->ash_pile_source.value_or(0) : 0);
}

CommandResult get_is_compass_hostile(Game& game, const DispatchCall& call) {
  return number(call.receiver && is_compass_hostile(game, *call.receiver) ? 1 : 0);
}

CommandResult is_hostiles_nearby(Game& game, const DispatchCall&) { return number(hostiles_nearby(game) ? 1 : 0); }

CommandResult get_actor_template_flag(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  // A reference in the second argument takes the place of the receiver; the mask stays in the
  // first.
  const std::optional<FormId> actor = args.size() >= 2 && ref_arg(args, 1) ? ref_arg(args, 1) : call.receiver;
  return number(actor_template_flag(game, actor, args) ? 1 : 0);
}

CommandResult is_race_in_list(Game& game, const DispatchCall& call) {
  const std::optional<FormId> list = ref_arg(call.args, 0);
  const std::optional<FormId> race = list && call.receiver ? actor_race(game, *call.receiver) : std::nullopt;
  return number(race && paid_form_list_contains(game, *list, *race) ? 1 : 0);
}

CommandResult get_is_immobile(Game& game, const DispatchCall& call) {
  const std::optional<FormId> id = ref_arg(call.args, 0) ? ref_arg(call.args, 0) : call.receiver;
  return number(id && is_immobile(game, *id) ? 1 : 0);
}

CommandResult has_effect_shader(Game& game, const DispatchCall& call) {
  const std::optional<FormId> shader = ref_arg(call.args, 0);
  return number(shader && call.receiver ? static_cast<double>(shaders_on(game, *call.receiver, *shader)) : 0);
}

CommandResult is_crime_or_enemy(Game& game, const DispatchCall& call) {
  const std::optional<FormId> receiver = call.receiver;
  if (!receiver) return number(0);
  // Any one of the three is enough, and the later tests are skipped once one holds.
  return number(is_alarmed(game, *receiver) || is_hostile_to_player(game, *receiver) ||
                        foreign_owner(game, *receiver)
                    ? 1
                    : 0);
}

CommandResult get_temp_effects(Game& game, const DispatchCall& call) {
  return call.receiver ? temp_effects(game, *call.receiver) : number(0);
}

CommandResult drop_me_alt_command(Game& game, const DispatchCall& call) {
  return drop_me_alt(game, call.receiver, call.args);
}

CommandResult remove_me_ir_alt_command(Game& game, const DispatchCall& call) {
  remove_me_ir_alt(game, call.receiver, call.args);
  return number(0);
}

CommandResult move_to_container_command(Game& game, const DispatchCall& call) {
  move_to_container(game, call.receiver, call.args);
  return number(0);
}

CommandResult fail_quest_command(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> quest = ref_arg(call.args, 0)) fail_quest(game, *quest);
  return number(0);
}

CommandResult set_delay_elapsed_command(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> quest = ref_arg(call.args, 0)) set_delay_elapsed(game, *quest, call.args);
  return number(0);
}

CommandResult get_pc_moved_cell(Game& game, const DispatchCall& call) {
  // The first call of a script only notes where the player stands.
  auto& marks = data_modules_state(game).moved_cell_marks;
  const std::optional<FormId> now = reference_cell(game, PLAYER_REF);
  // Marks are kept per pair of script reference and quest, so one script's call does not use up
  // the move another has yet to see. try_emplace leaves an existing mark as it is, which the
  // comparison below relies on.
  const auto [it, first] = marks.try_emplace({call.context.self_ref, call.context.quest}, now);
  if (first) return number(0);
  const bool moved = it->second != now;
  // The mark moves on after the comparison, so each change is reported once: calls made in cells
  // A, A, B, B answer 0, 0, 1, 0.
  it->second = now;
  return number(moved ? 1 : 0);
}

CommandResult get_menu_target_ref(Game& game, const DispatchCall& call) { return menu_target_ref(game, call.args); }

CommandResult get_selected_item_ref(Game& game, const DispatchCall&) { return selected_item_ref(game); }

CommandResult get_pc_last_exterior_door(Game& game, const DispatchCall&) {
  return reference(game.last_exterior_door.value_or(0));
}

CommandResult get_debug_mode_state(Game& game, const DispatchCall& call) { return debug_mode_state(game, call.args); }

CommandResult freeze_time(Game& game, const DispatchCall& call) {
  // Without a number the command changes nothing and only reports the current state.
  if (const double* on = number_at(call.args, 0)) game.time_frozen = !(*on == 0);
  return number(game.time_frozen ? 1 : 0);
}

CommandResult get_loaded_type(Game& game, const DispatchCall& call) {
  loaded_type(game, call.args);
  return number(0);
}

CommandResult refresh_items_list(Game& game, const DispatchCall&) {
  // This only raises a flag in the module state; the list itself is not touched during the call.
  data_modules_state(game).items_list_refresh = true;
  return number(0);
}

// A new command needs just a row here, since the packed names and the dispatch both read this
// table. The names are all written in lower case.
constexpr ModuleCommand COMMANDS[] = {
    {"getisragdolled", get_is_ragdolled},
    {"getashpilesource", get_ash_pile_source},
    {"iscompasshostile", get_is_compass_hostile},
    {"ishostilesnearby", is_hostiles_nearby},
    {"getactortemplateflag", get_actor_template_flag},
    {"israceinlist", is_race_in_list},
    {"getpclastexteriordoor", get_pc_last_exterior_door},
    {"getdebugmodestate", get_debug_mode_state},
    {"freezetime", freeze_time},
    {"refreshitemslist", refresh_items_list},
    {"getloadedtype", get_loaded_type},
    {"getraycastpos", get_ray_cast_pos},
    {"getraycastref", get_ray_cast_ref},
    {"getpointraycastpos", get_point_ray_cast_pos},
    {"getangleex", get_angle_ex},
    {"getanglesbetweenpoints", get_angles_between_points},
    {"setjohnnyondyingeventhandler", set_jg_event_handler<1>},
    {"setjohnnyonrendereventhandler", set_jg_event_handler<0>},
    {"setjohnnyonrenderupdateeventhandler", set_jg_event_handler<0>},
    {"setjohnnyoncompletequesteventhandler", set_jg_event_handler<2>},
    {"setjohnnyonchallengecompleteeventhandler", set_jg_event_handler<3>},
    {"getisimmobile", get_is_immobile},
    {"haseffectshader", has_effect_shader},
    {"gettempeffects", get_temp_effects},
    {"dropmealt", drop_me_alt_command},
    {"removemeiralt", remove_me_ir_alt_command},
    {"movetocontainer", move_to_container_command},
    {"failquest", fail_quest_command},
    {"setdelayelapsed", set_delay_elapsed_command},
    {"iscrimeorenemy", is_crime_or_enemy},
    {"getpcmovedcell", get_pc_moved_cell},
    {"getmenutargetref", get_menu_target_ref},
    {"getselecteditemref", get_selected_item_ref},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// A turn about one axis alone comes back with its sign reversed: z of a quarter turn gives (0, 0,
// -90).
std::array<double, 3> world_euler_angles(double x, double y, double z) {
  const double sx = std::sin(x), cx = std::cos(x), sy = std::sin(y), cy = std::cos(y), sz = std::sin(z),
               cz = std::cos(z);
  const double a = std::atan2(sy * sz * cx - cz * sx, cy * cx);
  // Rounding can carry the sum slightly past 1 or -1, where asin would give NaN, so it is clamped
  // first.
  const double b = std::asin(std::clamp(-(cz * sy * cx + sz * sx), -1.0, 1.0));
  const double c = std::atan2(sx * cz * sy - cx * sz, cy * cz);
  return {a * RAD_TO_DEG, b * RAD_TO_DEG, c * RAD_TO_DEG};
}

// constinit has this filled in before any start-up code runs, so other static initialisers can
// read it whatever their order.
constinit const CommandNames REFERENCE_MISC_NAMES = PACKED.names();

std::span<const ModuleCommand> reference_misc_command_list() { return COMMANDS; }

CommandResult reference_misc_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
