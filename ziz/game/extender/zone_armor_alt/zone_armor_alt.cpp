#include "ziz/game/extender/zone_armor_alt/zone_armor_alt.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;

// The stored level, or the player's when zones follow the player: never
// below a minimum the zone does not let the player undercut.
double zone_level(const Game& game, FormId zone) {
  const std::optional<std::uint16_t> stored = sim::recorded_zone_level(game.sim, zone);
  if (!stored) return 0;
  if (!game.sim.zone_levels_follow_player) return *stored;
  return sim::zone_level_from_data(game.sim, zone, game.sim.player_level());
}

bool is_zone(const Game& game, FormId zone) { return game.sim.sim->encounter_zones.contains(zone); }

}  // namespace

CommandResult zone_armor_alt_commands(Game& game, const CommandContext& context, std::string_view name,
                                      bool explicit_receiver, FormId explicit_ref, std::optional<FormId>,
                                      Args args) {
  if (name.size() < 12 || name.size() > 22) return CommandResult{CommandResult::NotMine{}};
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (name == "getzonelevel") return number(form ? zone_level(game, *form) : 0);
  if (name == "getzoneowner" || name == "getzoneminlevel" || name == "getzonematchlevel") {
    const std::optional<snap::EncounterZone> zone = form ? encounter_zone_record(game, *form) : std::nullopt;
    if (name == "getzoneowner") return CommandResult{ScriptValue::ref(zone ? zone->zone_form.value_or(0) : 0)};
    if (name == "getzoneminlevel") return number(zone ? zone->min_level : 0);
    return number(zone && zone->match_pc_below_min ? 1 : 0);
  }
  if (name == "setzoneowner") {
    const std::optional<FormId> owner = arg_form_id(args, 1);
    if (form && owner && is_zone(game, *form)) {
      ZoneOverride& o = game.zone_overrides[*form];
      o.owner_set = 1;
      o.owner = *owner;
    }
    return number(0);
  }
  if (name == "setzoneminlevel") {
    if (form) {
      const auto* n = args.size() > 1 ? args[1].as_num() : nullptr;
      const double level = n != nullptr && !std::isnan(n->value) ? std::clamp(n->value, -128.0, 127.0) : 0;
      sim::set_zone_min_level(game.sim, *form, saturate_cast<std::int8_t>(level));
    }
    return number(0);
  }
  if (name == "getquestcompletedalt") {
    auto it = form ? game.quests.find(*form) : game.quests.end();
    return number(it != game.quests.end() && it->second.completed && !it->second.failed ? 1 : 0);
  }
  // The short armour-rating names answer what the full ones answer.
  if (name == "getarmorarmorratingalt" || name == "getarmoraralt")
    return call_function_by_name(game, context, "getarmorarmorrating", explicit_receiver, explicit_ref, args);
  if (name == "setarmorarmorratingalt" || name == "setarmoraralt")
    return call_function_by_name(game, context, "setarmorarmorrating", explicit_receiver, explicit_ref, args);
  return CommandResult{CommandResult::NotMine{}};
}

}  // namespace ziz::game
