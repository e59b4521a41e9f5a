#pragma once
// The sample game with a script library that knows the built-in functions:
// every registry record under its own opcode, and the console toggles under
// opcodes of their own, as the game's command table lists them.

#include <cstdint>
#include <memory>

#include "testing/game_fixture.hpp"

namespace ziz::testing {

// Toggle row n of the console's table sits at this opcode plus n.
inline constexpr std::uint16_t TOGGLE_OPCODE_FIRST = 0xF100;

// Adds the function table entries to `data`'s script library.
void add_function_table(snap::GameData& data);

// The sample game data with the function table.
std::unique_ptr<CookedGame> functions_cooked_game();

}  // namespace ziz::testing
