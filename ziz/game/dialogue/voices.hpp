#pragma once
// Which voice speaks a character's lines.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The player's voice: the default voice of the character's race for the
// character's sex, from the race record's "VTCK" (male, then female).
std::optional<FormId> player_voice_type(const Game& game);

}  // namespace ziz::game
