/*
 * Answers script commands on encounter zones, a check for completed quests, and short names for
 * the armour rating commands. Calls go through COMMANDS as run_listed_command finds them; the zone
 * handlers read zone records and levels and write overrides or a new minimum level into the game
 * state. The armour handlers hold no logic and dispatch again under the full name.
 */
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
  // This comes first, so a zone with no recorded level answers 0 even when zones follow the
  // player.
  const std::optional<std::uint16_t> stored = sim::recorded_zone_level(game.sim, zone);
  if (!stored) return 0;
  if (!game.sim.zone_levels_follow_player) return *stored;
  return sim::zone_level_from_data(game.sim, zone, game.sim.player_level());
}

bool is_zone(const Game& game, FormId zone) { return game.sim.sim->encounter_zones.contains(zone); }

}  // namespace

namespace {

CommandResult get_zone_level(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  return number(form ? zone_level(game, *form) : 0);
}

// Three names share this handler: the owner and minimum level are matched by name, and whatever is
// left gets the match flag. Another name added to the table for it would be answered with that
// flag. A form without a zone record gives 0 or the null reference.
CommandResult get_zone_owner(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  const std::optional<snap::EncounterZone> zone = form ? encounter_zone_record(game, *form) : std::nullopt;
  if (call.name == "getzoneowner") return CommandResult{ScriptValue::ref(zone ? zone->zone_form.value_or(0) : 0)};
  if (call.name == "getzoneminlevel") return number(zone ? zone->min_level : 0);
  return number(zone && zone->match_pc_below_min ? 1 : 0);
}

CommandResult set_zone_owner(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  const std::optional<FormId> owner = arg_form_id(call.args, 1);
  // The zone check must come before operator[] below, which creates an entry for a form that has
  // none.
  if (form && owner && is_zone(game, *form)) {
    ZoneOverride& o = game.zone_overrides[*form];
    o.owner_set = 1;
    o.owner = *owner;
  }
  return number(0);
}

CommandResult set_zone_min_level_command(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  if (form) {
    const auto* n = call.args.size() > 1 ? call.args[1].as_num() : nullptr;
    // The level is held in a signed byte, so 300 becomes 127 and -500 becomes -128. NaN would pass
    // through clamp unchanged, so it is turned into 0 beforehand, as is a missing or non-numeric
    // argument.
    const double level = n != nullptr && !std::isnan(n->value) ? std::clamp(n->value, -128.0, 127.0) : 0;
    sim::set_zone_min_level(game.sim, *form, saturate_cast<std::int8_t>(level));
  }
  return number(0);
}

CommandResult getquest_completed_alt(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);

  // end() also stands for a missing form, so one test below covers both that and an unknown quest.
  auto it = form ? game.quests.find(*form) : game.quests.end();
  // A quest that is both completed and failed answers 0.
  return number(it != game.quests.end() && it->second.completed && !it->second.failed ? 1 : 0);
}

// The short armour-rating names answer what the full ones answer.
CommandResult get_armor_armor_rating_alt(Game& game, const DispatchCall& call) {
  // Context, receiver and arguments are handed on as they came, so the full command sees the same
  // call.
  return call_function_by_name(game, call.context, "getarmorarmorrating", call.explicit_receiver, call.explicit_ref, call.args);
}

CommandResult set_armor_armor_rating_alt(Game& game, const DispatchCall& call) {
  return call_function_by_name(game, call.context, "setarmorarmorrating", call.explicit_receiver, call.explicit_ref, call.args);
}

// The three names served by get_zone_owner must be spelt here exactly as it compares them, in
// lower case.
constexpr ModuleCommand COMMANDS[] = {
    {"getzonelevel", get_zone_level},
    {"getzoneowner", get_zone_owner},
    {"setzoneowner", set_zone_owner},
    {"getzoneminlevel", get_zone_owner},
    {"setzoneminlevel", set_zone_min_level_command},
    {"getzonematchlevel", get_zone_owner},
    {"getquestcompletedalt", getquest_completed_alt},
    {"getarmorarmorratingalt", get_armor_armor_rating_alt},
    {"getarmoraralt", get_armor_armor_rating_alt},
    {"setarmorarmorratingalt", set_armor_armor_rating_alt},
    {"setarmoraralt", set_armor_armor_rating_alt},
};
// Names are packed from the same table that dispatches, so a new entry needs adding only once.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames ZONE_ARMOR_ALT_NAMES = PACKED.names();

std::span<const ModuleCommand> zone_armor_alt_command_list() { return COMMANDS; }

CommandResult zone_armor_alt_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}


}  // namespace ziz::game
