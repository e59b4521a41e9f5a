/*
 * Reads the difficulty multipliers afresh on each call: every level but 5 picks a row, the row's
 * suffix completes three setting names, and the row's numbers stand in for settings that yield no
 * value.
 */
#include "ziz/game/ai/difficulty.hpp"

#include <array>
#include <string>
#include <string_view>

#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

namespace {

struct Row {
  std::string_view suffix;
  DifficultyMultipliers defaults;
};

// Very hard pays double experience, as it doubles the damage the player takes.
constexpr std::array<Row, 5> ROWS{{
    {"VE", {2.0, 0.5, 0.5}},
    {"E", {1.5, 0.75, 0.75}},
    {"N", {1.0, 1.0, 1.0}},
    {"H", {0.75, 1.5, 1.5}},
    {"VH", {0.5, 2.0, 2.0}},
}};

// The full name is the two parts joined: fDiffMultXP and VH ask for fDiffMultXPVH.
double setting(const Game& game, std::string_view name, std::string_view suffix, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, std::string(name) + std::string(suffix));
  return v ? static_cast<double>(*v) : fallback;
}

}  // namespace

DifficultyMultipliers difficulty_multipliers(const Game& game, std::uint8_t level) {
  if (level == 5) return {game.custom_difficulty[0], game.custom_difficulty[1], game.custom_difficulty[2]};
  // ROWS is indexed by level, so its order matters; level 9 is held to index 4.
  const Row& row = ROWS[level < ROWS.size() ? level : ROWS.size() - 1];
  return {setting(game, "fDiffMultHPByPC", row.suffix, row.defaults.hp_by_player),
          setting(game, "fDiffMultHPToPC", row.suffix, row.defaults.hp_to_player),
          setting(game, "fDiffMultXP", row.suffix, row.defaults.xp)};
}

}  // namespace ziz::game
