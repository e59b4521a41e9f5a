#pragma once
// Dialogue infos said by a speaker, and how often each info was said.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Records that `speaker` said `info`; a pair recorded for the first time
// raises the info's count.
void count_reaction(Game& game, FormId speaker, FormId info);

}  // namespace ziz::game
