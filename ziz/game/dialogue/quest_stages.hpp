#pragma once
// Setting a quest stage and carrying out what the game data attaches to it.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Result scripts that set stages nest; past this depth a stage is still
// set, but its result scripts no longer run.
inline constexpr std::uint32_t MAX_STAGE_DEPTH = 64;

// Marks the stage done, starts the quest when needed, chooses the stage's
// log entries whose conditions hold, raises the extender's quest-stage
// event, runs the entries' result scripts and applies their complete, fail
// and next-quest flags. False when the stage is refused.
bool quest_stage_result(Game& game, FormId quest, std::int32_t stage);

}  // namespace ziz::game
