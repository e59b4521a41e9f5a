#pragma once
// The 32-bit record flags of a form or reference as the extender's flag
// commands and the broadcast state see them: the flags SetFlagsLow and
// SetFlagsHigh wrote, else the plugins' flags with what the game adds.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// `id` as the script gave it, not resolved to a base.
std::uint32_t form_flags(const Game& game, FormId id);

}  // namespace ziz::game
