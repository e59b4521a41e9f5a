/*
 * Reads and writes the free camera's pose for scripts, and works out positions and angles from
 * that pose, a receiver or given coordinates. A call enters through nvse_sup3_commands, which
 * hands it to the handler listed under its name in COMMANDS. Handlers take their arguments through
 * arg, axis_argument and rotation_slot, which turn missing or unsuitable ones into 0 or no axis
 * instead of an error. The pose inside the game is the only state they share; setters change it in
 * place and answer 0.
 */
#include "ziz/game/extender/sup3/nvse_sup3.hpp"

#include <cmath>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

using answers::number;

using script::ArrayElement;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr double TO_RADIANS = 0.017453292519943295;
constexpr double TO_DEGREES = 57.29577951308232;
// The fly camera's pose: x, y, z, then the rotations about x and about z.
constexpr std::size_t ROT_X = 3;
// There is no slot for a rotation about y, so axis 2 maps to slot 4 and an axis number can't
// simply be added to ROT_X.
constexpr std::size_t ROT_Z = 4;

// A missing argument, a text or a reference all read as 0, so a caller can't tell them from a zero
// that was given.
double arg(Args args, std::size_t i) {
  if (i >= args.size()) return 0;
  const auto* n = args[i].as_num();
  return n == nullptr ? 0 : n->value;
}

// A number is range-checked before it is cut to a whole one: 2.9 is axis 2, while -0.5 is refused
// rather than becoming 0. NaN fails both comparisons and is refused too.
std::optional<std::size_t> axis_argument(Args args) {
  if (args.empty()) return std::nullopt;
  if (const auto* n = args[0].as_num()) {
    if (n->value >= 0 && n->value < 3) return saturate_cast<std::size_t>(n->value);
    return std::nullopt;
  }
  // The length test also keeps the index below from reading an empty text.
  if (const auto* s = args[0].as_str(); s != nullptr && s->text.size() == 1) {
    const char c = s->text[0];
    if (c == 'x' || c == 'X') return 0;
    if (c == 'y' || c == 'Y') return 1;
    if (c == 'z' || c == 'Z') return 2;
  }
  return std::nullopt;
}

// The pose slot of a rotation axis: X and Z only.
std::optional<std::size_t> rotation_slot(Args args) {
  const std::optional<std::size_t> axis = axis_argument(args);
  // An empty optional equals no number, so an unknown axis falls through both tests, as y does.
  if (axis == 0) return ROT_X;
  if (axis == 2) return ROT_Z;
  return std::nullopt;
}

// {0: 0, 1: a, 2: b, ...}: key 0 holds 0 and the answers follow it.
CommandResult values_array(Game& game, std::initializer_list<double> values) {
  std::vector<ArrayElement> elements;
  elements.emplace_back(script::ArrayKey(0.0), ScriptValue::num(0));
  double key = 1;
  for (double v : values) elements.emplace_back(script::ArrayKey(key++), ScriptValue::num(v));
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, std::move(elements)))};
}

// Headings are in degrees from the y axis toward the x axis, hence sine for x and cosine for y.
// From (5, 5), heading 90 and distance 10 give (15, 5).
CommandResult calculated_pos(Game& game, double origin_x, double origin_y, Args args) {
  const double h = arg(args, 0) * TO_RADIANS;
  const double d = arg(args, 1);
  return values_array(game, {origin_x + std::sin(h) * d, origin_y + std::cos(h) * d});
}

// Callers must keep the reference: a setter that copied the array would leave the camera
// unchanged.
std::array<double, 5>& pose_of(Game& game) { return game.camera.fly_camera_pose; }

CommandResult get_tfc_pos(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> axis = axis_argument(call.args);
  // An unknown axis answers 0, just like a coordinate that is 0.
  return number(axis ? pose_of(game)[*axis] : 0);
}

CommandResult set_tfc_pos(Game& game, const DispatchCall& call) {
  if (const std::optional<std::size_t> axis = axis_argument(call.args)) pose_of(game)[*axis] = arg(call.args, 1);
  return number(0);
}

CommandResult get_tfc_pos_ex(Game& game, const DispatchCall&) {
  const std::array<double, 5>& pose = pose_of(game);
  return values_array(game, {pose[0], pose[1], pose[2]});
}

CommandResult set_tfc_pos_ex(Game& game, const DispatchCall& call) {
  // All three coordinates are written, so one left out is reset to 0 rather than kept.
  for (std::size_t i = 0; i < 3; ++i) pose_of(game)[i] = arg(call.args, i);
  return number(0);
}

