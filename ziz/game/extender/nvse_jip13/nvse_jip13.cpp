/*
 * Answers script commands that read and steer physics, contacts, ground materials, the reticle and
 * the placement of references. Reads come from the records in the game's PhysicsState, and looking
 * one up also marks the reference as queried. Changes to bodies are not written into those
 * records: they are appended as requests to physics_requests, or to host_requests for an actor's
 * velocity, so a read straight after a set still sees the old record. The table near the end ties
 * each command name to a function, with a wrapper for commands that need a calling reference.
 */
#include "ziz/game/extender/nvse_jip13/nvse_jip13.hpp"
#include "ziz/game/extender/game_state_ops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/ai/knock_downs.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/runs/physics_state.hpp"
#include "ziz/game/extender/nvse_jip13/placement.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// JIP LN's physics units are game units over 7; angular speeds are turns.
constexpr float PHYSICS_UNIT = 7.0f;
// A full circle in radians. Scripts give and get turns while the records hold radians, so setters
// multiply by this and getters divide.
constexpr float TURN = 6.2831855f;

using answers::number;
CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }

using readers::finite_arg;
// Used for optional arguments, where a missing or unusable number must act like a fixed default
// and not end the command.
double finite_or(Args args, std::size_t i, double fallback) { return finite_arg(args, i).value_or(fallback); }
// The view points into the argument's own text, so it may be used only while the arguments live.
// Only a text counts as a node name.
std::optional<std::string_view> node_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  if (s == nullptr) return std::nullopt;
  return std::string_view(s->text);
}

// The matrix is stored row by row, so this turns a vector from the object's axes into the world's.
Vec3f times(const Mat3& m, const Vec3f& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}
// For a pure rotation the transpose is the inverse, so this undoes times() without inverting the
// matrix.
Vec3f times_transpose(const Mat3& m, const Vec3f& v) {
  return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
          m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}
Vec3f divided(const Vec3f& v, float k) { return {v[0] / k, v[1] / k, v[2] / k}; }

// ---- velocities, mass, collision objects, gravity, pushes ----

CommandResult get_angular_velocity(Game& game, FormId ref, Args args) {
  // A missing argument, a missing body and a body that does not spin all answer 0, so a script
  // cannot tell them apart.
  const auto node = node_arg(args, 0);
  const auto axis = axis_arg(args, 1);
  if (!node || !axis) return number(0);
  const auto body = rigid_body_of(game, ref, *node);
  if (!body) return number(0);
  return number(body->second.angular_velocity[*axis] / TURN);
}

// Changes one component of the spin. The request carries a whole vector, so the other two
// components are filled in from the record.
CommandResult set_angular_velocity(Game& game, FormId ref, Args args) {
  const auto node = node_arg(args, 0);
  const auto axis = axis_arg(args, 1);
  const auto v = finite_arg(args, 2);
  if (!node || !axis || !v) return number(0);
  const auto body = rigid_body_of(game, ref, *node);
  if (!body) return number(0);
  Vec3f angular = body->second.angular_velocity;
  angular[*axis] = static_cast<float>(*v) * TURN;
  // The empty first field leaves the linear velocity out of the request. The index names the
  // object inside its record.
  physics_state(game).physics_requests.emplace_back(VelocityRequest{std::nullopt, angular, body->first, ref});
  return number(0);
}

