#pragma once
// The conversion of a PC save (".fos") and its script-extender co-save
// (".nvse") into the port's saved game: a new game built from the cooked
// snapshot, every change the save records applied to it, and the game saved.
// What cannot be carried over is counted in the report; only a game that
// cannot be saved fails the call.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/convert/report.hpp"
#include "ziz/game/extender/fos_header.hpp"
#include "ziz/game/state/snapshot.hpp"
#include "ziz/save/port_header.hpp"

namespace ziz::save {
struct FosSave;
struct NvseCosave;
}  // namespace ziz::save
namespace ziz::sim {
class PlacedActors;
}  // namespace ziz::sim
namespace ziz::snap {
struct GameData;
struct SimData;
struct WorldData;
}  // namespace ziz::snap

namespace ziz::game {

struct ConvertOptions {
  // The port's plugins in load order, each with a 64-bit value (its size);
  // forms are mapped by position in this list.
  std::vector<std::pair<std::string, std::uint64_t>> load_order;
  bool make_thumbnail = false;   // encode the save's screenshot
  bool cosave_detected = false;  // a co-save lies beside the save
  std::uint8_t slot = 0;
  // The world data's placed actors when the caller has found them already,
  // to be used again after the conversion; found here otherwise.
  const sim::PlacedActors* placed_actors = nullptr;
};

inline constexpr std::string_view ENGINE_STATE_FORMAT = "tmr.engine.state/1";
inline constexpr std::string_view SAVE_BODY_FORMAT = "tmr.save.body/1";

// The loaded rounds of the weapon in hand.
struct WeaponMagazine {
  FormId weapon = 0;
  std::uint32_t count = 0;
  std::optional<FormId> ammo;
  friend bool operator==(const WeaponMagazine&, const WeaponMagazine&) = default;
};

// What the port's engine needs beside the game state: named sections of
// JSON values, the active quest and the weapon state of the player.
struct EngineState {
  std::string format{ENGINE_STATE_FORMAT};
  std::map<std::string, JsonValue> sections;
  std::optional<FormId> active_quest;
  std::map<FormId, FormId> chosen_ammo;  // weapon -> ammunition
  std::optional<WeaponMagazine> weapon_magazine;
  std::vector<JsonValue> pending;  // the conversion writes nothing here
  friend bool operator==(const EngineState&, const EngineState&) = default;
};

struct SaveBody {
  GameSnapshot snapshot;
  std::string format{SAVE_BODY_FORMAT};
  EngineState engine;
  FosHeaderSummary fos;
};

struct FosConversion {
  SaveBody body;
  ConvertReport report;
  save::SaveHeader header;
  std::vector<std::uint8_t> thumbnail;  // PNG; empty when none was made
};

Result<FosConversion> fos_convert(const save::FosSave& save, const save::NvseCosave* cosave,
                                  const snap::GameData& game_data, const snap::SimData& sim_data,
                                  const snap::WorldData& world_data, const ConvertOptions& options);

}  // namespace ziz::game
