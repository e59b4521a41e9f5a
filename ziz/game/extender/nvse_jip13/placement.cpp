/*
 * Carries out script commands that turn, place and send references, plus the matrix and
 * travel-package helpers behind them. Arguments are read and checked first, and a command that
 * cannot use them answers 0 and changes nothing. Some commands write the new place at once through
 * place_reference, while others only leave a request in the shared physics state: headings,
 * position syncs and delayed fade moves. The travel commands meet in travel_to_ref, which reuses
 * or registers a run-time package and hands it to the actor. Commands that create references go
 * through place_form_at, so that creation and registration stay together.
 */
#include "ziz/game/extender/nvse_jip13/placement.hpp"
#include "ziz/game/runs/physics_state.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/package_functions.hpp"
#include "ziz/game/actors/positions.hpp"
#include "ziz/game/actors/reference_creation.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/files/form_id_text.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/actors/nif_models.hpp"
#include "ziz/game/extender/nvse_jip13/nvse_jip13.hpp"
#include "ziz/game/runs/globals.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/world.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr std::string_view TARGET = "ziz_game::nvse_jip13";
constexpr float FULL_TURN = 6.2831855f;
// The run-time package ids left to take: [0xFE800000, 0xFF000000).
constexpr std::uint32_t TRAVEL_COUNTER_LAST = 0x17FFFFF;
// Shared by travel_handle_available and travel_to_ref, so a script sees the same message whichever
// of them finds the range used up.
constexpr std::string_view TRAVEL_EXHAUSTED = "runtime travel package handles exhausted";

using answers::number;

using readers::finite_arg;
double finite_or(Args args, std::size_t i, double fallback) { return finite_arg(args, i).value_or(fallback); }

// Row-major rotations about one axis: element m[3 * row + column], applied to column vectors.
// matrix_angles depends on this layout and on these signs.
Mat3 rx(float a) { return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}; }
Mat3 ry(float a) { return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)}; }
Mat3 rz(float a) { return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}; }

// Angles as the game stores them after its own round trip through degrees.
Vec3 stored_angles(const std::array<float, 3>& a) {
  // Not a no-op: the two multiplications run left to right in floating point and can change the
  // last bits, so folding them away would give slightly different stored angles.
  return {a[0] * RAD_TO_DEG * DEG_TO_RAD, a[1] * RAD_TO_DEG * DEG_TO_RAD, a[2] * RAD_TO_DEG * DEG_TO_RAD};
}

// fmod keeps the sign of its input, so a negative remainder is lifted by one turn: -1 becomes
// about 5.283, and 7 becomes about 0.717.
float heading_in_turn(float heading) {
  float h = std::fmod(heading, FULL_TURN);
  if (h < 0) h += FULL_TURN;
  return h;
}

}  // namespace

// Adds the degrees to the reference's present z angle and queues the result; the rotation itself
// is not written here. With a z angle of 6.0, 30 degrees gives 6.5236, which wraps to about
// 0.2404. The answer is 0 on every path, so a script cannot tell whether a request was queued.
CommandResult jip13::turn(Game& game, FormId ref, Args args) {
  const auto degrees = finite_arg(args, 0);
  if (!degrees) return number(0);
  auto state = sim::ref_mut(game.sim, ref);
  if (!state) return number(0);
  const float heading = static_cast<float>(*degrees) * DEG_TO_RAD + (*state)->rot[2];
  physics_state(game).heading_requests.emplace_back(ref, heading_in_turn(heading));
  return number(0);
}

CommandResult jip13::face_object(Game& game, FormId ref, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  if (!target) return number(0);
  auto self = sim::ref_mut(game.sim, ref);
  if (!self) return number(0);
  // Copied by value before the second ref_mut call, so the heading does not depend on the first
  // handle afterwards.
  const Vec3 from = (*self)->pos;
  auto other = sim::ref_mut(game.sim, *target);
  if (!other) return number(0);
  const Vec3 to = (*other)->pos;
  // The x difference goes first, so heading 0 points along +y and grows towards +x. A target
  // straight along +x gives 1.5708; one along -x gives -1.5708, wrapped to about 4.7124. Two
  // references on the same spot give 0.
  physics_state(game).heading_requests.emplace_back(ref, heading_in_turn(std::atan2(to[0] - from[0], to[1] - from[1])));
  return number(0);
}