// SetLinearVelocity and SetAngularVelocityEx: the last number turns the
// vector from the object's axes into the world's, with opposite senses.
CommandResult set_velocity_vector(Game& game, FormId ref, Args args, bool linear) {
  const auto node = node_arg(args, 0);
  // All three components are needed, as no axis falls back to its current value here.
  const auto x = finite_arg(args, 1), y = finite_arg(args, 2), z = finite_arg(args, 3);
  if (!node || !x || !y || !z) return number(0);
  const auto body = rigid_body_of(game, ref, *node);
  if (!body) return number(0);
  const bool last = finite_or(args, 4, 0) != 0;
  const float factor = linear ? PHYSICS_UNIT : TURN;
  Vec3f v{static_cast<float>(*x) * factor, static_cast<float>(*y) * factor, static_cast<float>(*z) * factor};
  // Linear vectors are turned when the last argument is nonzero, angular ones when it is zero or
  // missing. With no last argument a linear vector is thus taken as given and an angular one as
  // lying in the object's axes.
  if (linear == last) v = times(body->second.rotation, v);
  // Exactly one of the two vectors is filled in; the other stays empty.
  VelocityRequest r{std::nullopt, std::nullopt, body->first, ref};
  (linear ? r.linear : r.angular) = v;
  physics_state(game).physics_requests.emplace_back(r);
  // Answers 1 once the request is queued, unlike the one-axis setter, which answers 0 either way.
  return number(1);
}

// Reads what set_velocity_vector writes, with the units divided out and the rotation undone under
// the same condition. If the two conditions drifted apart, a vector read and then set again would
// change.
CommandResult get_velocity_vector(Game& game, FormId ref, Args args, bool linear) {
  const auto node = node_arg(args, 0);
  if (!node) return number(0);
  const auto body = rigid_body_of(game, ref, *node);
  if (!body) return number(0);
  const bool last = finite_or(args, 1, 0) != 0;
  const CollisionObject& o = body->second;
  Vec3f v = linear ? divided(o.linear_velocity, PHYSICS_UNIT) : divided(o.angular_velocity, TURN);
  if (linear == last) v = times_transpose(o.rotation, v);
  // The array starts with 1 and then holds x, y and z. Failures answer the plain number 0, not an
  // array.
  return value(array_with_vector(game, 1, v, 3));
}

// Prefers the first rigid body under any node and falls back to the separate velocity table, whose
// last three numbers are used. With neither the velocity is zero. The values are given as stored,
// without the division by PHYSICS_UNIT.
CommandResult get_object_velocity(Game& game, FormId ref, Args args) {
  Vec3f v{};
  const auto& velocities = physics_state(std::as_const(game)).ref_velocities;
  if (const auto body = rigid_body_of(game, ref, "*")) v = body->second.linear_velocity;
  else if (auto it = velocities.find(ref); it != velocities.end())
    v = {it->second[3], it->second[4], it->second[5]};
  // With an axis the answer is that signed component, otherwise the length: a velocity of (3, 4,
  // 0) gives 4 for Y and 5 without an axis.
  if (const auto axis = axis_arg(args, 0)) return number(v[*axis]);
  const double x = v[0], y = v[1], z = v[2];
  return number(std::sqrt(x * x + y * y + z * z));
}

CommandResult set_actor_velocity(Game& game, FormId ref, Args args) {
  const auto axis = axis_arg(args, 0);
  const auto v = finite_arg(args, 1);
  if (!axis || !v) return number(0);
  // Goes to the host's own request list and not to the physics requests, with the axis as a
  // letter: 1 becomes 'Y'.
  HostRequest r{HostRequest::Kind::SetVelocity};
  r.axis = static_cast<char>('X' + *axis);
  r.ref = ref;
  r.speed = static_cast<float>(*v);
  game.host_requests.push_back(r);
  return number(0);
}

// Takes the heaviest of the rigid objects and caps it at 100, so masses of 20 and 250 give 100.
// Actors, and references without a rigid object, answer 0. Masses that are NaN are skipped, since
// one in first place would stay the maximum through all later comparisons.
CommandResult get_rigid_body_mass(Game& game, FormId ref) {
  if (jip13::is_actor_reference(game, ref)) return number(0);
  std::optional<float> mass;
  for (const auto& [index, o] : collision_objects_of(game, ref, "*"))
    if (o.rigid == 1 && !std::isnan(o.mass)) mass = mass ? std::max(*mass, o.mass) : o.mass;
  return number(mass ? std::min(*mass, 100.0f) : 0.0f);
}

