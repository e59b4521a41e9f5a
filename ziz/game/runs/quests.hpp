#pragma once
// Starting and stopping quests, the one place where a quest's running flag
// changes, and conditions written as script text, compiled once per game
// into small function scripts and called against a reference.

#include <cstdint>
#include <string_view>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
struct QuestProgress;
using FormId = std::uint32_t;

inline constexpr std::size_t TEXT_CONDITION_LIMIT = 1024;

// Sets the quest running and records its start; a running quest stays as
// it is. False only when the game data has no such quest.
bool quest_started(Game& game, FormId quest);
// Clears the running flag and records the stop; a stopped quest stays as
// it is. False only when the game data has no such quest.
bool quest_stopped(Game& game, FormId quest);

// The seconds a quest's script waits between runs: the running game's delay
// when it has one, else the quest record's own; 5 when the one found is not
// above 0 or the record marks none, and 0 for a quest the game data lacks.
double quest_script_delay(const Game& game, FormId quest);

// The quest's flags byte: SetQuestFlag's, else the quest record's, else 0.
std::uint8_t quest_flags(const Game& game, FormId quest);

// Whether the condition text holds, run on the reference when there is one.
Result<bool> evaluate_text_condition(Game& game, std::string_view text, bool has_reference, FormId reference);

// The running game's progress of a quest; none before it has any.
const QuestProgress* progress_of(const Game& game, FormId quest);

// The quest's stage: the current stage when kept, else the highest stage
// done raised to the stage override, else the override, else 0.
std::int32_t quest_stage(const Game& game, FormId quest);

}  // namespace ziz::game
