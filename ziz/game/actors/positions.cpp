/*
 * Reads and changes where references stand, for script functions and for other code that moves
 * them. A move writes the new place into the reference's state, works out the cell from the
 * coordinates, and then notes the change in the sets and events of the game. Moving the player to
 * a target or into another cell also runs the cell's activation follow-up and brings his
 * followers, who need the place he left, so that is saved before the write. Coordinates and angles
 * that cannot be stored are dropped without an error.
 */
#include "ziz/game/actors/positions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ziz/game/actors/cell_change.hpp"
#include "ziz/game/ai/followers.hpp"
#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/runs/active_actors.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// The state holds radians and scripts see degrees: 90 degrees are stored as about 1.5708.
constexpr double RAD_TO_DEG = 57.29577951308232;
constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double FADE_SECONDS = 2.0;
constexpr std::size_t FRONT_END_QUEUE_LIMIT = 256;
constexpr std::uint16_t PLAYER_MOVED_REQUEST = 2;
// What GetDistance answers for references in different spaces: the largest finite float.
constexpr double FAR_AWAY = 3.4028234663852886e38;

// Decides by the signature of the base record, and counts levelled lists of creatures and
// characters as actors too. A missing base or one without a signature is no actor.
bool is_actor_base(const Game& game, std::optional<FormId> base) {
  constexpr std::array<snap::Signature, 4> ACTORS{{{'C', 'R', 'E', 'A'}, {'L', 'V', 'L', 'C'}, {'L', 'V', 'L', 'N'},
                                                   {'N', 'P', 'C', '_'}}};
  if (!base) return false;
  const std::optional<snap::Signature> s = sim::form_signature(*game.sim.sim, *base);
  return s && std::ranges::find(ACTORS, *s) != ACTORS.end();
}

struct OldPlacement {
  std::optional<FormId> cell;
  Vec3 pos{};
};

// Gives the place the player is about to leave, so it must be called before his state is written.
// For other references, and for a player without live state, it gives nothing.
std::optional<OldPlacement> player_placement(const Game& game, FormId reference) {
  if (reference != PLAYER_REF) return std::nullopt;
  const sim::RefState* live = game.sim.live_ref(PLAYER_REF);
  if (live == nullptr) return std::nullopt;
  return OldPlacement{live->cell, live->pos};
}

// Kind 1 carries the cell the player left; without a cell the kind stays 0 and the coordinates
// alone are passed on.
FollowOrigin follow_origin(const std::optional<OldPlacement>& old) {
  if (!old) return FollowOrigin{};
  FollowOrigin origin{0, 0, old->pos[0], old->pos[1]};
  if (old->cell) {
    origin.kind = 1;
    origin.cell = *old->cell;
  }
  return origin;
}

// The exterior cell of the cell's worldspace that holds (x, y); the cell
// itself for an interior or where no cell of the grid holds it.
std::optional<FormId> cell_at(const Game& game, std::optional<FormId> cell, const Vec3& pos) {
  if (!cell) return std::nullopt;
  return sim::exterior_cell_at(*game.sim.world_data, *cell, pos[0], pos[1]).value_or(*cell);
}

CallResult world_error(const sim::SimError& e) { return fail_text(e.message()); }

// Called after moves so that a reference with a script is in scripted_refs; entering it again
// changes nothing.
void add_if_scripted(Game& game, FormId reference) {
  if (reference_script(game, reference)) game.scripted_refs.insert(reference);
}

void record_move(Game& game, FormId reference, std::optional<FormId> cell, const Vec3& pos) {
  record_event(game, event::ReferenceMoved{cell, reference, pos});
}

CallResult get_pos(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint8_t axis = ZIZ_TRY(arg_axis(args, 0));
  const RefTransform t = ZIZ_TRY(ref_transform(game, receiver));
  return CallValue::num(t.pos[axis]);
}