CommandResult get_collision_property(Game& game, FormId ref, Args args) {
  const auto node = node_arg(args, 0);
  const auto id = finite_arg(args, 1);
  if (!node || !id) return number(0);
  const auto objects = collision_objects_of(game, ref, *node);
  if (objects.empty()) return number(0);
  // Saturating keeps a huge number from overflowing the integer; it ends outside the known ids and
  // answers 0.
  const auto k = saturate_cast<std::int32_t>(*id);
  // Only the first matching object is read. Ids 0 to 6 index its properties and 7 is its mass.
  const CollisionObject& o = objects.front().second;
  if (k >= 0 && k < 7) return number(o.properties[static_cast<std::size_t>(k)]);
  return number(k == 7 ? o.mass : 0.0f);
}

CommandResult set_collision_property(Game& game, FormId ref, Args args) {
  const auto node = node_arg(args, 0);
  const auto id = finite_arg(args, 1);
  const auto v = finite_arg(args, 2);
  if (!node || !id || !v) return number(0);
  const auto k = saturate_cast<std::int32_t>(*id);
  if (k < 0 || k >= 8) return number(0);
  // The setter queues a request for each matching object, while the getter reads just the first
  // one.
  for (const auto& [index, o] : collision_objects_of(game, ref, *node))
    physics_state(game).physics_requests.emplace_back(PropertyRequest{index, ref, k, static_cast<float>(*v)});
  return number(0);
}

CommandResult get_collision_layer(Game& game, FormId ref, Args args) {
  const auto node = node_arg(args, 0);
  if (!node) return number(0);
  const auto objects = collision_objects_of(game, ref, *node);
  // No matching object answers 0, which the setter refuses as a layer, so 0 can be told from a
  // layer that was set here.
  return number(objects.empty() ? 0 : objects.front().second.layer);
}

CommandResult set_collision_layer(Game& game, FormId ref, Args args) {
  const auto node = node_arg(args, 0);
  const auto layer = finite_arg(args, 1);
  // The range check comes before the cast, so the number fits the byte it is stored in.
  if (!node || !layer || *layer < 1 || *layer > 42) return number(0);
  const auto stored = saturate_cast<std::uint8_t>(*layer);
  for (const auto& [index, o] : collision_objects_of(game, ref, *node))
    physics_state(game).physics_requests.emplace_back(LayerRequest{index, ref, stored});
  return number(0);
}

CommandResult toggle_collision(Game& game, FormId ref, Args args) {
  // The set of disabled references changes at once, while the request goes to the physics side.
  // Repeating a call leaves the set alone but queues another request.
  PhysicsState& state = physics_state(game);
  const auto enable = finite_arg(args, 0);
  if (!enable) return number(0);
  if (*enable == 0) state.collision_disabled.insert(ref);
  else state.collision_disabled.erase(ref);
  state.physics_requests.emplace_back(CollisionRequest{ref, *enable != 0});
  return number(0);
}

CommandResult set_local_gravity(Game& game, Args args) {
  const auto x = finite_arg(args, 0), y = finite_arg(args, 1), z = finite_arg(args, 2);
  if (!x || !y || !z) return number(0);
  const Vec3f v{static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*z)};
  LocalGravity g{v, 0, 0};
  // Records where the player stood when gravity was set: kind 0 for a cell in a worldspace, 1 for
  // a cell without one. With no player cell, both cell and kind stay 0.
  if (const std::optional<FormId> cell = reference_cell(game, PLAYER_REF)) {
    g.cell = *cell;
    g.kind = sim::cell_worldspace(*game.sim.world_data, *cell) ? 0 : 1;
  }
  physics_state(game).local_gravity = g;
  // The vector is both kept in the state and sent as a request, so the two must stay in step.
  physics_state(game).physics_requests.emplace_back(GravityRequest{v});
  return number(0);
}