CommandResult jip13::set_angle_ex(Game& game, FormId ref, Args args) {
  const auto x = finite_arg(args, 0), y = finite_arg(args, 1), z = finite_arg(args, 2);
  if (!x || !y || !z) return number(0);
  const std::optional<Placement> at = ref_placement(game, ref);
  if (!at) return number(0);
  const ScriptValue::Num* m = args.size() > 3 ? args[3].as_num() : nullptr;
  // A missing or non-numeric fourth argument means mode 0, which takes the default branch together
  // with the numbers that have no case of their own.
  const std::int32_t mode = m != nullptr ? saturate_cast<std::int32_t>(m->value) : 0;
  const std::array<float, 3> n{static_cast<float>(*x) * DEG_TO_RAD, static_cast<float>(*y) * DEG_TO_RAD,
                               static_cast<float>(*z) * DEG_TO_RAD};
  const Vec3& c = at->rot;
  const Vec3& p = at->pos;
  Vec3 rot{};
  switch (mode) {
    // Composes the angles in x, y, z order and reads them back in the order matrix_angles uses. A
    // turn about one axis comes back the same up to rounding (with y within a quarter turn), but a
    // mix of axes generally yields different numbers.
    case 1: rot = stored_angles(matrix_angles(euler_xyz_matrix(n[0], n[1], n[2]))); break;
    case 2:
      // The current rotation stands on the left and the new one on the right. Matrix products do
      // not commute, so swapping them would give another orientation.
      rot = stored_angles(matrix_angles(mat3_mul(euler_matrix(c[0], c[1], c[2]), euler_xyz_matrix(n[0], n[1], n[2]))));
      break;
    case 3:
      // The reverse of mode 2: the new rotation is on the left. It is also built with euler_matrix
      // rather than euler_xyz_matrix, so the two modes differ in more than operand order.
      rot = stored_angles(matrix_angles(mat3_mul(euler_matrix(n[0], n[1], n[2]), euler_matrix(c[0], c[1], c[2]))));
      break;
    case 4: {
      // The numbers are a point to face.
      const float dx = static_cast<float>(*x) - p[0], dy = static_cast<float>(*y) - p[1],
                  dz = static_cast<float>(*z) - p[2];
      // Uses the raw arguments as world coordinates, not the radians in n. The x angle is negative
      // for a point above: with dx 0, dy 10 and dz 10 it is about -0.7854, and the heading is 0.
      rot = {-std::atan2(dz, std::sqrt(dx * dx + dy * dy)), 0, std::atan2(dx, dy)};
      break;
    }
    // Plain angles are written directly in radians, without the matrix step or the degree round
    // trip of modes 1 to 3.
    default: rot = {n[0], n[1], n[2]};
  }
  place_reference(game, ref, reference_cell(game, ref), p, rot);
  return number(0);
}

CommandResult jip13::rotate_around_point(Game& game, FormId ref, Args args) {
  // The point, then the angles in degrees; a missing or non-finite one is 0.
  const std::vector<float> a = argument_floats(args, 0, 6);
  // Six entries are read from a below without a size check, so argument_floats has to fill in the
  // missing ones.
  const std::optional<Placement> at = ref_placement(game, ref);
  if (!at) return number(0);
  const Mat3 turn = euler_matrix(a[3] * DEG_TO_RAD, a[4] * DEG_TO_RAD, a[5] * DEG_TO_RAD);
  const Vec3 d{at->pos[0] - a[0], at->pos[1] - a[1], at->pos[2] - a[2]};
  // Rotates the offset from the point, then adds the point back. With the point at (10, 5, 0), a
  // reference at (12, 5, 0) and a half turn about z, the offset (2, 0, 0) becomes (-2, 0, 0) and
  // the result is (8, 5, 0).
  const Vec3 pos{turn[0] * d[0] + turn[1] * d[1] + turn[2] * d[2] + a[0],
                 turn[3] * d[0] + turn[4] * d[1] + turn[5] * d[2] + a[1],
                 turn[6] * d[0] + turn[7] * d[1] + turn[8] * d[2] + a[2]};
  const Vec3& c = at->rot;
  // The same turn is applied to the reference's own rotation, so it keeps its orientation relative
  // to the point as it swings round.
  const Vec3 rot = stored_angles(matrix_angles(mat3_mul(turn, euler_matrix(c[0], c[1], c[2]))));
  place_reference(game, ref, reference_cell(game, ref), pos, rot);
  return number(0);
}