// Works in two steps, because the cell depends on the full new position: first the one coordinate
// is written, then the cell that holds the result.
CallResult set_pos(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint8_t axis = ZIZ_TRY(arg_axis(args, 0));
  const double value = ZIZ_TRY(arg_number(args, 1));
  Vec3 pos{};
  std::optional<FormId> cell;
  {
    // Copies alone leave this block, and the state is fetched again further down, so no handle to
    // it is kept across the cell lookup.
    auto state = sim::ref_mut(game.sim, receiver);
    if (!state) return world_error(state.error());
    // A coordinate the save cannot write leaves the reference where it stood.
    const std::optional<float> stored = sim::storable_f32(value);
    if (!stored) return CallValue::num(0);
    (*state)->pos[axis] = *stored;
    pos = (*state)->pos;
    cell = (*state)->cell;
  }
  const std::optional<FormId> new_cell = cell_at(game, cell, pos);
  auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return world_error(state.error());
  (*state)->cell = new_cell;
  // For the player this records the move but, unlike move_reference_to, neither runs the
  // activation follow-up nor brings the followers.
  after_reference_moved(game, receiver, true);
  update_tracked_position(game, receiver, pos);
  return CallValue::num(0);
}

CallResult get_angle(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint8_t axis = ZIZ_TRY(arg_axis(args, 0));
  // The remembered angle wins over the state. For a reference that stood at 0, GetAngle still
  // answers 0 after SetAngle 90, although the state already holds 1.5708.
  if (auto it = game.angle_memory.find({receiver, axis}); it != game.angle_memory.end())
    return CallValue::num(it->second);
  const RefTransform t = ZIZ_TRY(ref_transform(game, receiver));
  return CallValue::num(static_cast<double>(t.rot[axis]) * RAD_TO_DEG);
}

CallResult set_angle(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint8_t axis = ZIZ_TRY(arg_axis(args, 0));
  // GetAngle keeps answering the angle from before the first SetAngle on
  // the axis: scripts written for the game rely on it.
  if (!game.angle_memory.contains({receiver, axis})) {
    // This has to be read before the rotation is written. It is kept once for each reference and
    // axis, so a second SetAngle does not replace it.
    const RefTransform t = ZIZ_TRY(ref_transform(game, receiver));
    game.angle_memory.emplace(std::pair{receiver, axis}, static_cast<double>(t.rot[axis]) * RAD_TO_DEG);
  }
  const double degrees = ZIZ_TRY(arg_number(args, 1));
  auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return world_error(state.error());
  const std::optional<float> radians = sim::storable_f32(degrees * DEG_TO_RAD);
  if (!radians) return CallValue::num(0);
  (*state)->rot[axis] = *radians;
  // Turning is not a move for the player, so no event is recorded for him; other references are
  // still listed as moved.
  after_reference_moved(game, receiver, false);
  return CallValue::num(0);
}

// The placed position or rotation of a reference of the plugins, the one it
// was created with for a reference made during play.
CallResult starting_placement(Game& game, const ScriptCall& call, CallArgs args, bool angle) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint8_t axis = ZIZ_TRY(arg_axis(args, 0));
  // The player has no starting place here: the answer is 0 for both position and angle.
  if (receiver == PLAYER_REF) return CallValue::num(0);
  double value = 0;
  // The placed data comes first and the live state serves references made during play. A reference
  // found in neither answers 0 without an error.
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(receiver)) {
    value = angle ? placed->rot[axis] : placed->pos[axis];
  } else if (const sim::RefState* live = game.sim.live_ref(receiver)) {
    // The place and rotation of creation may each be missing, and the value then stays 0.
    const sim::RefRare& rare = *live->rare;
    if (angle && rare.made_rot) value = (*rare.made_rot)[axis];
    if (!angle && rare.made_at) value = rare.made_at->second[axis];
  }
  return CallValue::num(angle ? value * RAD_TO_DEG : value);
}

CallResult get_starting_pos(Game& game, const ScriptCall& call, CallArgs args) {
  return starting_placement(game, call, args, false);
}
CallResult get_starting_angle(Game& game, const ScriptCall& call, CallArgs args) {
  return starting_placement(game, call, args, true);
}

CallResult rotate(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint8_t axis = ZIZ_TRY(arg_axis(args, 0));
  const double speed = ZIZ_TRY(arg_number(args, 1));
  // The state is fetched just to report an unknown reference before a rotation is stored for it.
  if (auto state = sim::ref_mut(game.sim, receiver); !state) return world_error(state.error());
  // A reference has one rotation at a time: a second Rotate replaces the first, even on another
  // axis.
  game.rotations.insert_or_assign(receiver, std::pair{axis, speed});
  return CallValue::num(0);
}

CallResult move_to(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  ZIZ_TRY(move_reference_to(game, receiver, target, move_offsets(args)));
  return CallValue::num(0);
}