// The actor's reaction to being thrown: the knock-down a command gives,
// with the throw's horizontal part and its strength and no pusher, for an
// actor that can be pushed.
void push_actor_reaction(Game& game, FormId actor, const Vec3f& push) {
  // The strength is the full length, vertical part included. A push straight up by 30 gives no
  // horizontal direction but still a strength of 30.
  const float strength = std::sqrt(push[0] * push[0] + push[1] * push[1] + push[2] * push[2]);
  (void)knock_down_by_command(game, actor, 0, 0, push[0], push[1], strength);
}

CommandResult push_actor_away_alt(Game& game, FormId ref, Args args) {
  const auto force = finite_arg(args, 0);
  if (!force) return number(0);
  const ActorEntry* entry = actor_entry(game, ref);
  // Dead actors and references without a placement are left alone. Having no actor entry is not a
  // reason to stop.
  if ((entry != nullptr && entry->dead) || !ref_placement(game, ref)) return number(0);
  const std::vector<float> away = argument_floats(args, 1, 4);
  const float x = away[0], y = away[1], z = away[2];
  const float strength = static_cast<float>(*force) * 30;
  const float length = std::sqrt(x * x + y * y + z * z);
  // The push goes against the given vector: force 10 with (0, 2, 0) gives a strength of 300 and a
  // push of (0, -300, 0). A vector too short to have a direction pushes straight up, by the
  // absolute strength, so a negative force cannot push down there. The length test also prevents a
  // division by zero.
  const Vec3f push = length <= 0.001f ? Vec3f{0, 0, std::fabs(strength)}
                                      : Vec3f{-x / length * strength, -y / length * strength, -z / length * strength};
  push_actor_reaction(game, ref, push);
  return number(0);
}

CommandResult push_actor_no_ragdoll(Game& game, FormId ref, Args args) {
  const auto force = finite_arg(args, 0);
  if (!force) return number(0);
  std::array<float, 2> direction{};
  const std::optional<FormId> pusher = arg_form_id(args, 2);
  // Each step depends on the one before, so both placements are present only when a pusher was
  // given and both references can be placed. Otherwise the angle is used.
  const std::optional<Placement> from = pusher ? ref_placement(game, *pusher) : std::nullopt;
  const std::optional<Placement> at = from ? ref_placement(game, ref) : std::nullopt;
  if (from && at) {
    const float dx = at->pos[0] - from->pos[0], dy = at->pos[1] - from->pos[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    // A pusher standing on the same spot gives no direction, and the command ends without a push
    // instead of dividing by almost zero.
    if (length <= 0.001f) return number(0);
    // Points from the pusher to the target, height ignored: from (0, 0) to (3, 4) it is (0.6,
    // 0.8).
    direction = {dx / length, dy / length};
  } else {
    // The angle is in degrees, measured from the Y axis towards X, so 0 gives (0, 1) and 90 gives
    // (1, 0).
    const float a = static_cast<float>(finite_or(args, 1, 0)) * DEG_TO_RAD;
    direction = {std::sin(a), std::cos(a)};
  }
  physics_state(game).physics_requests.emplace_back(PushRequest{direction, ref, static_cast<float>(*force) * 30});
  return number(0);
}

// ---- contacts, ground, rays, reticle ----

std::vector<FormId> contacts_of(Game& game, FormId ref) {
  // Returns a copy, so the loops over contacts do not depend on the record staying unchanged. No
  // record counts as no contacts.
  const PhysicsRecord* r = physics_record_of(game, ref);
  return r != nullptr ? r->contacts : std::vector<FormId>{};
}

CommandResult has_contact(Game& game, FormId ref, Args args, bool base) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  if (!target) return number(0);
  // The target may be one form or a form list, which is opened into its members. An empty answer
  // means the members could not be had, and the command answers 0.
  std::optional<std::vector<FormId>> wanted = forms_or_list(game, *target);
  if (!wanted) return number(0);
  // Sorted, a long list costs each contact a search, not a walk.
  std::ranges::sort(*wanted);
  for (FormId contact : contacts_of(game, ref)) {
    std::optional<FormId> id = contact;
    // In base mode the contact is replaced by its base form before the comparison. A contact that
    // does not resolve is passed over.
    if (base) id = resolve_form_id(game, contact);
    if (id && std::ranges::binary_search(*wanted, *id)) return number(1);
  }
  return number(0);
}

