#pragma once
// The import: one PC save into one save slot. The driver parses the save and
// its co-save, has the game library convert them and write the result as
// JSON text, proves the result holds together by loading it into a second
// game, reads the player's situation out of that game and writes the slot. It prints nothing: it gives the
// slot folder and the report lines, or one message.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kzr/dizaviriz/slots.hpp"
#include "kzr/dizaviriz/summary.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/convert/fos_convert.hpp"
#include "ziz/game/json/out.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/save/nvse/cosave.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::sim {
class PlacedActors;
struct SimState;
}  // namespace ziz::sim

namespace kzr::dizaviriz {

// The game library's steps that turn the parsed save into a loaded game and
// its JSON text. The program always takes the library's own; a test puts a
// failing one in to see the import stop at that step.
struct ImportCalls {
  std::function<ziz::Result<ziz::game::FosConversion>(
      const ziz::save::FosSave&, const ziz::save::NvseCosave*, const ziz::snap::GameData&,
      const ziz::snap::SimData&, const ziz::snap::WorldData&, const ziz::game::ConvertOptions&)>
      convert;
  std::function<ziz::Result<void>(const ziz::game::GameSnapshot&)> validate;
  // Takes the state's reference states: the snapshot's JSON text is made
  // before, and nothing reads them after.
  std::function<ziz::Result<ziz::sim::World>(const ziz::snap::SimData&, const ziz::snap::WorldData&,
                                             ziz::sim::SimState&)>
      build_world;
  // Given the world data's placed actors, which the conversion found too.
  std::function<ziz::Result<ziz::game::Game>(const ziz::snap::GameData&, ziz::sim::World,
                                             const ziz::game::GameConfig&, const ziz::game::GameSnapshot&,
                                             const ziz::sim::PlacedActors*)>
      load_game;
  // Hands the JSON text to the sink as it is made; gives its length.
  std::function<ziz::Result<std::uint64_t>(const ziz::game::GameSnapshot&, const ziz::game::JsonSink&)> to_json;
};
// `fos_convert`, `validate_snapshot_but_states`, `build_world_taking_refs`,
// `load_game` and `stream_game_snapshot`.
ImportCalls library_calls();

// Everything `main` lends the import for the call.
struct ImportRequest {
  std::span<const std::uint8_t> save;
  std::optional<std::span<const std::uint8_t>> cosave;
  // Why a co-save file beside the save was not read (not a regular file, too
  // large, no access); empty when it was read or there is none.
  std::string cosave_left_out;
  const ziz::snap::SimData* sim = nullptr;
  const ziz::snap::WorldData* world = nullptr;
  const ziz::snap::GameData* game_data = nullptr;
  std::filesystem::path cooked;
  std::filesystem::path saves;
  std::optional<std::uint32_t> slot;
  // Plugin file name to its size in the player's game folder, 0 when unknown.
  std::function<std::uint64_t(std::string_view)> find_game_plugin;
  // Called once when another run holds the saves folder and this one waits.
  std::function<void()> waiting;
  ImportCalls calls = library_calls();
};

struct ImportResult {
  std::filesystem::path slot_folder;
  std::vector<std::string> lines;
  // The removal of the old slot the import replaced, and the saves folder
  // held until it ends; the last copy dropped waits for it. The caller
  // tears down its own data first, while the removal waits on the disk.
  std::shared_ptr<const SlotRemoval> replaced;
};

ziz::Result<ImportResult> import_save(const ImportRequest& request);

// The import's first steps: the save and the co-save parsed, the plugin
// check, and the port's load order with the plugins' sizes. The parsed save
// views the request's save bytes, which must outlive it.
struct ParsedSave {
  ziz::save::FosSave save;
  std::optional<ziz::save::NvseCosave> cosave;
  std::vector<std::pair<std::string, std::uint64_t>> load_order;
  std::vector<std::string> lines;
  std::size_t warnings = 0;     // the warning lines among `lines`
  bool plugins_warned = false;  // one of them names the plugins the port does not have
};
ziz::Result<ParsedSave> parse_save(const ImportRequest& request);

// What the slot and the closing lines say of the player, read out of the
// game that loaded the converted state, with the places the player found
// (`found_places`, read from the save before its change forms went).
ziz::Result<PlayerSummary> summarize_player(const ImportRequest& request, ziz::game::Game& game,
                                            std::vector<std::pair<std::int32_t, std::int32_t>> found);

}  // namespace kzr::dizaviriz