CommandResult jip13::move_to_node(Game& game, FormId ref, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  const ScriptValue::Str* node = args.size() > 1 ? args[1].as_str() : nullptr;
  if (!target || node == nullptr) return number(0);
  const std::optional<Vec3> at = nif_block_position(game, *target, node->text);
  if (!at) return number(0);
  const Vec3 pos{(*at)[0] + static_cast<float>(finite_or(args, 2, 0)),
                 (*at)[1] + static_cast<float>(finite_or(args, 3, 0)),
                 (*at)[2] + static_cast<float>(finite_or(args, 4, 0))};
  // Takes the target's cell, not the reference's own, because the node's position belongs to
  // wherever the target is. No rotation is passed.
  place_reference(game, ref, reference_cell(game, *target), pos, std::nullopt);
  return number(1);
}

// Keeps at most one sync per reference: a later call replaces the entry, and a call without a
// target removes it.
CommandResult jip13::synchronize_position(Game& game, FormId ref, Args args) {
  const std::optional<FormId> target = value_form_id(args.empty() ? nullptr : &args[0]);
  if (!target) {
    physics_state(game).position_syncs.erase(ref);
    return number(0);
  }
  const ScriptValue::Str* node = args.size() > 3 ? args[3].as_str() : nullptr;
  // The fields are not in argument order: argument 2 fills the number and argument 1, tested
  // against zero, the flag after it. A missing or empty node name falls back to "Scene Root".
  PositionSync sync{node != nullptr && !node->text.empty() ? node->text : std::string("Scene Root"), *target,
                    static_cast<float>(finite_or(args, 2, 0)), finite_or(args, 1, 0) != 0};
  physics_state(game).position_syncs.insert_or_assign(ref, std::move(sync));
  return number(0);
}

CommandResult jip13::move_to_fade_delay(Game& game, FormId ref, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  const auto delay = finite_arg(args, 1);
  if (!target || !delay) return number(0);
  // Stores the game time at which the move falls due, not the delay. A negative delay counts as 0,
  // so -2 at time 100 is due at 100. Repeated calls add further entries rather than replacing
  // earlier ones.
  physics_state(game).delayed_fade_moves.push_back(DelayedFadeMove{std::max(*delay, 0.0) + game.time, ref, *target});
  return number(0);
}

CommandResult jip13::move_to_reticle(Game& game, FormId ref, Args args) {
  const double given = finite_or(args, 0, 0);
  // A missing, zero or negative limit means 10000, so with -5 a hit at distance 12000 is refused
  // and one at 9000 accepted.
  const double limit = given > 0 ? given : 10000;
  const ReticleState& r = physics_state(game).reticle_state;
  if (r.kind != 1 || r.distance > limit) return number(0);
  const Vec3 pos{r.origin[0] + r.direction[0] * r.distance + static_cast<float>(finite_or(args, 1, 0)),
                 r.origin[1] + r.direction[1] * r.distance + static_cast<float>(finite_or(args, 2, 0)),
                 r.origin[2] + r.direction[2] * r.distance + static_cast<float>(finite_or(args, 3, 0))};
  // The point comes from the reticle ray, so the player's cell is used rather than the cell the
  // moved reference is in.
  place_reference(game, ref, reference_cell(game, PLAYER_REF), pos, std::nullopt);
  return number(1);
}

namespace {

std::uint32_t flags_arg(Args args, std::size_t i) {
  const double f = finite_or(args, i, 0);
  // Clamped to the 32-bit range before the cast, so a negative number gives no flags instead of
  // wrapping to high bits.
  return saturate_cast<std::uint32_t>(std::clamp(f, 0.0, 4294967295.0));
}

// Turns a failure into a failed command carrying its message; success answers 0.
CommandResult failed_or_zero(const Result<void>& r) {
  if (!r) return CommandResult{CommandResult::Failed{r.error().message}};
  return number(0);
}

}  // namespace

