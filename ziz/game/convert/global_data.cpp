// The save's global data: global variables (type 3), misc statistics
// (type 0), dead counts (type 2), the weather (type 8) and the Pip-Boy
// radio (type 10); every other type is reported.

#include <cmath>

#include <fmt/format.h>

#include "ziz/game/convert/context.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/global_data.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

namespace key {
constexpr std::string_view GLOBAL_TABLE = "global_table";
constexpr std::string_view GLOBAL = "global";
constexpr std::string_view GLOBALS = "globals";
constexpr std::string_view MISC_STATS = "misc_stats";
constexpr std::string_view DEAD_COUNT = "dead_count";
constexpr std::string_view DEAD_COUNTS = "dead_counts";
constexpr std::string_view WEATHER = "weather";
constexpr std::string_view RADIO_STATE = "radio_state";
constexpr std::string_view RADIO_STATION = "radio_station";
constexpr std::string_view RADIO_STATE_FALLBACK = "radio_state (global type 10 header fallback) [hypothesis]";
constexpr std::string_view RADIO_STATION_FALLBACK = "radio_station (global type 10 header fallback) [hypothesis]";
}  // namespace key

namespace reason {
constexpr std::string_view GLOBALS_MALFORMED = "type 3 (globals) malformed";
constexpr std::string_view MISC_MALFORMED = "type 0 (misc stats) malformed";
constexpr std::string_view DEAD_MALFORMED = "type 2 (dead counts) malformed";
constexpr std::string_view DEAD_TRAILING = "type 2 trailing bytes unmapped";
constexpr std::string_view WEATHER_MALFORMED = "type 8 (weather) malformed";
constexpr std::string_view RADIO_MALFORMED = "type 10 (radio) malformed";
constexpr std::string_view NO_GLOB = "no GLOB record";
constexpr std::string_view SET_GLOBAL_REJECTED = "set_global rejected";
constexpr std::string_view NOT_ACTOR_BASE = "not an NPC_ or CREA record";
constexpr std::string_view NOT_WTHR = "not a WTHR record";
}  // namespace reason

// The entry that closes the tables; it holds nothing to convert.
constexpr std::uint32_t TYPE_END = 1000;

// A table that cannot be read ends the stage, while a bad entry costs only itself. An entry has to
// pass each test in turn before it is counted: finite, from a loaded plugin, known as a global
// variable, and accepted by the simulation.
void convert_globals(Conversion& c) {
  auto globals = save::read_global_variables(c.save);
  if (!globals) {
    c.leave_out(key::GLOBAL_TABLE, reason::GLOBALS_MALFORMED);
    return;
  }
  for (const save::GlobalValue& g : *globals) {
    if (!std::isfinite(g.value)) {
      c.leave_out(key::GLOBAL, REASON_NON_FINITE);
      continue;
    }
    // On failure resolve itself reports why under the key given, so the callers here just move on.
    auto id = c.resolve(key::GLOBAL, g.form);
    if (!id) continue;
    if (!c.sim.global_values.contains(*id)) {
      c.leave_out(key::GLOBAL, reason::NO_GLOB);
      continue;
    }
    if (!sim::set_global(c.game.sim, *id, g.value)) {
      c.leave_out(key::GLOBAL, reason::SET_GLOBAL_REJECTED);
      continue;
    }
    c.count(key::GLOBALS);
  }
}

void convert_misc_stats(Conversion& c) {
  auto stats = save::read_misc_stats(c.save);
  if (!stats) {
    c.leave_out(key::GLOBAL_TABLE, reason::MISC_MALFORMED);
    return;
  }
  // Keys are 16 bits wide, so the loop stops after index 0xFFFF; index 0x10000 would wrap to 0 and
  // overwrite the first statistic.
  for (std::size_t i = 0; i < stats->size() && i <= 0xFFFF; ++i) {
    const std::uint32_t v = (*stats)[i];
    // Zeros are skipped without shifting the rest: the values 5, 0, 7 store 5 at index 0 and 7 at
    // index 2, with a count of 2.
    if (v == 0) continue;
    c.game.player.misc_stats.insert_or_assign(static_cast<std::uint16_t>(i), static_cast<double>(v));
    c.count(key::MISC_STATS);
  }
}