// The player and disabled references move at once. Others are entered in fade_moves with a
// deadline, and this function does not move them itself.
CallResult move_to_marker_with_fade(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId marker = ZIZ_TRY(arg_form(args, 0));
  const std::array<double, 3> offsets = move_offsets(args);
  // Checks the marker now, while the calling script can still get the error, since the move itself
  // may come later.
  ZIZ_TRY(ref_transform(game, marker));
  if (receiver == PLAYER_REF || !ref_is_enabled(game, receiver)) {
    ZIZ_TRY(move_reference_to(game, receiver, marker, offsets));
    return CallValue::num(0);
  }
  double deadline = 0;
  // A call during a running fade changes the goal but keeps the deadline and starts no second
  // fade. Called at time 10 and again at 11, the move stays due at 12.
  if (auto it = game.fade_moves.find(receiver); it != game.fade_moves.end()) {
    deadline = it->second.at;
  } else {
    game.fade_starts.emplace_back(receiver, 0);
    deadline = game.time + FADE_SECONDS;
  }
  game.fade_moves.insert_or_assign(receiver, FadeMove{marker, offsets, deadline});
  return CallValue::num(0);
}

// The worldspace of an exterior cell, the cell itself for an interior.
FormId space_of(const Game& game, FormId cell) {
  const auto& worldspaces = game.sim.world_data->cell_worldspaces;
  const auto it = worldspaces.find(cell);
  return it != worldspaces.end() ? it->second : cell;
}

CallResult get_distance(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId other = ZIZ_TRY(arg_form(args, 0));
  // Scripts written for co-op measure to the nearest of the players.
  if ((receiver == PLAYER_REF || other == PLAYER_REF) && coop_guests_count_as_player(game, call)) {
    // Picks the one of the two that is not the player. If no nearest player is found, the plain
    // measurement below is used.
    const FormId actor = receiver == PLAYER_REF ? other : receiver;
    if (const auto nearest = nearest_player(game, actor)) return CallValue::num(nearest->second);
  }
  const RefTransform a = ZIZ_TRY(ref_transform(game, receiver));
  const RefTransform b = ZIZ_TRY(ref_transform(game, other));
  if (!a.cell || !b.cell) return CallValue::num(FAR_AWAY);
  // Spaces are compared and not cells, so two exterior cells of one worldspace can be measured
  // across their border, while an interior matches only itself.
  if (space_of(game, *a.cell) != space_of(game, *b.cell)) return CallValue::num(FAR_AWAY);
  const float dx = a.pos[0] - b.pos[0];
  const float dy = a.pos[1] - b.pos[1];
  const float dz = a.pos[2] - b.pos[2];
  return CallValue::num(std::sqrt(dx * dx + dy * dy + dz * dz));
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1006, get_pos},          FunctionBinding{0x1007, set_pos},
    FunctionBinding{0x1008, get_angle},        FunctionBinding{0x1009, set_angle},
    FunctionBinding{0x100a, get_starting_pos}, FunctionBinding{0x100b, get_starting_angle},
    FunctionBinding{0x1004, rotate},           FunctionBinding{0x109e, move_to},
    FunctionBinding{0x124f, move_to_marker_with_fade}, FunctionBinding{0x1001, get_distance},
};

}  // namespace

// Returns copies, so a caller can go on using the values after the state has been changed.
Result<RefTransform> ref_transform(Game& game, FormId reference) {
  auto state = sim::ref_mut(game.sim, reference);
  if (!state) return fail_text(state.error().message());
  return RefTransform{(*state)->cell, (*state)->pos, (*state)->rot};
}

// The flag matters for the player alone: it decides whether his move is recorded as an event.
// Other references go into one of the two moved sets, depending on whether their base is an actor.
void after_reference_moved(Game& game, FormId reference, bool record_player_move) {
  add_if_scripted(game, reference);
  if (reference == PLAYER_REF) {
    if (!record_player_move) return;
    if (auto t = ref_transform(game, PLAYER_REF)) record_move(game, PLAYER_REF, t->cell, t->pos);
    return;
  }
  if (is_actor_base(game, resolve_form_id(game, reference)))
    game.moved.insert(reference);
  else
    game.moved_non_actors.insert(reference);
}