CommandResult has_contact_type(Game& game, FormId ref, Args args) {
  const auto wanted = finite_arg(args, 0);
  if (!wanted) return number(0);
  const auto code = saturate_cast<std::int32_t>(*wanted);
  // Goes from contact to base form, to record type, to type code; a contact that fails at one of
  // these steps is skipped and the next is tried.
  for (FormId contact : contacts_of(game, ref)) {
    const std::optional<FormId> base = resolve_form_id(game, contact);
    const std::optional<std::string> type = base ? record_type(game.data, *base) : std::nullopt;
    const std::optional<std::uint16_t> c = type ? script::form_type_code(*type) : std::nullopt;
    if (c && *c == code) return number(1);
  }
  return number(0);
}

CommandResult contact_refs(Game& game, std::optional<FormId> ref) {
  // Without a calling reference the answer is array id 0. With one it is a new array, which may be
  // empty.
  if (!ref) return value(ScriptValue::array(0));
  std::vector<ScriptValue> values;
  for (FormId id : contacts_of(game, *ref)) values.push_back(ScriptValue::ref(id));
  return value(new_array_from_values(game, std::move(values)));
}

CommandResult ground_material(Game& game, FormId ref) {
  if (!jip13::is_actor_reference(game, ref)) return number(-1);
  const PhysicsRecord* r = physics_record_of(game, ref);
  // A ground value of 2 answers -1, just as a missing record does, so it never reaches the
  // material lookup.
  if (r == nullptr || r->ground == 2) return number(-1);
  return number(material_class(r->material_kind, r->material_code));
}

CommandResult ray_cast_material(Game& game, FormId ref) {
  const std::optional<Placement> at = ref_placement(game, ref);
  if (!at) return number(-1);
  Vec3f p = at->pos;
  // For an actor the ray starts 64 units above its position; other references use the position
  // itself.
  if (jip13::is_actor_reference(game, ref)) p[2] += 64;
  const Vec3f& r = at->rot;
  // Direction from the heading in r[2] and the pitch in r[0], both in radians. With both at zero
  // it is (0, 1, 0), and a positive pitch points downwards.
  const Vec3f d{std::sin(r[2]) * std::cos(r[0]), std::cos(r[2]) * std::cos(r[0]), -std::sin(r[0])};
  const Vec3f end{p[0] + d[0] * 50000, p[1] + d[1] * 50000, p[2] + d[2] * 50000};
  const std::optional<RayHit> hit = cast_ray(p, end, 2);
  if (!hit) return number(-1);
  return number(material_class(hit->material_kind, hit->material_code));
}

CommandResult reticle_node(const Game& game, Args args) {
  const PhysicsState& state = physics_state(game);
  const ReticleState& r = state.reticle_state;
  const auto limit = finite_arg(args, 0);
  // A limit counts only when it is above 0. With a limit of 100, a target at distance 150 answers
  // an empty text and one at exactly 100 still answers its node.
  if (r.kind != 1 || !state.reticle_node || (limit && *limit > 0 && *limit < r.distance))
    return value(ScriptValue::str(""));
  return value(ScriptValue::str(*state.reticle_node));
}

Vec3f reticle_point(const ReticleState& r) {
  return {r.origin[0] + r.direction[0] * r.distance, r.origin[1] + r.direction[1] * r.distance,
          r.origin[2] + r.direction[2] * r.distance};
}