void convert_dead_counts(Conversion& c) {
  auto dead = save::read_dead_counts(c.save);
  if (!dead) {
    c.leave_out(key::GLOBAL_TABLE, reason::DEAD_MALFORMED);
    return;
  }
  for (const save::DeadCount& d : dead->entries) {
    // Tested before the form is resolved, so a zero count from an unloaded plugin is not reported
    // as a loss.
    if (d.count == 0) continue;
    auto id = c.resolve(key::DEAD_COUNT, d.form);
    if (!id) continue;
    if (!c.is_record(*id, "NPC_") && !c.is_record(*id, "CREA")) {
      c.leave_out(key::DEAD_COUNT, reason::NOT_ACTOR_BASE);
      continue;
    }
    c.game.player.dead_count.insert_or_assign(*id, d.count);
    c.count(key::DEAD_COUNTS);
  }
  // The counts converted above are kept; the leftover bytes are noted once for the whole record.
  if (dead->trailing_bytes > 0) c.leave_out(key::GLOBAL_TABLE, reason::DEAD_TRAILING);
}

void convert_weather(Conversion& c) {
  auto weather = save::read_weather(c.save);
  if (!weather) {
    c.leave_out(key::GLOBAL_TABLE, reason::WEATHER_MALFORMED);
    return;
  }
  // Read without error but with no weather named: nothing to convert and nothing lost.
  if (!*weather) return;
  auto id = c.resolve(key::WEATHER, **weather);
  if (!id) return;
  if (!c.is_record(*id, "WTHR")) {
    c.leave_out(key::WEATHER, reason::NOT_WTHR);
    return;
  }
  Game& g = c.game;
  // The previous weather changes only if a different one was shown, so a save with the same
  // weather does not make it its own predecessor.
  if (g.weather_shown && *g.weather_shown != *id) g.previous_weather = g.weather_shown;
  g.weather_shown = *id;
  g.raining = false;
  g.weather_counter = 0;
  g.weather_state = 2;
  // A weather without an editor ID is still shown and counted; only the sky section and the ID
  // kept on the Conversion are not written.
  if (auto edid = c.data.editor_ids.find(*id); edid != c.data.editor_ids.end()) {
    c.engine.sections.insert_or_assign("sky", JsonValue(JsonObject{{"weather", JsonValue(edid->second)}}));
    c.weather_editor_id = edid->second;
  }
  c.count(key::WEATHER);
}

// Whether the radio record was read.
bool convert_radio(Conversion& c) {
  auto radio = save::read_radio_state(c.save);
  if (!radio) {
    c.leave_out(key::GLOBAL_TABLE, reason::RADIO_MALFORMED);
    return false;
  }
  // No radio record to use. The false lets report_other_global_data list a type 10 entry if the
  // save has one.
  if (!*radio) return false;
  const save::RadioState& r = **radio;
  c.game.pipboy_radio_on = r.radio_on;
  c.count(key::RADIO_STATE);
  if (!r.from_station_list) c.hypothesis(key::RADIO_STATE_FALLBACK);
  // A station that cannot be resolved or is not placed is reported, but the radio's on or off
  // state set above stands.
  if (r.station) {
    if (auto id = c.resolve(key::RADIO_STATION, r.station)) {
      if (sim::placed_ref(c.world, *id) == nullptr) {
        c.leave_out(key::RADIO_STATION, REASON_NOT_PLACED);
      } else {
        c.game.pipboy_station = *id;
        c.count(key::RADIO_STATION);
        if (!r.from_station_list) c.hypothesis(key::RADIO_STATION_FALLBACK);
      }
    }
  }
  return true;
}

void report_other_global_data(Conversion& c, bool radio_read) {
  for (const save::GlobalDataEntry& e : c.save.global_data) {
    // The types skipped at once have had their faults reported by their own converters, except the
    // player's place and the closing entry, which no function here reads.
    switch (e.data_type) {
      case save::GLOBAL_MISC_STATS:
      case save::GLOBAL_PLAYER_PLACE:
      case save::GLOBAL_DEAD_COUNTS:
      case save::GLOBAL_VARIABLES:
      case save::GLOBAL_WEATHER:
      case TYPE_END:
        continue;
      case save::GLOBAL_RADIO:
        // A radio entry that could not be used goes on to the report below; after a malformed
        // record it is thus counted a second time, as an unmapped layout.
        if (radio_read) continue;
        break;
      default:
        break;
    }
    c.leave_out(key::GLOBAL_TABLE, fmt::format("type {} layout unmapped", e.data_type));
  }
}

}  // namespace

void convert_global_data(Conversion& c) {
  convert_globals(c);
  convert_misc_stats(c);
  convert_dead_counts(c);
  // Reset before the weather is converted, since that writes the sky section into it; a reset any
  // later would wipe that section.
  c.engine = EngineState{};
  convert_weather(c);
  const bool radio_read = convert_radio(c);
  report_other_global_data(c, radio_read);
}

}  // namespace ziz::game