// The offsets follow the target in the argument list, at positions 1 to 3; a missing one counts as
// 0.
std::array<double, 3> move_offsets(CallArgs args) {
  return {arg_number_or(args, 1, 0), arg_number_or(args, 2, 0), arg_number_or(args, 3, 0)};
}

Result<void> move_reference_to(Game& game, FormId reference, FormId target, const std::array<double, 3>& offsets) {
  // The target's place is copied before anything is written, so a reference moved onto itself is
  // shifted from where it stood.
  const RefTransform to = ZIZ_TRY(ref_transform(game, target));
  const std::optional<OldPlacement> old = player_placement(game, reference);
  Vec3 pos = to.pos;
  for (std::size_t i = 0; i < 3; ++i) pos[i] += sim::narrow_to_f32(offsets[i]);
  // A place the save cannot write leaves the reference where it stood.
  if (!sim::all_storable(pos)) return {};
  // The cell is worked out from the shifted position, because an offset can carry the reference
  // over the border of the target's cell.
  const std::optional<FormId> cell = cell_at(game, to.cell, pos);
  auto state = sim::ref_mut(game.sim, reference);
  if (!state) return fail_text(state.error().message());
  sim::RefState& moved = **state;
  moved.cell = cell;
  moved.pos = pos;
  if (reference == PLAYER_REF) {
    // Onto another reference the player takes its first and third components
    // and keeps his second.
    if (target != PLAYER_REF) {
      moved.rot[0] = to.rot[0];
      moved.rot[2] = to.rot[2];
    }
    add_if_scripted(game, PLAYER_REF);
    // The state already holds the new place here, so the follow-up and the followers see the
    // player where he arrived.
    record_move(game, PLAYER_REF, cell, pos);
    activation_followup(game, cell);
    bring_followers(game, follow_origin(old));
    // Without a queue, or with 256 requests already waiting, the request is dropped and the move
    // still stands.
    if (game.front_end_requests && game.front_end_requests->size() < FRONT_END_QUEUE_LIMIT)
      game.front_end_requests->push_back(FrontEndRequest{PLAYER_MOVED_REQUEST});
    return {};
  }
  moved.rot = to.rot;
  // Next to the player a reference keeps his third rotation component alone; the other two are set
  // to 0 so that it does not take over his tilt.
  if (target == PLAYER_REF) moved.rot[0] = moved.rot[1] = 0;
  activate_actor(game, reference, cell, pos);
  return {};
}

// Puts a reference at a given place, without a target. An unknown reference is passed over
// silently, as there is no result to report it through.
void place_reference(Game& game, FormId reference, std::optional<FormId> cell, const Vec3& position,
                     const std::optional<Vec3>& rotation) {
  // A place the save cannot write leaves the reference where it stood.
  if (!sim::all_storable(position) || (rotation && !sim::all_storable(*rotation))) return;
  const std::optional<OldPlacement> old = player_placement(game, reference);
  // A given cell is corrected to the one that holds the position; without one the reference ends
  // up in no cell.
  if (cell) cell = cell_at(game, cell, position);
  auto state = sim::ref_mut(game.sim, reference);
  if (!state) return;
  // Must be compared before the cell is written, or it would always be true and the player's
  // followers would stay behind.
  const bool same_cell = (*state)->cell == cell;
  (*state)->cell = cell;
  (*state)->pos = position;
  if (rotation) (*state)->rot = *rotation;
  add_if_scripted(game, reference);
  if (reference != PLAYER_REF) {
    game.moved.insert(reference);
    // Unlike in after_reference_moved, a reference that is no actor is listed in both sets.
    if (!is_actor_base(game, resolve_form_id(game, reference))) game.moved_non_actors.insert(reference);
  }
  record_move(game, reference, cell, position);
  // A player placed within his own cell gets the event alone, without the follow-up or the
  // followers.
  if (reference == PLAYER_REF && !same_cell) {
    activation_followup(game, cell);
    bring_followers(game, follow_origin(old));
  }
}

// Updates references that are already tracked and starts tracking none. Here set_pos calls it,
// while move_reference_to and place_reference do not.
void update_tracked_position(Game& game, FormId reference, const Vec3& position) {
  if (game.tracked_refs.contains(reference)) game.tracked_positions.insert_or_assign(reference, position);
}

FunctionFamily position_functions() { return BINDINGS; }

}  // namespace ziz::game