CommandResult reticle_pos(Game& game) {
  const ReticleState& r = physics_state(game).reticle_state;
  // A reticle state of another kind gives an array holding just 0, so scripts can test the first
  // entry before reading coordinates.
  if (r.kind != 1) return value(array_with_vector(game, 0, {}, 0));
  return value(array_with_vector(game, 1, reticle_point(r), 3));
}

}  // namespace

// ---- shared pieces ----

const PhysicsRecord* physics_record_of(Game& game, FormId reference) {
  PhysicsState& state = physics_state(game);
  // The mark is set before the lookup, so a reference without a record is noted as well. This is
  // why commands that only read still need a changeable game. The pointer returned leads into the
  // table and must not outlive the entry.
  state.physics_queried.insert(reference);
  auto it = state.physics_table.find(reference);
  return it == state.physics_table.end() ? nullptr : &it->second;
}

// Gives copies of the matching objects, each with its index in the record, in record order. The
// setters pass that index on in their requests. The search moves the position forward itself, and
// an empty match ends the loop.
std::vector<std::pair<std::uint64_t, CollisionObject>> collision_objects_of(Game& game, FormId reference,
                                                                          std::string_view name) {
  std::vector<std::pair<std::uint64_t, CollisionObject>> out;
  const PhysicsRecord* r = physics_record_of(game, reference);
  if (r == nullptr) return out;
  std::size_t at = 0;
  while (auto match = next_matching_anim_entry(std::span<const CollisionObject>(r->objects), at, name))
    out.emplace_back(match->first, std::move(match->second));
  return out;
}

// Takes the first match whose rigid field is 1, even if other objects come before it. The result
// is a copy, so changing it leaves the record alone.
std::optional<std::pair<std::uint64_t, CollisionObject>> rigid_body_of(Game& game, FormId reference,
                                                                       std::string_view name) {
  for (auto& match : collision_objects_of(game, reference, name))
    if (match.second.rigid == 1) return std::move(match);
  return std::nullopt;
}

// Accepts an axis as a number from 0 up to but not including 3, as the character code of a letter,
// or as a one-letter text, in either case. So 1, 89, 121, "Y" and "y" all mean axis 1. Anything
// else gives no axis, which some callers treat as a failure and get_object_velocity as a request
// for the length.
std::optional<std::uint8_t> axis_arg(std::span<const ScriptValue> args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  if (const ScriptValue::Num* n = args[index].as_num()) {
    const double x = n->value;
    if (x >= 0 && x < 3) return saturate_cast<std::uint8_t>(x);
    for (std::uint8_t a = 0; a < 3; ++a)
      if (x == 'X' + a || x == 'x' + a) return a;
    return std::nullopt;
  }
  if (const ScriptValue::Str* s = args[index].as_str(); s != nullptr && s->text.size() == 1) {
    const char c = ascii_lower(s->text[0]);
    if (c >= 'x' && c <= 'z') return static_cast<std::uint8_t>(c - 'x');
  }
  return std::nullopt;
}

std::uint32_t material_class(std::uint32_t kind, std::uint32_t code) {
  static constexpr std::array<std::uint8_t, MATERIAL_CLASS_COUNT> CLASSES{
      0, 7, 1, 3, 2, 4, 6, 6, 8, 5, 0, 4, 5, 4, 4, 4, 9, 9, 1, 0, 9, 4, 9, 9, 3, 9, 4, 4, 9, 9};
  // Kinds other than 1 share one class and ignore the code.
  if (kind != 1) return 1;
  // Codes wrap at 32, so code 34 reads entry 2. The bounds test stays necessary because a wrapped
  // code can still lie past the table's end.
  const std::uint32_t c = code % 32;
  return c >= CLASSES.size() ? 4 : CLASSES[c];
}

// Lets a caller treat a single form and a form list alike, since a plain form becomes a list of
// one. The result is empty only if reading a list's members gives nothing back.
std::optional<std::vector<FormId>> forms_or_list(Game& game, FormId form) {
  // A TempCloneForm copy of a form list is a list: its members are its own copy.
  if (is_form_list_form(form, game).is) return paid_form_list_members(game, form);
  return std::vector<FormId>{form};
}

