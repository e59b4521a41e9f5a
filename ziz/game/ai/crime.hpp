#pragma once
// Crime and faction facts that loading a saved game asks for.

#include <cstdint>
#include <optional>
#include <set>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The current value of the global GameDaysPassed, or none without it or
// while it holds no finite number.
std::optional<double> game_days_passed(const Game& game);

// The factions that the game data's scripts pass to SetPCEnemyOfFaction as
// literals; none when the command is unknown or some call passes anything
// but a literal faction.
std::optional<std::set<FormId>> scripted_enemy_factions(const Game& game);

}  // namespace ziz::game