CommandResult jip13::travel_to(Game& game, FormId ref, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  if (!target) return number(0);
  return failed_or_zero(travel_to_ref(game, ref, *target, flags_arg(args, 1)));
}

namespace {

// One reference of the form, registered as every placed reference is.
Result<FormId> place_form_at(Game& game, FormId form, std::optional<FormId> cell, const Vec3& pos,
                             const Vec3& rot) {
  const FormId placed = ZIZ_TRY(place_at_me(game, form, cell, pos, rot, 1));
  // Runs only once the reference exists, since it needs the new id.
  on_reference_created(game, placed);
  return placed;
}

}  // namespace

// Sends the reference to a marker placed further along the line from the target through it. The
// distance counts from the reference, not the target: from (30, 40) with the target at (0, 0) and
// distance 100, the length is 50 and the marker lands at (90, 120). Height is kept, and a negative
// distance leads towards the target.
CommandResult jip13::move_away_from(Game& game, FormId ref, Args args) {
  const std::optional<FormId> target = arg_form_id(args, 0);
  const auto distance = finite_arg(args, 1);
  if (!target || !distance) return number(0);
  const std::optional<Placement> p = ref_placement(game, ref);
  const std::optional<Placement> t = p ? ref_placement(game, *target) : std::nullopt;
  if (!p || !t) return number(0);
  const float dx = p->pos[0] - t->pos[0], dy = p->pos[1] - t->pos[1];
  // The floor avoids dividing by zero when both share the same x and y; the differences are then 0
  // and the destination is the reference's own position.
  const float length = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
  const float d = static_cast<float>(*distance);
  const Vec3 destination{p->pos[0] + dx / length * d, p->pos[1] + dy / length * d, p->pos[2]};
  const std::optional<FormId> marker = form_by_editor_id(game.data, "XMarker");
  if (!marker) return number(0);
  // Asked before the marker is placed, so that running out of package ids does not leave a marker
  // nobody travels to.
  if (const Result<void> free = travel_handle_available(game); !free) return failed_or_zero(free);
  const Result<FormId> placed = place_form_at(game, *marker, reference_cell(game, ref), destination, Vec3{});
  if (!placed) return number(0);
  return failed_or_zero(travel_to_ref(game, ref, *placed, flags_arg(args, 2)));
}

namespace {

// Only the two lowest bits of the script's flags have an effect: 3 sets 0x22000, and 4 sets
// nothing. Equal inputs must build equal packages, because travel_to_ref compares whole packages
// to decide on reuse.
snap::PackageData travel_package(FormId target, std::uint32_t flags) {
  snap::PackageData p;
  p.package_type.index = 6;
  if ((flags & 1) != 0) p.flags |= 0x2000;
  if ((flags & 2) != 0) p.flags |= 0x20000;
  p.location = snap::PackageLocation{snap::LocationKind(std::in_place_index<0>, target), 64};
  return p;
}

}  // namespace

Mat3 euler_xyz_matrix(float x, float y, float z) { return mat3_mul(mat3_mul(rx(x), ry(y)), rz(z)); }

// Reads back the angles of a matrix built as rz * ry * rx, the reverse of the order in
// euler_xyz_matrix. The clamp matters because rounding can push the sine just past 1, where asin
// would return NaN. The y angle therefore stays within a quarter turn either way.
std::array<float, 3> matrix_angles(const Mat3& m) {
  return {std::atan2(m[7], m[8]), std::asin(std::min(std::max(-m[6], -1.0f), 1.0f)), std::atan2(m[3], m[0])};
}

// Only looks: neither the counter nor an id is taken, so travel_to_ref must still do its own
// search.
Result<void> travel_handle_available(const Game& game) {
  const std::uint32_t counter = physics_state(game).travel_package_counter;
  if (counter > TRAVEL_COUNTER_LAST || !free_form_id(game, TRAVEL_PACKAGE_FIRST + counter, TRAVEL_PACKAGE_END))
    return fail_text(std::string(TRAVEL_EXHAUSTED));
  return {};
}