// Builds the arrays that carry a leading flag: a first value of 1 with (5, 6, 7) and n = 3 gives
// 1, 5, 6, 7. With n = 0 only the flag remains, and an n above 3 stops at three components.
ScriptValue array_with_vector(Game& game, std::optional<double> first, const std::array<float, 3>& v,
                              std::size_t n) {
  std::vector<ScriptValue> values;
  if (first) values.push_back(ScriptValue::num(*first));
  for (std::size_t i = 0; i < n && i < v.size(); ++i) values.push_back(ScriptValue::num(v[i]));
  return new_array_from_values(game, std::move(values));
}

// Judges by the base form. A reference whose base cannot be resolved counts as no actor.
bool jip13::is_actor_reference(const Game& game, FormId reference) {
  const std::optional<FormId> base = resolve_form_id(game, reference);
  return base && places_actor(game, *base);
}

// ---- the module ----

namespace {

// The commands on the calling reference answer 0 without one.
using RefCommand = CommandResult (*)(Game&, FormId, Args);
// The command is a template argument, so each use yields a plain function that the compile-time
// table can point to.
template <RefCommand F>
CommandResult on_ref(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  return F(game, *call.receiver, call.args);
}

// These small wrappers fix the last flag, so that one function body can serve two table entries of
// the same shape.
CommandResult set_angular_velocity_ex(Game& game, FormId ref, Args args) {
  return set_velocity_vector(game, ref, args, false);
}
CommandResult set_linear_velocity(Game& game, FormId ref, Args args) {
  return set_velocity_vector(game, ref, args, true);
}
CommandResult get_angular_velocity_alt(Game& game, FormId ref, Args args) {
  return get_velocity_vector(game, ref, args, false);
}
CommandResult get_linear_velocity_alt(Game& game, FormId ref, Args args) {
  return get_velocity_vector(game, ref, args, true);
}
// The unused arguments stay in the signature because RefCommand requires them.
CommandResult rigid_body_mass(Game& game, FormId ref, Args) { return get_rigid_body_mass(game, ref); }
CommandResult has_contact_ref(Game& game, FormId ref, Args args) { return has_contact(game, ref, args, false); }
CommandResult has_contact_base(Game& game, FormId ref, Args args) { return has_contact(game, ref, args, true); }

CommandResult is_grabbable(Game& game, FormId ref, Args) {
  const PhysicsRecord* r = physics_record_of(game, ref);
  return number(r != nullptr ? r->grabbable : 0);
}
CommandResult has_phantom(Game& game, FormId ref, Args) {
  const PhysicsRecord* r = physics_record_of(game, ref);
  return number(r != nullptr ? r->phantom : 0);
}

CommandResult set_local_gravity_command(Game& game, const DispatchCall& call) {
  return set_local_gravity(game, call.args);
}
CommandResult place_at_cell_command(Game& game, const DispatchCall& call) { return place_at_cell(game, call.args); }
// Passes the missing reference on instead of using on_ref, because this command must then answer
// an array and not the number 0.
CommandResult contact_refs_command(Game& game, const DispatchCall& call) {
  return contact_refs(game, call.receiver);
}
CommandResult object_under_feet(Game& game, const DispatchCall& call) {
  if (!call.receiver) return value(ScriptValue::ref(0));
  const PhysicsRecord* r = physics_record_of(game, *call.receiver);
  // Only a ground value of 1 makes ground_ref meaningful; in all other cases the answer is the
  // empty reference 0.
  return value(ScriptValue::ref(r != nullptr && r->ground == 1 ? r->ground_ref : 0));
}
// Without a calling reference there is no material: -1.
CommandResult ground_material_command(Game& game, const DispatchCall& call) {
  return call.receiver ? ground_material(game, *call.receiver) : number(-1);
}
CommandResult ray_cast_material_command(Game& game, const DispatchCall& call) {
  return call.receiver ? ray_cast_material(game, *call.receiver) : number(-1);
}
CommandResult reticle_node_command(Game& game, const DispatchCall& call) { return reticle_node(game, call.args); }
CommandResult reticle_pos_command(Game& game, const DispatchCall&) { return reticle_pos(game); }

// Names are in lower case, and short forms such as "toc" repeat the function of the long name.
// Commands that need no caller, or give something other than 0 without one, are listed without
// on_ref. A new command needs a row here, and the packed names follow from it.
constexpr ModuleCommand COMMANDS[] = {
    {"getangularvelocity", on_ref<get_angular_velocity>},
    {"getangvel", on_ref<get_angular_velocity>},
    {"setangularvelocity", on_ref<set_angular_velocity>},
    {"setangvel", on_ref<set_angular_velocity>},
    {"setangularvelocityex", on_ref<set_angular_velocity_ex>},
    {"getangularvelocityalt", on_ref<get_angular_velocity_alt>},
    {"setlinearvelocity", on_ref<set_linear_velocity>},
    {"getlinearvelocityalt", on_ref<get_linear_velocity_alt>},
    {"getobjectvelocity", on_ref<get_object_velocity>},
    {"setactorvelocity", on_ref<set_actor_velocity>},
    {"getrigidbodymass", on_ref<rigid_body_mass>},
    {"getcollisionobjproperty", on_ref<get_collision_property>},
    {"setcollisionobjproperty", on_ref<set_collision_property>},
    {"getcollisionobjlayertype", on_ref<get_collision_layer>},
    {"setcollisionobjlayertype", on_ref<set_collision_layer>},
    {"toggleobjectcollision", on_ref<toggle_collision>},
    {"toc", on_ref<toggle_collision>},
    {"setlocalgravityvector", set_local_gravity_command},
    {"pushactorawayalt", on_ref<push_actor_away_alt>},
    {"pushactornoragdoll", on_ref<push_actor_no_ragdoll>},
    {"turn", on_ref<jip13::turn>},
    {"faceobject", on_ref<jip13::face_object>},
    {"setangleex", on_ref<jip13::set_angle_ex>},
    {"rotatearoundpoint", on_ref<jip13::rotate_around_point>},
    {"movetonode", on_ref<jip13::move_to_node>},
    {"synchronizeposition", on_ref<jip13::synchronize_position>},
    {"syncpos", on_ref<jip13::synchronize_position>},
    {"movetofadedelay", on_ref<jip13::move_to_fade_delay>},
    {"movetoreticle", on_ref<jip13::move_to_reticle>},
    {"moveawayfrom", on_ref<jip13::move_away_from>},
    {"traveltoref", on_ref<jip13::travel_to>},
    {"placeatcell", place_at_cell_command},
    {"gethascontact", on_ref<has_contact_ref>},
    {"gethascontactbase", on_ref<has_contact_base>},
    {"gethascontacttype", on_ref<has_contact_type>},
    {"getcontactrefs", contact_refs_command},
    {"isgrabbable", on_ref<is_grabbable>},
    {"gethasphantom", on_ref<has_phantom>},
    {"getobjectunderfeet", object_under_feet},
    {"getgroundmaterial", ground_material_command},
    {"getraycastmaterial", ray_cast_material_command},
    {"getreticlenode", reticle_node_command},
    {"getreticleposalt", reticle_pos_command},
};
// Packed at compile time from the same table, with the size worked out from it too, so the names
// cannot differ from the commands.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// Being constinit, it is ready before any code runs, so start-up code elsewhere can read it
// whatever the order of initialisation.
constinit const CommandNames NVSE_JIP13_NAMES = PACKED.names();

// The span refers to the static table, so it stays valid for the whole run.
std::span<const ModuleCommand> nvse_jip13_command_list() { return COMMANDS; }

CommandResult nvse_jip13_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
