/*
 * Answers script commands about where references stand: lists sorted by distance, heights above
 * the ground, doors on the way to a place, and the recorded position of a combat target. Some
 * bodies also act, by running SetPos, PlaceAtMe or CenterOnCell by name or by recording a
 * detection event. Each body reads receiver and arguments from an Itr2Call and answers a plain 0
 * or the reference 0 when it cannot act, not an error. Where several commands share a body,
 * call.name picks the variant, so the names compared here must equal the lower-case ones in the
 * command table.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/gaps/reference_collection.hpp"
#include "ziz/game/extender/iteration/shared.hpp"
#include "ziz/game/extender/itr2/itr2_calls.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {
namespace {

// The sum and the root are taken in float and only the result is widened, so a candidate exactly
// 100 away along one axis gives 100 and passes a radius of 100.
double distance(const Point3& a, const Point3& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

}  // namespace

ScriptValue refs_sorted_by_distance(Itr2Call& call) {
  Game& game = call.game;
  const double radius = call.number_or(0, 0);
  const sim::RefState* player = game.sim.live_ref(PLAYER_REF);
  // A NaN radius is not caught here; it fails the comparison made for each candidate, so it
  // answers an empty array instead of 0.
  if (player == nullptr || radius <= 0) return num(0);
  const Point3 centre = player->pos;
  const double heading = player->rot[2];
  const std::int64_t type_code = call.integer(1, 0);
  std::int64_t depth = 5;
  if (std::optional<double> d = call.number(2)) {
    const std::int64_t v = saturate_cast<std::int64_t>(*d);
    // A depth of 0 is taken as given; a missing or negative one leaves the default of 5.
    if (v >= 0) depth = v;
  }
  const bool include_taken = call.flag(3);
  const double cone = call.number_or(4, 0);
  const std::int64_t most = call.integer(5, 0);
  const std::optional<FormId> base = call.form(6);

  std::vector<std::pair<FormId, double>> found;
  for (FormId candidate : collect_refs(game, false, 0, static_cast<std::uint64_t>(type_code), depth, include_taken)) {
    if (base && resolve_form_id(game, candidate) != base) continue;
    const std::optional<Point3> at = ref_position(game, candidate);
    if (!at) continue;
    const double d = distance(*at, centre);
    // Negated so that a NaN distance or radius drops the candidate.
    if (!(d <= radius)) continue;
    if (cone > 0) {
      constexpr double TWO_PI = 2 * std::numbers::pi;
      // With x as the first argument the angle is 0 along +y and grows towards +x: an offset of
      // (100, 0) gives a quarter turn.
      const double a = std::atan2(static_cast<double>((*at)[0] - centre[0]), static_cast<double>((*at)[1] - centre[1]));
      double r = std::fmod(a - heading, TWO_PI);
      // fmod keeps the sign of its first operand, so a negative turn is brought into one full
      // circle first. The smaller way round is then compared: 350 degrees counts as 10 off the
      // heading, and the cone reaches that far to either side.
      if (r < 0) r += TWO_PI;
      // A NaN heading gives no angle, and so none within the cone.
      if (!(std::min(r, TWO_PI - r) * 57.29577951308232 <= cone)) continue;
    }
    found.emplace_back(candidate, d);
  }
  // A stable sort leaves equally distant references in the order they were collected.
  std::ranges::stable_sort(found, {}, &std::pair<FormId, double>::second);
  // The cut comes after sorting, so the nearest ones stay; a limit below 1 means no limit.
  if (most >= 1 && static_cast<std::uint64_t>(most) < found.size()) found.resize(static_cast<std::size_t>(most));
  std::vector<ScriptValue> out;
  for (const auto& [r, d] : found) out.push_back(ref(r));
  return new_array_from_values(game, std::move(out));
}

namespace {

bool interior_cell(const Game& game, FormId cell) { return !sim::cell_worldspace(*game.sim.world_data, cell); }

}  // namespace

ScriptValue distance_to_ground(Itr2Call& call) {
  if (!call.receiver) return num(0);
  const std::optional<Point3> at = ref_position(call.game, *call.receiver);
  if (!at) return num(0);
  const bool terrain = call.name == "getdistancetoterrain";
  // Only the terrain name refuses interiors; getdistancetoground measures there too.
  if (terrain)
    if (std::optional<FormId> cell = reference_cell(call.game, *call.receiver); cell && interior_cell(call.game, *cell))
      return num(0);
  const std::optional<float> h = ground_height_below(*at, terrain);
  if (!h) return num(0);
  return num((*at)[2] - *h);
}

ScriptValue move_to_ground(Itr2Call& call) {
  if (!call.receiver) return num(0);
  const std::optional<Point3> at = ref_position(call.game, *call.receiver);
  if (!at) return num(0);
  const std::optional<float> h = ground_height_below(*at, call.name == "movetoterrain");
  if (!h) return num(0);
  float target = *h;
  // The argument limits how far the reference may sink. From z 0 over ground at -200 a limit of 50
  // gives a target of -50. A missing, zero, negative or NaN limit goes all the way down.
  if (std::optional<double> drop = call.number(0); drop && static_cast<float>(*drop) > 0) {
    const float lowest = (*at)[2] - static_cast<float>(*drop);
    if (std::isnan(*h) || *h < lowest) target = lowest;
  }
  Result<CommandOutcome> ran =
      run_vanilla_command_by_name(call.game, call.receiver, "SetPos", {"Z", shortest_text(target)}, "MoveToGround");
  return num(ran ? 1 : 0);
}

ScriptValue exterior_door(Itr2Call& call) {
  std::optional<FormId> reference = call.form(0);
  if (!reference) reference = call.receiver;
  if (!reference) return num(0);
  const std::optional<FormId> cell = reference_cell(call.game, *reference);
  if (!cell) return num(0);
  // A reference that is already outside is its own answer, so the route search starts from
  // interiors only.
  if (!interior_cell(call.game, *cell)) return ref(*reference);
  const std::optional<std::vector<FormId>> path = door_path_to_exterior(call.game, *cell);
  if (!path) return ref(0);
  // The last door of the route still stands on the inner side; its teleport partner is the one
  // outside.
  const std::optional<DoorDestination> to = door_teleport(call.game, path->back());
  return ref(to ? to->door : 0);
}

ScriptValue next_teleport_door(Itr2Call& call) {
  std::optional<FormId> reference = call.form(0);
  if (!reference) reference = call.receiver;
  if (!reference) return num(0);
  const std::optional<FormId> from = reference_cell(call.game, PLAYER_REF);
  const std::optional<FormId> to = reference_cell(call.game, *reference);
  // No door is needed within one place, which answers the number 0, while a missing route answers
  // the reference 0.
  if (!from || !to || same_place(*call.game.sim.world_data, *from, *to)) return num(0);
  const std::optional<std::vector<FormId>> path = door_path_between(call.game, *from, *to);
  return ref(path ? path->front() : 0);
}

ScriptValue center_on_cell(Itr2Call& call) {
  const ScriptValue* text = call.args.empty() ? nullptr : &call.args[0];
  std::string cell = text != nullptr && text->as_str() != nullptr ? text->as_str()->text : std::string();
  // One word per argument: the cell text goes as it is, never spliced into a line.
  Result<CommandOutcome> ran =
      run_vanilla_command_by_name(call.game, std::nullopt, "CenterOnCell", {std::move(cell)}, "CenterOnCellAlt");
  return num(ran ? 1 : 0);
}

ScriptValue duplicate(Itr2Call& call) {
  if (!call.receiver) return ref(0);
  const std::optional<FormId> base = resolve_form_id(call.game, *call.receiver);
  // A base form resolves to itself, so there is no placed reference to copy.
  if (!base || *base == *call.receiver) return ref(0);
  // Counts below 1 are raised to 1, so -3 still places one copy.
  const std::int64_t count = call.number(0) ? std::max<std::int64_t>(call.integer(0, 1), 1) : 1;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(*base));
  Result<CommandOutcome> ran =
      run_vanilla_command_by_name(call.game, call.receiver, "PlaceAtMe", {hex, std::to_string(count)}, "Duplicate");
  if (!ran || !ran->result.is_ref) return ref(0);
  return ref(ran->result.id);
}

ScriptValue visible_inventory_count(Itr2Call& call) {
  if (!call.receiver) return num(0);
  sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(call.game.sim, *call.receiver);
  if (!inventory) return num(0);
  return num(static_cast<double>(visible_item_ids(**inventory).size()));
}

ScriptValue detection_sound(Itr2Call& call) {
  FormId source = 0;
  if (call.name == "createdetectionsoundat") {
    if (!call.actor_receiver) return num(0);
    source = *call.receiver;
  } else {
    std::optional<double> fifth = call.number(4);
    // The anonymous variant demands a fifth argument above 0 and leaves the source at 0.
    if (call.args.size() < 5 || !fifth || !(*fifth > 0)) return num(0);
  }
  Game::DetectionEvent e;
  // As CreateDetectionEvent takes its loudness: NaN is no loudness.
  const double level = call.number_or(3, 0);
  e.loudness = level > 0 ? level : 0;
  e.target = source;
  e.pos = {static_cast<float>(call.number_or(0, 0)), static_cast<float>(call.number_or(1, 0)),
           static_cast<float>(call.number_or(2, 0))};
  e.kind = 3;
  keep_latest(call.game.detection_events, e);
  return num(1);
}

// Where the receiver's combat state last knew the target to be; the four
// names share the one record.
ScriptValue target_location(Itr2Call& call) {
  // itr2_command sets actor_receiver only when a receiver exists, so the dereferences below need
  // no test of their own.
  if (!call.actor_receiver) return num(0);
  const std::optional<FormId> target = call.form(0);
  if (!target) return num(0);
  const auto state = call.game.awareness.find(*call.receiver);
  if (state == call.game.awareness.end()) return num(0);
  const auto record = state->second.targets.find(*target);
  if (record == state->second.targets.end()) return num(0);
  return vec3_to_array(call.game, record->second.at);
}

}  // namespace ziz::game
