/*
 * Turns a parsed save into a new saved game. A fresh world and game are built from the cooked
 * data, and one Conversion that refers to the game and the report is passed through the stages in
 * a fixed order; they write to the game and count what was converted or left out. The finished
 * game is then saved into a snapshot, from which the header and body are filled. Only that last
 * save can return an error.
 */
#include "ziz/game/convert/fos_convert.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/game/convert/context.hpp"
#include "ziz/game/convert/cosave.hpp"
#include "ziz/game/convert/header.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/new_game.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/save/fos/mod_index.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::string_view WARN_COSAVE_IGNORED = "adjacent .nvse co-save detected and ignored (not provided or failed to parse)";

// The header's play time, when it reads as a time that is finite and not
// negative, becomes the game's.
void take_play_time(Game& game, const save::FosSave& save) {
  auto t = save::parse_play_time(save);
  if (!t || !std::isfinite(*t) || *t < 0.0) return;
  // Minus zero passes the test above and is stored as plain zero.
  game.time = *t == 0.0 ? 0.0 : *t;
}

void take_player_name_and_level(Conversion& c) {
  c.game.player.name = c.save.player_name;
  c.game.name_edits.insert_or_assign(PLAYER_BASE, c.save.player_name);
  // A level of 0 leaves the new game's level as it is; larger ones are capped at 0x7FFFFFFF so the
  // cast cannot turn negative.
  if (c.save.level != 0)
    c.game.player.level = static_cast<std::int32_t>(std::min<std::uint32_t>(c.save.level, 0x7FFFFFFF));
}

}  // namespace

Result<FosConversion> fos_convert(const save::FosSave& save, const save::NvseCosave* cosave,
                                  const snap::GameData& game_data, const snap::SimData& sim_data,
                                  const snap::WorldData& world_data, const ConvertOptions& options) {
  std::vector<std::string> load_order_names;
  load_order_names.reserve(options.load_order.size());
  for (const auto& [name, value] : options.load_order) load_order_names.push_back(name);

  FosConversion out;
  ConvertReport& report = out.report;
  save::ModIndexMap mods = save::build_mod_index_map(save.plugins, load_order_names);
  // Read before mods is moved into the Conversion below.
  report.missing_plugins = save::unmatched_save_plugins(mods);
  if (cosave == nullptr && options.cosave_detected) report.warnings.emplace_back(WARN_COSAVE_IGNORED);
  if (!report.missing_plugins.empty())
    report.warnings.push_back(missing_plugins_warning(report.missing_plugins));

  sim::World world = sim::new_world(sim_data, world_data, sim::SimConfig{0, 1, false, std::nullopt});
  Game game = new_game(game_data, std::move(world), GameConfig::conversion(), options.placed_actors);
  take_play_time(game, save);

  Conversion c{save, game_data, sim_data, world_data, options, game, report, std::move(mods), {}, {}, {}, {}, {}, {}, {}};
  convert_global_data(c);
  // Fills created_ref_ids, which the co-save import is given at the end.
  convert_created_refs(c);
  convert_quests(c);
  take_player_name_and_level(c);
  convert_player(c);
  convert_references(c);
  convert_base_forms(c);
  // Runs after the stages above, so that what they handled is not reported as left over.
  scan_change_forms(c);
  if (cosave != nullptr)
    import_cosave(game, *cosave, save.plugins, load_order_names, c.created_ref_ids, report.converted,
                  report.left_out);

  // The conversion's game ends here; the header below reads only its
  // player's place, its clock and its counters.
  auto snapshot = save_game_taking_refs(game);
  if (!snapshot) return std::unexpected(snapshot.error());

  // Must come before the snapshot is moved into the body below.
  make_save_header(c, *snapshot, out.header, out.thumbnail);
  if (!report.hypothesis_fields.empty())
    report.warnings.push_back(fmt::format(
        "wrote {} [hypothesis] .fos field category/categories into .tmrsave (see hypothesis_fields and "
        "docs/spec-notes/save-files.md §6.6)",
        report.hypothesis_fields.size()));
  out.body.snapshot = std::move(*snapshot);
  out.body.engine = std::move(c.engine);
  out.body.fos = summarize_fos_header(save);
  report.format = CONVERT_REPORT_FORMAT;
  report.cosave_ignored = cosave == nullptr && options.cosave_detected;
  report.cosave_used = cosave != nullptr;
  return out;
}

}  // namespace ziz::game
