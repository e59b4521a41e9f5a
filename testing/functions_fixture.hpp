#pragma once
// The sample game with a script library that knows the built-in functions:
// every registry record under its own opcode, and the console toggles under
// opcodes of their own, as the game's command table lists them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/game_fixture.hpp"
#include "ziz/game/runs/script_call.hpp"

namespace ziz::testing {

// Toggle row n of the console's table sits at this opcode plus n.
inline constexpr std::uint16_t TOGGLE_OPCODE_FIRST = 0xF100;

// Adds the function table entries to `data`'s script library.
void add_function_table(snap::GameData& data);

// The sample game data with the function table.
std::unique_ptr<CookedGame> functions_cooked_game();

}  // namespace ziz::testing

namespace ziz::testing {

// One call of a built-in function by its name, as a script makes it.
struct CallOutcome {
  game::CallValue value;
  std::optional<std::string> error;  // the FunctionFailed text the call left
};
CallOutcome call_function(game::Game& game, std::string_view name, std::vector<game::CallArg> args = {},
                          std::optional<game::FormId> receiver = std::nullopt, std::string unit = "TestScript");

// Argument shorthands.
game::CallArg num_arg(double x);
game::CallArg ref_arg(game::FormId id);
game::CallArg code_arg(std::uint16_t code);
game::CallArg text_arg(std::string text);

}  // namespace ziz::testing
