#include "kzr/dizaviriz/driver.hpp"

#include <utility>

#include <fmt/format.h>

#include "kzr/dizaviriz/report.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/save/nvse/cosave.hpp"

namespace kzr::dizaviriz {

ziz::Result<ParsedSave> parse_save(const ImportRequest& request) {
  auto save = ziz::save::read_fos(request.save);
  if (!save) return ziz::fail("not a save Quendar can read ({})", save.error().message);
  ParsedSave parsed{std::move(*save), std::nullopt, {}, {}};
  const ziz::save::FosSave& fos = parsed.save;
  parsed.lines.push_back(
      fmt::format("save: {} (level {}, {}, played {})", fos.player_name, fos.level, fos.location, fos.play_time));
  if (const auto unknown = plugins_not_in_port(fos.plugins); !unknown.empty())
    parsed.lines.push_back(unknown_plugins_line(unknown));

  if (request.cosave) {
    auto cosave = ziz::save::read_nvse_cosave(*request.cosave);
    if (cosave)
      parsed.cosave = std::move(*cosave);
    else
      parsed.lines.push_back(
          fmt::format("warning: the .nvse co-save did not read ({}); left out", cosave.error().debug()));
  }

  // The conversion's load order: the port's plugins with their sizes in the
  // player's game folder.
  for (const std::string_view plugin : PORT_PLUGINS)
    parsed.load_order.emplace_back(std::string(plugin),
                                   request.find_game_plugin ? request.find_game_plugin(plugin) : 0);
  return parsed;
}

ziz::Result<ImportResult> import_save(const ImportRequest& request) {
  ZIZ_TRY(parse_save(request));
  // The conversion of the save into the game state, its validation and the
  // load into a second game belong to the game library, which does not have
  // them yet; until it does no import can finish.
  return ziz::fail("conversion: {}", "this build of Quendar cannot convert PC saves yet");
}

}  // namespace kzr::dizaviriz
