#pragma once
// The console's own commands, beside the built-in functions it can also
// run by name.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// What a console command runs on: the reference selected in the console (or
// named before the command with a dot) and the game's active quest.
struct ConsoleCall {
  std::optional<FormId> selected;
  std::optional<FormId> active_quest;
};

using ConsoleLines = std::vector<std::string>;
using ConsoleWords = std::span<const std::string>;
using ConsoleHandler = Result<ConsoleLines> (*)(Game& game, const ConsoleCall& call, ConsoleWords words);

struct ConsoleCommand {
  std::string_view name;
  ConsoleHandler handler;
};

extern const std::array<ConsoleCommand, 36> CONSOLE_COMMANDS;

// The command of that name, compared without ASCII case.
std::optional<ConsoleHandler> console_command_by_name(std::string_view name);

// "set <variable> to <value>": a global, or a script variable of a quest or
// reference.
Result<ConsoleLines> console_set_variable(Game& game, const ConsoleCall& call, ConsoleWords words);

// Whether a text holds one of "+-*/%()<>=&|" outside double quotes.
bool has_operator_char(std::string_view text);

// Whether a console line must go to the script-statement evaluator rather
// than run as a command: an operator in its command or in an argument that
// is neither a number, a quoted text, a text parameter nor a form.
bool needs_console_eval(const Game& game, std::string_view line, std::string_view command,
                        std::span<const std::string> args);

}  // namespace ziz::game