// The pose keeps its rotations in degrees; the "rot" forms give and take
// radians, the "angle" forms degrees.
template <bool Radians>
CommandResult get_tfc_rotation(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> slot = rotation_slot(call.args);
  if (!slot) return number(0);
  return number(Radians ? pose_of(game)[*slot] * TO_RADIANS : pose_of(game)[*slot]);
}

// Conversion happens on the way in, so 1 radian is stored as about 57.3. Angles are not wrapped
// into a range.
template <bool Radians>
CommandResult set_tfc_rotation(Game& game, const DispatchCall& call) {
  if (const std::optional<std::size_t> slot = rotation_slot(call.args))
    pose_of(game)[*slot] = Radians ? arg(call.args, 1) * TO_DEGREES : arg(call.args, 1);
  return number(0);
}

template <bool Radians>
CommandResult get_tfc_rotation_ex(Game& game, const DispatchCall&) {
  const std::array<double, 5>& pose = pose_of(game);
  // The z rotation lands under key 2, not 3, as y has no entry.
  if (Radians) return values_array(game, {pose[ROT_X] * TO_RADIANS, pose[ROT_Z] * TO_RADIANS});
  return values_array(game, {pose[ROT_X], pose[ROT_Z]});
}

template <bool Radians>
CommandResult set_tfc_rotation_ex(Game& game, const DispatchCall& call) {
  const double scale = Radians ? TO_DEGREES : 1;
  pose_of(game)[ROT_X] = arg(call.args, 0) * scale;
  pose_of(game)[ROT_Z] = arg(call.args, 1) * scale;
  return number(0);
}

CommandResult get_calculated_pos(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  // The lookup fails for an unknown reference, which then answers the number 0 in place of an
  // array.
  sim::SimResult<sim::RefState*> live = sim::ref_mut(game.sim, *call.receiver);
  if (!live) return number(0);
  return calculated_pos(game, (*live)->pos[0], (*live)->pos[1], call.args);
}

// The origin's x and y come after the heading and the distance, as arguments 2 and 3.
CommandResult get_calculated_pos_alt(Game& game, const DispatchCall& call) {
  return calculated_pos(game, arg(call.args, 2), arg(call.args, 3), call.args);
}

CommandResult get_calculated_angle_x(Game& game, const DispatchCall& call) {
  const std::array<double, 5>& pose = pose_of(game);
  const double r = std::hypot(arg(call.args, 0) - pose[0], arg(call.args, 1) - pose[1]);
  // The sign is turned so that looking up is negative: a point straight above gives -90, one unit
  // along and one below gives 45. For a level target the product is -0.0, and adding 0.0 makes it
  // a plain 0.
  return number(std::atan2(arg(call.args, 2) - pose[2], r) * -TO_DEGREES + 0.0);
}

// The heading lies in [-180, 180).
CommandResult get_calculated_angle_z(Game& game, const DispatchCall& call) {
  const std::array<double, 5>& pose = pose_of(game);
  // The x difference goes first, so the angle is measured from the y axis: a point at (1, 0) from
  // the camera is at 90.
  const double a = std::atan2(arg(call.args, 0) - pose[0], arg(call.args, 1) - pose[1]) * TO_DEGREES;
  // A heading of 180 folds to -180. NaN fails the comparison and gives -180 as well.
  return number(a < 179.999999999 ? a : -180);
}

// The packed names, the command list and the dispatcher all work from this table, so a new command
// needs only a row here and a new count in the assertion below.
constexpr ModuleCommand COMMANDS[] = {
    {"gettfcpos", get_tfc_pos},
    {"settfcpos", set_tfc_pos},
    {"gettfcposex", get_tfc_pos_ex},
    {"settfcposex", set_tfc_pos_ex},
    {"gettfcrot", get_tfc_rotation<true>},
    {"settfcrot", set_tfc_rotation<true>},
    {"gettfcrotex", get_tfc_rotation_ex<true>},
    {"settfcrotex", set_tfc_rotation_ex<true>},
    {"gettfcangle", get_tfc_rotation<false>},
    {"settfcangle", set_tfc_rotation<false>},
    {"gettfcangleex", get_tfc_rotation_ex<false>},
    {"settfcangleex", set_tfc_rotation_ex<false>},
    {"getcalculatedpos", get_calculated_pos},
    {"getcalculatedposalt", get_calculated_pos_alt},
    {"getcalculatedanglexfortfccamera", get_calculated_angle_x},
    {"getcalculatedanglezfortfccamera", get_calculated_angle_z},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 16);

}  // namespace

// With constinit the names are ready before any dynamic initialisation, so other globals may read
// them at start-up.
constinit const CommandNames NVSE_SUP3_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_sup3_command_list() { return COMMANDS; }

CommandResult nvse_sup3_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
