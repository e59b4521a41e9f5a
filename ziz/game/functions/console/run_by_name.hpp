#pragma once
// Running a built-in function or console command by its name and argument
// texts, as the console and the extender's forwarding commands do.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/runs/script_call.hpp"

namespace ziz::game {

struct Game;

// What a run by name gave.
struct CommandOutcome {
  std::string name;  // as the function table spells it, else as given
  CallValue result;
  std::optional<std::string_view> reason;  // why a function is only recorded
  std::uint16_t opcode = 0;
};

// Finds the opcode by name, turns the texts into arguments by the kinds the
// script library declares, and calls the function with the receiver as the
// call's own reference; `label` names the caller in reports.
Result<CommandOutcome> run_vanilla_command_by_name(Game& game, std::optional<FormId> receiver, std::string_view name,
                                                   const std::vector<std::string>& args, std::string_view label);

// The text in double quotes with its quotes, backslashes and control
// characters escaped, as a debug print shows a text.
std::string quoted_text(std::string_view text);

// One to eight hexadecimal digits, after one optional "0x".
std::optional<FormId> parse_hex_id(std::string_view text);

// A code of the named enumeration: a decimal number, an actor value's name,
// or a member's label compared by its letters and digits.
Result<std::uint16_t> parse_enum_arg(const Game& game, std::string_view enumeration, std::string_view text);

// Only the ASCII letters and digits, lower-cased: how labels compare.
std::string normalize_enum_name(std::string_view text);

}  // namespace ziz::game
