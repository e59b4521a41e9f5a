#pragma once
// The SUP spreadsheet commands: cells, rows, columns, sheet names and counts
// of ".xls" workbooks below the game folder, each command reading the whole
// file and writing it back whole when it changed something.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult excel_read_float(Game& game, const DispatchCall& call);
script::CommandResult excel_read_string(Game& game, const DispatchCall& call);
script::CommandResult excel_get_cell_value_type(Game& game, const DispatchCall& call);
script::CommandResult excel_write_float(Game& game, const DispatchCall& call);
script::CommandResult excel_write_string(Game& game, const DispatchCall& call);
script::CommandResult excel_erase_cell(Game& game, const DispatchCall& call);
script::CommandResult excel_erase_sheet(Game& game, const DispatchCall& call);
script::CommandResult excel_get_worksheet_count(Game& game, const DispatchCall& call);
script::CommandResult excel_get_row_count(Game& game, const DispatchCall& call);
script::CommandResult excel_get_col_count(Game& game, const DispatchCall& call);
script::CommandResult excel_set_sheet_name(Game& game, const DispatchCall& call);
script::CommandResult excel_array_to_file(Game& game, const DispatchCall& call);
script::CommandResult excel_array_from_file(Game& game, const DispatchCall& call);

}  // namespace ziz::game
