#pragma once
// The game's overrides of actor bases' ACBS flags words.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The override held for the base, else the one held for the form it was
// cloned from; none when neither is overridden. Bit 0 is the female flag.
std::optional<std::uint32_t> actor_base_flags_override(const Game& game, FormId base);

}  // namespace ziz::game