Result<void> travel_to_ref(Game& game, FormId actor, FormId target, std::uint32_t flags) {
  PhysicsState& state = physics_state(game);
  snap::PackageData package = travel_package(target, flags);
  std::optional<FormId> id;
  // A script that repeats the same order would otherwise use up a new id each time. The actor's
  // present package is kept only if it is a run-time one, was created here in the game's tables
  // and equals the wanted one in full.
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->script_package &&
                                                       *e->script_package >= TRAVEL_PACKAGE_FIRST &&
                                                       game.created_packages.contains(*e->script_package)) {
    auto stored = game.package_edits.find(*e->script_package);
    if (stored != game.package_edits.end() && stored->second == package) id = *e->script_package;
  }
  if (!id) {
    if (state.travel_package_counter > TRAVEL_COUNTER_LAST) return fail_text(std::string(TRAVEL_EXHAUSTED));
    id = free_form_id(game, TRAVEL_PACKAGE_FIRST + state.travel_package_counter, TRAVEL_PACKAGE_END);
    if (!id) return fail_text(std::string(TRAVEL_EXHAUSTED));
    // The search may skip ids already in use, so the counter is set from the id found rather than
    // raised by one: starting at offset 5 and finding offset 7 leaves it at 8.
    state.travel_package_counter = *id - TRAVEL_PACKAGE_FIRST + 1;
    // Both tables are filled before the actor receives the id, and the reuse test above needs both
    // entries on a later call.
    game.package_edits.insert_or_assign(*id, std::move(package));
    game.created_packages.insert(*id);
  }
  give_script_package(game, actor, *id);
  return {};
}

// Answers the id of the last reference made, or 0 if none was. The checks on place, count and free
// ids all come before payment and creation.
CommandResult place_at_cell(Game& game, Args args) {
  const CommandResult none{ScriptValue::ref(0)};
  const std::optional<FormId> form = arg_form_id(args, 0);
  const std::optional<FormId> where = arg_form_id(args, 2);
  const auto x = finite_arg(args, 3), y = finite_arg(args, 4), z = finite_arg(args, 5);
  if (!form || !where || !x || !y || !z) return none;
  // A place the save cannot write (past the largest float) makes nothing.
  const std::optional<Vec3> at = sim::storable_f32x3({*x, *y, *z});
  if (!at) return none;
  const Vec3& pos = *at;
  const std::optional<std::string> type = record_type(game.data, *where);
  std::optional<FormId> cell;
  if (type == "CELL") {
    // A given cell is only a starting point: the exterior cell under the coordinates wins when one
    // is found, and otherwise the given cell is used. A worldspace has no such fallback, so
    // coordinates without a cell there make nothing.
    cell = sim::exterior_cell_at(*game.sim.world_data, *where, pos[0], pos[1]).value_or(*where);
  } else if (type == "WRLD") {
    cell = sim::exterior_cell_in_worldspace(*game.sim.world_data, *where, pos[0], pos[1]);
    if (!cell) return none;
  } else {
    return none;
  }
  // A NaN count clamps to one like 0 and -5 do. One call makes at most the
  // references one PlaceAtMe makes, and only when the world has a dynamic id
  // for each of them: past either it makes none, rather than part of them.
  const ScriptValue::Num* c = args.size() > 1 ? args[1].as_num() : nullptr;
  const double wanted = c == nullptr || std::isnan(c->value) ? 1.0 : std::clamp(c->value, 1.0, 4294967295.0);
  const std::uint32_t count = saturate_cast<std::uint32_t>(wanted);
  if (const Result<void> within = within_refs_per_place(game, *form, count, "PlaceAtCell"); !within) {
    log::warn(TARGET, within.error().message);
    return none;
  }
  if (!sim::dynamic_ids_left(game.sim, count)) {
    log::warn(TARGET, fmt::format("PlaceAtCell: the world has no dynamic ids left for {} references of {}", count,
                                  form_label(game.data, *form)));
    return none;
  }
  // Paid once for the whole count, after the other refusals, so a call turned down earlier costs
  // nothing.
  if (!pay_for_references(game, count)) return none;
  FormId last = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Result<FormId> placed = place_form_at(game, *form, cell, pos, Vec3{});
    // Stops at the first failure and keeps the id of the one before it; if the first fails, the
    // answer stays 0.
    if (!placed) break;
    last = *placed;
  }
  return CommandResult{ScriptValue::ref(last)};
}

}  // namespace ziz::game
