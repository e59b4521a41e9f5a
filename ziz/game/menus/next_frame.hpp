#pragma once
// A function call queued for the next frame on the game's main-loop
// callbacks, where CallAfterFrames puts its calls too.

#include <optional>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Array arguments are retained until the call is consumed.
void queue_call_next_frame(Game& game, script::ScriptValue function, std::optional<FormId> receiver,
                           std::vector<script::ScriptValue> args);

}  // namespace ziz::game
