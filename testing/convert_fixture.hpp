#pragma once
// A cooked game and PC saves for the conversion's tests: the sample game
// with the records a save's change forms name (factions, perks, quests with
// scripts, notes, challenges, reputations, weathers and the like), its one
// plugin "FalloutNV.esm" as the load order, and saves that also name a
// plugin the port does not have.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "testing/fos_writer.hpp"
#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/convert/context.hpp"
#include "ziz/game/convert/fos_convert.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::testing {

// Ids of the conversion's sample game, beside `sample` and `game_sample`.
namespace convert_sample {
using namespace sample;
using namespace game_sample;
inline constexpr std::uint32_t RAIN = 0x64610;           // a second weather, without editor id
inline constexpr std::uint32_t SCRIPTED_QUEST = 0x3002;  // script QUEST_SCRIPT
inline constexpr std::uint32_t QUEST_SCRIPT = 0x3102;    // vars 1 int, 2 float, 3 ref
inline constexpr std::uint32_t PERK = 0x3300;
inline constexpr std::uint32_t SPELL = 0x3301;
inline constexpr std::uint32_t HAIR = 0x3302;
inline constexpr std::uint32_t EYES = 0x3303;
inline constexpr std::uint32_t HEAD_PART = 0x3304;
inline constexpr std::uint32_t REPUTATION = 0x3400;
inline constexpr std::uint32_t CHALLENGE = 0x3401;       // threshold 3
inline constexpr std::uint32_t EASY_CHALLENGE = 0x3402;  // threshold 0
inline constexpr std::uint32_t NOTE = 0x3403;
inline constexpr std::uint32_t INFO = 0x3404;
inline constexpr std::uint32_t FORM_LIST = 0x3405;
inline constexpr std::uint32_t PACKAGE = 0x3406;
inline constexpr std::uint32_t IDLE = 0x3407;
inline constexpr std::uint32_t CREATURE = 0x3408;  // a CREA record
inline constexpr std::uint32_t RACE = 0x19;
inline constexpr std::uint32_t RIFLE = 0x110;        // weapon, health 100, a magazine
inline constexpr std::uint32_t AMMO = 0x111;         // ammunition
inline constexpr std::uint32_t HELMET = 0x112;       // armour, health 200
inline constexpr std::uint32_t DOOR = 0x650;         // a door base
inline constexpr std::uint32_t TALKER = 0x660;       // a talking activator base
inline constexpr std::uint32_t SCRAP = 0x670;        // a misc item
inline constexpr std::uint32_t CRATE = 0x680;        // destructible container: health 100, stages 25% and 0% (destroys)
inline constexpr std::uint32_t MARKER_BASE = 0x10;   // the map-marker base
inline constexpr std::uint32_t DOOR_PLACED = 0x1010;
inline constexpr std::uint32_t TERMINAL_REF = 0x1011;  // base TERMINAL
inline constexpr std::uint32_t MARKER_REF = 0x1012;    // base MARKER_BASE
inline constexpr std::uint32_t TALKER_REF = 0x1013;
inline constexpr std::uint32_t TALKER_REF_2 = 0x1014;
inline constexpr std::uint32_t CRATE_REF = 0x1015;
inline constexpr std::uint32_t GUARD_REF = 0x1016;     // ACHR of GUARD
inline constexpr std::uint32_t CREATURE_REF = 0x1017;  // ACRE of CREATURE
inline constexpr std::uint32_t GRENADE = 0x690;        // a projectile base
inline constexpr std::uint32_t GRENADE_REF = 0x1018;   // PGRE of GRENADE
inline constexpr std::uint32_t ANIM_OPEN = 5, ANIM_IDLE = 9;  // "anim_group" codes
inline constexpr std::uint32_t HEALTH_EFFECT = 0x3500, DRAIN_EFFECT = 0x3501;  // base effects of SPELL
// Forms of "Missing.esp", the save's second plugin, which the port lacks;
// the save's form-id array holds them.
inline constexpr std::uint32_t MISSING_FORM = 0x01000800;
}  // namespace convert_sample

snap::SimData convert_sim_data();
snap::WorldData convert_world_data();
snap::GameData convert_game_data();
std::unique_ptr<CookedGame> convert_cooked_game();

// The load order of the conversion's sample game.
game::ConvertOptions convert_options();

// A save of the sample game: plugins "FalloutNV.esm" and "Missing.esp", and
// MISSING_FORM as the first entry of its form-id array (`FosRef::index(1)`).
FosWriter convert_save();

// Builds the save and converts it; a failed conversion throws its message.
game::FosConversion convert(const CookedGame& game, FosWriter& save, const game::ConvertOptions& options,
                            const save::NvseCosave* cosave = nullptr);

// The counts of `counts` that differ from `baseline` (the report of an
// empty save), by how much they grew: what one change form added.
game::ReportCounts counts_added(const game::ReportCounts& counts, const game::ReportCounts& baseline);

// The count of a report key, 0 when it was never counted.
inline std::uint64_t report_count(const game::ReportCounts& counts, std::string_view key) {
  auto it = counts.find(std::string(key));
  return it == counts.end() ? 0 : it->second;
}

// One pass of the conversion run by itself on a fresh game of `cooked`, for
// tests that look at what the game keeps beside its saved state.
struct StageRun {
  save::FosSave fos;
  game::ConvertOptions options;
  game::Game game;
  game::ConvertReport report;
  game::Conversion c;

  StageRun(const CookedGame& cooked, FosWriter& save, game::ConvertOptions opts = convert_options());
};

}  // namespace ziz::testing
