#pragma once
// The SUP spreadsheet commands: cells, rows, columns, sheet names and counts
// of ".xls" workbooks below the game folder, each command reading the whole
// file and writing it back whole when it changed something.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/script/vm/host.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// None for a name that is not a sheet command.
std::optional<script::CommandResult> sup_sheet_command(Game& game, std::string_view name,
                                                       std::span<const script::ScriptValue> args);

}  // namespace ziz::game
