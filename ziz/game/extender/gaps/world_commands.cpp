/*
 * Answers script commands about climates, cells, globals, navmeshes and rays by reading the
 * arguments by position, handing them to a lookup and wrapping the outcome as a number or a form
 * reference. A missing or unfit argument ends in a zero, a fixed fallback number or an empty
 * reference, not in an error. Two kinds of state are written, the sim's globals and the navmesh
 * switches; the other commands only read. The climate commands share the rules for the climate in
 * force with the climate overrides.
 */
#include "ziz/game/extender/gaps/world_commands.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/extender/climate_records.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/list_operations.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/gaps/world_commands.hpp"
#include "ziz/game/extender/gaps/world_values.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/runs/host_queries.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/stored_number.hpp"

namespace ziz::game::gaps {

using answers::number, answers::reference;
using script::CommandResult;
using script::ScriptValue;

namespace {

constexpr std::string_view TARGET = "ziz_game::extender::gaps";
constexpr FormId GAME_HOUR = 0x38;
// The terrain ray starts at this height, and the hit distance is subtracted from the same number,
// so both uses must change together.
constexpr float TERRAIN_RAY_TOP = 100000.0f;
constexpr float NO_TERRAIN = -2048.0f;

// A global named by a form argument, else by its editor id in any case.
std::optional<FormId> global_arg(const Game& game, Args args) {
  // A form argument wins; the text is looked up only when argument 0 names no form.
  if (const std::optional<FormId> id = arg_form_id(args, 0)) return id;
  return form_by_editor_id(game.data, text_arg(args, 0));
}

// A miss becomes none, so each caller picks its own answer: NO_TERRAIN for the terrain height, 0
// for the point-to-point range.
std::optional<float> ray_distance(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                  std::uint8_t mode) {
  const HostRayHit hit = host_ray_cast(from, to, mode);
  return hit.hit ? std::optional(hit.distance) : std::nullopt;
}

// The entry at the index of argument 1 in the climate's weather list.
std::optional<ClimateWeather> nth_weather(Game& game, Args args) {
  const std::optional<FormId> climate = arg_form_id(args, 0);
  if (!climate) return std::nullopt;
  // A missing index reads as -1 and fails the next check along with NaN and negatives; -0.5 fails
  // too, although it would truncate to 0.
  const double index = num_arg(args, 1, -1);
  if (std::isnan(index) || index < 0) return std::nullopt;
  const std::vector<ClimateWeather> list = climate_weather_list(game, *climate);
  // Compared as a double before the cast, so a huge index cannot wrap into the list. The fraction
  // is dropped: with two entries 1.9 picks the second and 2.0 gives none.
  if (std::trunc(index) < static_cast<double>(list.size())) return list[saturate_cast<std::size_t>(index)];
  return std::nullopt;
}

// A global no plugin defines keeps no value, nor does one a value the save
// cannot write; the command answers the same.
CommandResult set_global_to(Game& game, std::optional<FormId> global, Args args) {
  const std::optional<float> value = sim::storable_f32(num_arg(args, 1, 0));
  if (global && value) ziz::ignore(sim::set_global(game.sim, *global, *value),
                                   "a global no plugin defines keeps no value; the command answers the same");
  return number(0);
}

// A later call for the same navmesh overwrites the earlier one, and enabling stores true instead
// of removing the entry.
CommandResult switch_nav_mesh(Game& game, Args args, bool enabled) {
  if (const std::optional<FormId> navmesh = arg_form_id(args, 0))
    game.nav_switches.navmeshes.insert_or_assign(*navmesh, enabled);
  return number(0);
}

}  // namespace

// Night is the time before sunrise begins or from the end of sunset on. With the hours 6 and 20,
// 5.9 and 20 are night while 6 is day.
CommandResult is_night(Game& game, const DispatchCall& call) {
  const FormId climate = arg_form_id(call.args, 0).or_else([&] { return current_climate(game); }).value_or(0);
  const double hour = hour_or_noon(sim::global_value(game.sim, GAME_HOUR));
  const double rise = climate_hours(game, climate, "sunrise_begin");
  const double set = climate_hours(game, climate, "sunset_end");
  // Equal hours bound no day. A form without timing fields reads 0 for both, and without this
  // check each hour from 0 on would then count as night.
  if (rise == set) return number(0);
  return number(hour < rise || hour >= set ? 1 : 0);
}

CommandResult get_current_climate(Game& game, const DispatchCall&) { return reference(current_climate(game)); }

CommandResult get_climate_num_weather_types(Game& game, const DispatchCall& call) {
  const std::optional<FormId> climate = arg_form_id(call.args, 0);
  return number(climate ? static_cast<double>(climate_weather_count(ScriptValue::ref(*climate), game)) : 0);
}

// This command and the two after it pick through nth_weather, so one index gives the weather,
// global and chance of the same entry.
CommandResult get_climate_nth_weather_type(Game& game, const DispatchCall& call) {
  const std::optional<ClimateWeather> entry = nth_weather(game, call.args);
  return reference(entry ? std::optional(entry->weather) : std::nullopt);
}

CommandResult get_climate_nth_weather_global(Game& game, const DispatchCall& call) {
  const std::optional<ClimateWeather> entry = nth_weather(game, call.args);
  // An entry without a global and an index out of range give the same empty reference.
  return reference(entry ? entry->global : std::nullopt);
}

CommandResult get_climate_nth_weather_chance(Game& game, const DispatchCall& call) {
  const std::optional<ClimateWeather> entry = nth_weather(game, call.args);
  return number(entry ? entry->chance : 0);
}

CommandResult get_cell_image_space(Game& game, const DispatchCall& call) {
  const std::optional<FormId> cell = arg_form_id(call.args, 0);
  return reference(cell ? cell_image_space(game, *cell) : std::nullopt);
}

CommandResult get_owner_of_cell(Game& game, const DispatchCall& call) {
  const std::optional<FormId> cell = arg_form_id(call.args, 0);
  const std::optional<Ownership> owner = cell ? cell_owner(game, *cell) : std::nullopt;
  // An owner of 0 counts as no owner.
  return reference(owner && owner->owner != 0 ? std::optional(owner->owner) : std::nullopt);
}

CommandResult get_global_value(Game& game, const DispatchCall& call) {
  const std::optional<FormId> global = global_arg(game, call.args);
  const std::optional<float> value = global ? global_number(game.sim, *global) : std::nullopt;
  return number(value.value_or(0));
}

CommandResult set_global_value(Game& game, const DispatchCall& call) {
  return set_global_to(game, global_arg(game, call.args), call.args);
}

// Takes a form only, where set_global_value also accepts an editor id.
CommandResult set_global_variable(Game& game, const DispatchCall& call) {
  return set_global_to(game, arg_form_id(call.args, 0), call.args);
}

CommandResult get_global_time_multiplier(Game& game, const DispatchCall&) {
  return number(game.time_multiplier.value_or(1));
}

CommandResult enable_nav_mesh_alt(Game& game, const DispatchCall& call) {
  return switch_nav_mesh(game, call.args, true);
}

CommandResult disable_nav_mesh_alt(Game& game, const DispatchCall& call) {
  return switch_nav_mesh(game, call.args, false);
}

CommandResult get_terrain_height(Game&, const DispatchCall& call) {
  const float x = float_arg(call.args, 0), y = float_arg(call.args, 1);
  // Casts straight down: a hit after 98800 units means a height of 1200. At distances from 65536
  // to 131072 a float moves in steps of 1/128, so the height is no finer than that.
  const std::optional<float> t = ray_distance({x, y, TERRAIN_RAY_TOP}, {x, y, -TERRAIN_RAY_TOP}, 1);
  return number(t ? TERRAIN_RAY_TOP - *t : NO_TERRAIN);
}

CommandResult get_p2p_ray_cast_range(Game&, const DispatchCall& call) {
  // Three floats for the start, then three for the end; the reads below need all six entries to be
  // there.
  const std::vector<float> v = args_as_floats(call.args, 0, 6);
  const std::array<float, 3> from{v[0], v[1], v[2]};
  const std::array<float, 3> to{v[3], v[4], v[5]};
  // Equal points span no ray, so the host is not asked; a miss further down answers 0 as well.
  if (from == to) return number(0);
  const float range = ray_distance(from, to, 0).value_or(0);
  log::debug(TARGET, "GetP2PRayCastRange ",
             {{"from", fmt::format("{} {} {}", from[0], from[1], from[2])},
              {"to", fmt::format("{} {} {}", to[0], to[1], to[2])},
              {"range", fmt::format("{}", range)}});
  return number(range);
}

CommandResult get_reticle_range(Game& game, const DispatchCall& call) {
  // Kinds 0 and 2 are the crosshair meeting nothing.
  if (game.crosshair.kind == 0 || game.crosshair.kind == 2) return number(-1);
  const double given = num_arg(call.args, 0, 0);
  // A limit that is missing, zero, negative or NaN means no limit. With 500 given, a hit at 800
  // answers 500.
  const double limit = given > 0 ? given : std::numeric_limits<double>::max();
  return number(std::min(static_cast<double>(game.crosshair.hit_distance), limit));
}

CommandResult get_crosshair_water(Game& game, const DispatchCall&) {
  if (!game.crosshair_ref) return reference(std::nullopt);
  // The water is a field of the base form, so the reference under the crosshair is resolved to its
  // base first.
  const std::optional<FormId> base = resolve_form_id(game, *game.crosshair_ref);
  if (!base || !is_activator_form(base, game.data).is) return reference(std::nullopt);
  const std::optional<ScriptValue> water = get_form_field(game, *base, "WNAM", "");
  if (water && water->as_ref()) return answer(*water);
  return reference(std::nullopt);
}

}  // namespace ziz::game::gaps
