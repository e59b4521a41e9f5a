#pragma once
// The said records every performed line writes, and how long a line takes.

#include <cstddef>
#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Books the info as said by the speaker: a say-once info (or any, when
// forced) joins the said pairs, a say-once-a-day info notes the game hour.
// An override that marked the info as not said is dropped.
void record_said_info(Game& game, FormId speaker, FormId info, bool force);

// 1.1 seconds plus a sixteenth for each character of the response's text.
double response_duration(const Game& game, FormId speaker, FormId info, std::size_t index);
// The responses' durations summed; a line without responses takes one.
double line_duration(const Game& game, FormId speaker, FormId info);

}  // namespace ziz::game
