#pragma once
// A small cooked game for the game-state tests: the three parts of a
// "game.snap" written with the snapshot writers and read back, so that a
// game is built on what a file holds.

#include <cstdint>
#include <memory>
#include <vector>

#include "testing/snap_gamedata2_writer.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::testing {

struct CookedGame {
  snap::SimData sim;
  snap::WorldData world;
  snap::GameData data;

  sim::World new_world() const;
  game::Game new_game(const game::GameConfig& config = game::GameConfig::conversion()) const;
};

// The three parts written back to back and read again.
std::unique_ptr<CookedGame> written_cooked_game(const snap::SimData& sim, const snap::WorldData& world,
                                                const snap::GameData& data,
                                                const std::vector<StoredRecord>& store = {});

// Ids of the sample game, beside those of the sample world.
namespace game_sample {
inline constexpr std::uint32_t START_QUEST = 0x3000;   // starts with the game, stages 10 and 20
inline constexpr std::uint32_t SIDE_QUEST = 0x3001;    // stage 5 only
inline constexpr std::uint32_t LAMBDA_SCRIPT = 0x3100;  // "LambdaUnit": a lambda of index 3 in its OnLoad block
inline constexpr std::uint32_t ROCK_SCRIPT = 0x3101;    // "RockScript": an empty OnLoad block
inline constexpr std::uint32_t FACTION = 0x3200;
inline constexpr std::uint32_t OTHER_FACTION = 0x3201;
inline constexpr std::uint32_t WEATHER = 0x00064609;
inline constexpr std::uint16_t ENEMY_OPCODE = 0x1200;   // SetPCEnemyOfFaction
inline constexpr std::uint32_t CCC_GLOBAL = 0x3A0;      // iJIPCCCModIndex, 7 in the plugins
inline constexpr std::uint32_t LEVELED_ACTOR = 0x5100;  // one entry: GUARD from level 1
inline constexpr std::uint32_t GUARD = 0x5001;          // an actor base of the game data
inline constexpr std::uint32_t LEVELED_REF = 0x1100;    // ACHR of LEVELED_ACTOR in CELL
}  // namespace game_sample

// The sample world's parts with the globals and placed actors of the game.
snap::SimData sample_game_sim_data();
snap::WorldData sample_game_world_data();

// The lambda the sample unit holds at index 3: `{} => 1`.
script::XExpr sample_unit_lambda();
// The game data of the sample game; `weather_flags` gives its starting
// weather record's DATA flags, none leaves the record out.
snap::GameData sample_game_data();
std::vector<StoredRecord> sample_records(std::optional<std::int64_t> weather_flags);
std::unique_ptr<CookedGame> sample_cooked_game(std::optional<std::int64_t> weather_flags = 1);

}  // namespace ziz::testing
