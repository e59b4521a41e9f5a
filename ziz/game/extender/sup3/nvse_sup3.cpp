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
constexpr std::size_t ROT_Z = 4;

double arg(Args args, std::size_t i) {
  if (i >= args.size()) return 0;
  const auto* n = args[i].as_num();
  return n == nullptr ? 0 : n->value;
}

std::optional<std::size_t> axis_argument(Args args) {
  if (args.empty()) return std::nullopt;
  if (const auto* n = args[0].as_num()) {
    if (n->value >= 0 && n->value < 3) return saturate_cast<std::size_t>(n->value);
    return std::nullopt;
  }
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

CommandResult calculated_pos(Game& game, double origin_x, double origin_y, Args args) {
  const double h = arg(args, 0) * TO_RADIANS;
  const double d = arg(args, 1);
  return values_array(game, {origin_x + std::sin(h) * d, origin_y + std::cos(h) * d});
}

}  // namespace

CommandResult nvse_sup3_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                 std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!NVSE_SUP3_NAMES.find(name)) return CommandResult{CommandResult::NotMine{}};
  std::array<double, 5>& pose = game.camera.fly_camera_pose;
  if (name == "gettfcpos") {
    const std::optional<std::size_t> axis = axis_argument(args);
    return number(axis ? pose[*axis] : 0);
  }
  if (name == "settfcpos") {
    if (const std::optional<std::size_t> axis = axis_argument(args)) pose[*axis] = arg(args, 1);
    return number(0);
  }
  if (name == "gettfcposex") return values_array(game, {pose[0], pose[1], pose[2]});
  if (name == "settfcposex") {
    for (std::size_t i = 0; i < 3; ++i) pose[i] = arg(args, i);
    return number(0);
  }
  if (name == "gettfcrot" || name == "gettfcangle") {
    const std::optional<std::size_t> slot = rotation_slot(args);
    if (!slot) return number(0);
    return number(name == "gettfcrot" ? pose[*slot] * TO_RADIANS : pose[*slot]);
  }
  if (name == "settfcrot" || name == "settfcangle") {
    if (const std::optional<std::size_t> slot = rotation_slot(args))
      pose[*slot] = name == "settfcrot" ? arg(args, 1) * TO_DEGREES : arg(args, 1);
    return number(0);
  }
  if (name == "gettfcrotex") return values_array(game, {pose[ROT_X] * TO_RADIANS, pose[ROT_Z] * TO_RADIANS});
  if (name == "gettfcangleex") return values_array(game, {pose[ROT_X], pose[ROT_Z]});
  if (name == "settfcrotex" || name == "settfcangleex") {
    const double scale = name == "settfcrotex" ? TO_DEGREES : 1;
    pose[ROT_X] = arg(args, 0) * scale;
    pose[ROT_Z] = arg(args, 1) * scale;
    return number(0);
  }
  if (name == "getcalculatedpos") {
    if (!receiver) return number(0);
    sim::SimResult<sim::RefState*> live = sim::ref_mut(game.sim, *receiver);
    if (!live) return number(0);
    return calculated_pos(game, (*live)->pos[0], (*live)->pos[1], args);
  }
  if (name == "getcalculatedposalt") return calculated_pos(game, arg(args, 2), arg(args, 3), args);
  if (name == "getcalculatedanglexfortfccamera") {
    const double r = std::hypot(arg(args, 0) - pose[0], arg(args, 1) - pose[1]);
    return number(std::atan2(arg(args, 2) - pose[2], r) * -TO_DEGREES + 0.0);
  }
  // getcalculatedanglezfortfccamera: the heading lies in [-180, 180).
  const double a = std::atan2(arg(args, 0) - pose[0], arg(args, 1) - pose[1]) * TO_DEGREES;
  return number(a < 179.999999999 ? a : -180);
}

}  // namespace ziz::game
