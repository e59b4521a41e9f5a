#include "kzr/dizaviriz/driver.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "kzr/dizaviriz/text_appender.hpp"
#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/report.hpp"
#include "kzr/dizaviriz/slot_text.hpp"
#include "kzr/dizaviriz/slots.hpp"
#include "kzr/dizaviriz/summary.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/convert/fos_convert.hpp"
#include "ziz/game/json/game_json.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/save/nvse/cosave.hpp"

namespace kzr::dizaviriz {

ziz::Result<ParsedSave> parse_save(const ImportRequest& request) {
  // The bytes are lent for the call and outlive the parsed save: read where
  // they lie rather than copied.
  auto save = ziz::save::read_fos_in_place(request.save);
  if (!save) return ziz::fail("not a save Quendar can read ({})", save.error().message);
  ParsedSave parsed{std::move(*save), std::nullopt, {}, {}, 0, false};
  const ziz::save::FosSave& fos = parsed.save;
  parsed.lines.push_back(
      fmt::format("save: {} (level {}, {}, played {})", fos.player_name, fos.level, fos.location, fos.play_time));
  const auto warn = [&](std::string line) {
    parsed.lines.push_back(std::move(line));
    ++parsed.warnings;
  };
  if (const auto unknown = plugins_not_in_port(fos.plugins); !unknown.empty()) {
    warn(unknown_plugins_line(unknown));
    parsed.plugins_warned = true;
  }

  if (!request.cosave && !request.cosave_left_out.empty())
    warn(fmt::format("warning: the .nvse co-save was not read ({}); left out", request.cosave_left_out));
  if (request.cosave) {
    auto cosave = ziz::save::read_nvse_cosave(*request.cosave);
    if (cosave)
      parsed.cosave = std::move(*cosave);
    else
      warn(fmt::format("warning: the .nvse co-save did not read ({}); left out", cosave.error().message));
  }

  // The conversion's load order: the port's plugins with their sizes in the
  // player's game folder.
  for (const std::string_view plugin : PORT_PLUGINS)
    parsed.load_order.emplace_back(std::string(plugin),
                                   request.find_game_plugin ? request.find_game_plugin(plugin) : 0);
  return parsed;
}

namespace {

// The placed actors of the world data, found on a thread of their own
// while the caller goes on; where no thread is to be had, at `get`. The
// world data is read only at `get` where it is not given yet: a request
// whose save does not parse needs none.
std::future<ziz::sim::PlacedActors> placed_actors_aside(const ziz::snap::WorldData* world) {
  const auto find = [world] { return ziz::sim::placed_actors(*world); };
  if (world != nullptr) {
    try {
      return std::async(std::launch::async, find);
    } catch (const std::system_error&) {
      // no thread to be had
    }
  }
  return std::async(std::launch::deferred, find);
}

std::uint32_t whole_clamped(double value) {
  return std::isnan(value) ? 0 : ziz::saturate_cast<std::uint32_t>(std::trunc(value));
}

}  // namespace

ziz::Result<PlayerSummary> summarize_player(const ImportRequest& request, ziz::game::Game& game,
                                            std::vector<std::pair<std::int32_t, std::int32_t>> found) {
  ziz::sim::World& world = game.sim;
  const ziz::sim::RefState* live = world.live_ref(PLAYER);
  if (live == nullptr) return ziz::fail("the save has no player");
  const ziz::sim::RefState player = *live;
  if (!player.cell) return ziz::fail("the player's cell is not known");

  PlayerSummary p;
  p.pos = player.pos;
  p.rotation_z = player.rot[2];
  p.place = player_place(*request.world, *player.cell, player.pos);
  p.hour = game_hour(world);

  auto health = ziz::game::actor_value(game, PLAYER, HEALTH);
  p.health = health ? *health : ziz::game::actor_value_current_or_stored(game, PLAYER, HEALTH);

  const ziz::game::XpSettings xp = ziz::game::xp_settings(game);
  p.experience = whole_clamped(xp.experience);
  p.level = static_cast<std::uint32_t>(std::max<std::int32_t>(xp.level, 1));
  for (const std::uint16_t skill : SKILLS) {
    const auto value = ziz::game::derived_actor_value(game, PLAYER, skill);
    p.skills.push_back(value ? whole_clamped(*value) : 0);
  }
  p.caps = player_item_count(world, CAPS);
  p.stimpaks = player_item_count(world, STIMPAK);
  p.pins = player_item_count(world, BOBBY_PIN);

  p.weapons = player_weapons(player, *request.sim);
  for (const FormId weapon : p.weapons.carried)
    p.loaded.emplace_back(weapon, loaded_rounds(request.cooked, world, weapon).first);
  if (p.weapons.in_hand) {
    const auto [magazine, carried] = loaded_rounds(request.cooked, world, *p.weapons.in_hand);
    p.gun = {magazine, carried - magazine};
  }
  p.found = std::move(found);
  return p;
}

ImportCalls library_calls() {
  // The conversion's save checked its snapshot whole as it took it, and its
  // reference states are left as they were: they are not walked again.
  return {ziz::game::fos_convert, ziz::game::validate_snapshot_but_states, ziz::sim::build_world_taking_refs,
          [](const ziz::snap::GameData& data, ziz::sim::World world, const ziz::game::GameConfig& config,
             const ziz::game::GameSnapshot& snapshot, const ziz::sim::PlacedActors* placed_actors) {
            return ziz::game::load_game(data, std::move(world), config, snapshot, placed_actors);
          },
          [](const ziz::game::GameSnapshot& snapshot, const ziz::game::JsonSink& sink) {
            // Pieces of 1.25 MiB: the text appender holds one while the next
            // is made, two pieces in all. Both lie mostly in the room a large
            // save's change forms left, each larger than the holes the
            // conversion's lists of changed ids leave (4 bytes a reference,
            // two side by side), where a piece of 1 MiB lay partly on pages
            // never touched.
            return ziz::game::stream_game_snapshot(snapshot, sink, ziz::game::JSON_SINK_BOUND / 16 * 5);
          }};
}

ziz::Result<ImportResult> import_save(const ImportRequest& request) {
  const ImportCalls& calls = request.calls;
  // The conversion's new game and the loaded one each settle the placed
  // actors' bases over the same world data: one pass over its placed
  // references finds the actors for both, while the save is parsed, which
  // reads nothing of the world data. A save that does not parse waits for
  // the pass before it is told.
  std::future<ziz::sim::PlacedActors> finding = placed_actors_aside(request.world);
  ParsedSave parsed = ZIZ_TRY(parse_save(request));
  ImportResult result{{}, std::move(parsed.lines)};
  const ziz::save::FosSave& save = parsed.save;
  const ziz::sim::PlacedActors placed_actors = finding.get();
  ziz::game::ConvertOptions options;
  options.placed_actors = &placed_actors;
  options.load_order = std::move(parsed.load_order);
  options.make_thumbnail = false;
  options.cosave_detected = parsed.cosave.has_value();
  auto converted = calls.convert(save, parsed.cosave ? &*parsed.cosave : nullptr, *request.game_data, *request.sim,
                                 *request.world, options);
  if (!converted) return ziz::fail("conversion: {}", converted.error().message);
  ziz::game::GameSnapshot& snapshot = converted->body.snapshot;
  // The save's own plugins are told once, by the plugin check's line.
  std::vector<std::string>& warnings = converted->report.warnings;
  if (parsed.plugins_warned && !converted->report.missing_plugins.empty()) {
    const auto told = std::ranges::find(warnings, ziz::game::missing_plugins_warning(converted->report.missing_plugins));
    if (told != warnings.end()) warnings.erase(told);
  }
  for (std::string& line : conversion_report_lines(converted->report.converted, converted->report.left_out, warnings,
                                                  parsed.warnings))
    result.lines.push_back(std::move(line));

  if (auto valid = calls.validate(snapshot); !valid)
    return ziz::fail("the converted game does not hold together: {}", valid.error().message);

  // The save's change forms are read for the last time, for the map
  // markers found, and go: their room on the heap, resident already, then
  // takes the text's pieces and the loaded game rather than pages never
  // touched.
  std::vector<std::pair<std::int32_t, std::int32_t>> found = found_places(save, *request.world);
  std::vector<ziz::save::ChangeForm>().swap(parsed.save.change_forms);

  // From the scan to the last rename the saves folder is this run's alone;
  // the scan also finishes what a killed run left, with `--slot` too. The
  // JSON text goes straight into the slot's temporary folder, so the slot
  // is chosen before it; any failure from here on drops that folder.
  auto lock = lock_saves_folder(request.saves, request.waiting);
  if (!lock) return ziz::fail("{}: {}", path_text(request.saves), lock.error().message);
  const std::uint32_t slot = ZIZ_TRY(choose_slot(request.saves, request.slot));
  auto begun = SlotWriter::begin(request.saves, ManualSlot{slot});
  if (!begun) return slot_write_failure(request.saves, begun.error());
  SlotWriter& writer = *begun;

  auto json_file = writer.open_file("tmr.json");
  if (!json_file) return slot_write_failure(request.saves, json_file.error());
  // The text's pieces go into the file from a thread of their own while
  // the next ones are made, and the file's flush to the disk waits there
  // while the game is loaded: the pieces went to the disk as they were
  // written, and the disk goes on with them meanwhile. A failed step below
  // drops the appender, which waits for the flush, before the slot's
  // temporary folder goes.
  TextAppender appender(*json_file);
  const ziz::game::JsonSink sink = [&](ziz::game::JsonPiece piece) { return appender.append(piece); };
  // The appender keeps the first failure of the file, also one the text
  // heard of only after stopping for a reason of its own.
  if (auto json = calls.to_json(snapshot, sink); !json) {
    if (auto written = appender.wait(); !written) return slot_write_failure(request.saves, written.error());
    return ziz::fail("json: {}", json.error().message);
  }
  if (auto written = appender.wait(); !written) return slot_write_failure(request.saves, written.error());
  appender.finish();

  // The loaded game takes the snapshot's reference states, which the JSON
  // text already holds, rather than a second copy of them; the rest of the
  // snapshot, checked whole above, is loaded as it is. The game serves the
  // summary only; it is torn down once the slot is in place, while the old
  // slot is removed.
  std::optional<ziz::game::Game> game;
  const auto verify = [&]() -> ziz::Result<PlayerSummary> {
    auto world = calls.build_world(*request.sim, *request.world, snapshot.sim);
    if (!world) return ziz::fail("world: {}", quote_text(world.error().message));
    auto loaded = calls.load_game(*request.game_data, std::move(*world), ziz::game::GameConfig::verification(),
                                  snapshot, &placed_actors);
    if (!loaded) return ziz::fail("game: {}", loaded.error().message);
    game.emplace(std::move(*loaded));
    return summarize_player(request, *game, std::move(found));
  };
  const PlayerSummary player = ZIZ_TRY(verify());
  result.lines.push_back(ammunition_line(player));

  const SlotInfo info = slot_info_for(save, slot, player.level, player.hour, current_unix_seconds());
  // The text's sync may still run: the slot's small files are written and
  // synced meanwhile, and the folder is complete only once it is done too.
  FinishedSlot finished = ZIZ_TRY(finish_import_slot(writer, request.saves, info, slot_text(slot_summary(player)),
                                                     [&] { return appender.wait(); }));
  const std::uint64_t json_bytes = json_file->size();
  lock->keep();
  result.lines.push_back(written_line(finished.folder, info.kind, player, static_cast<std::size_t>(json_bytes)));
  result.slot_folder = std::move(finished.folder);
  result.replaced = std::make_shared<const SlotRemoval>(std::move(finished.replaced), std::move(*lock));
  game.reset();
  return result;
}

}  // namespace kzr::dizaviriz
