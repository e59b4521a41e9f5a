/*
 * Runs script commands on ".xls" workbooks by loading the whole file into memory, reading or
 * changing its sheets, and writing the whole file back after a change. Arguments are numbered
 * alike in nearly all commands: 0 is the path, 1 the sheet, 2 and 3 the row and column, counted
 * from 0. No workbook is kept between calls, so each command sees what the last save left on disk.
 * Loading and saving both draw on the script's work budget, and a command that runs out of it
 * fails before it writes. Failures answer -1, except when a line of cells is read into an array,
 * where they answer 0.
 */
#include "ziz/game/extender/sup_files/sup_sheets.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/form_names.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/sup_files/sup_paths.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/formats/xls.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data_lookups.hpp"

namespace ziz::game {

namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;
using Workbook = std::vector<Sheet>;

// The grid size of an .xls sheet. Positions count from 0, so row 65535 and column 255 are the last
// ones accepted.
constexpr std::uint64_t ROW_LIMIT = 65536;
constexpr std::uint64_t COLUMN_LIMIT = 256;
// Accepted as a form by cell_text_value without a lookup in the game data.
constexpr FormId PLAYER = 0x14;

std::optional<std::string> sheet_file_path(Args args) {
  const std::optional<std::string> text = sup_arg_text(args, 0);
  if (!text) return std::nullopt;
  std::optional<std::string> path = sanitize_script_path(*text);
  // Added after the path check, so an empty name is still refused instead of becoming ".xls".
  // "Data\list" becomes "Data\list.xls", "LIST.XLS" stays, and "list.xlsx" becomes
  // "list.xlsx.xls".
  if (path && !ends_with_ignoring_case(*path, ".xls")) *path += ".xls";
  return path;
}

// A workbook is read and written whole: its bytes are the command's work,
// paid from the running script's steps.
std::optional<Workbook> open_workbook(Game& game, const std::string& path) {
  const std::optional<FileBytes> bytes = read_game_root_bytes(game.mod_files, path);
  // The charge comes before read_xls, so a file the script cannot pay for is never parsed.
  if (!bytes || !charge_work(game, bytes->size())) return std::nullopt;
  return read_xls(*bytes);
}

// A file that cannot be read starts an empty workbook; one that is read but
// does not parse is never replaced.
std::optional<Workbook> open_or_new_workbook(Game& game, const std::string& path) {
  const std::optional<FileBytes> bytes = read_game_root_bytes(game.mod_files, path);
  if (!bytes) return Workbook{};
  if (!charge_work(game, bytes->size())) return std::nullopt;
  return read_xls(*bytes);
}

// Builds the complete file in memory, then charges for it, then writes. The order matters: if the
// book cannot be encoded or the budget is short, the file on disk is left as it was.
bool save_workbook(Game& game, const std::string& path, const Workbook& book) {
  std::optional<std::vector<std::uint8_t>> bytes = write_ole2_compound_file(book);
  return bytes && charge_work(game, bytes->size()) && write_game_root_bytes(game.mod_files, path, std::move(*bytes));
}

// Reads the row from argument `at` and the column from the one after it. The limits are checked on
// the 64-bit values, so the casts to 32 bits lose nothing.
std::optional<CellPosition> cell_position(Args args, std::size_t at = 2) {
  const std::optional<std::uint64_t> row = sup_arg_index(args, at);
  const std::optional<std::uint64_t> column = sup_arg_index(args, at + 1);
  if (!row || !column || *row >= ROW_LIMIT || *column >= COLUMN_LIMIT) return std::nullopt;
  return CellPosition{static_cast<std::uint32_t>(*row), static_cast<std::uint32_t>(*column)};
}

// The sheet argument as an index of an existing sheet.
std::optional<std::size_t> existing_sheet(Args args, const Workbook& book) {
  const std::optional<std::uint64_t> sheet = sup_arg_index(args, 1);
  if (!sheet || *sheet >= book.size()) return std::nullopt;
  return static_cast<std::size_t>(*sheet);
}

// The sheet argument of a writing command: sheets are appended up to it, so
// it stays within the sheets a workbook can name.
std::optional<std::uint32_t> sheet_to_write(Args args) {
  const std::optional<std::uint64_t> sheet = sup_arg_index(args, 1);
  if (!sheet || *sheet > MAX_SHEET_INDEX) return std::nullopt;
  return static_cast<std::uint32_t>(*sheet);
}

// Follows formula results until something other than a formula is reached. Every formula must
// therefore hold a result, and the returned reference is valid only as long as the cell passed in.
const CellValue& unwrapped(const CellValue& cell) {
  const CellValue* at = &cell;
  while (const auto* f = std::get_if<CellFormula>(&at->value)) at = f->result.get();
  return *at;
}

// The text at the innermost level, however deeply formulas are nested. A cell holding a number
// gives an empty string, not the number's digits.
std::string cell_text(const CellValue& cell) {
  const CellValue& inner = unwrapped(cell);
  if (const auto* t = std::get_if<CellText>(&inner.value)) return t->text;
  if (const auto* t = std::get_if<CellWideText>(&inner.value)) return t->text;
  return {};
}

// The counterpart of cell_text: a text gives 0 even when it spells a number.
double cell_number(const CellValue& cell) {
  const CellValue& inner = unwrapped(cell);
  // Integers read from files and booleans alike.
  if (const auto* i = std::get_if<std::int32_t>(&inner.value)) return *i;
  if (const auto* x = std::get_if<double>(&inner.value)) return *x;
  return 0;
}

// "*Plugin.esm:1A2B" names a form of a loaded plugin; every other text
// stays a text.
ScriptValue cell_text_value(const Game& game, const std::string& text) {
  if (text.starts_with('*')) {
    const std::size_t colon = text.find(':', 1);
    if (colon != std::string::npos) {
      const std::string_view plugin = trim_white_space(std::string_view(text).substr(1, colon - 1));
      const std::string_view form = trim_white_space(std::string_view(text).substr(colon + 1));
      const std::vector<std::string>& order = game.data.plugin_names;
      const auto at = std::ranges::find_if(order, [&](const std::string& p) { return iequals(p, plugin); });
      const std::optional<std::uint32_t> low = parse_hex_u32(form);
      // The position in the load order becomes the top byte of the form id, so only the first 256
      // plugins can be named. Testing for end() first keeps the subtraction meaningful.
      if (at != order.end() && low && at - order.begin() < 256) {
        // The top byte of the written number is dropped in favour of the plugin's position. With
        // the plugin at position 2, both "1A2B" and "FF001A2B" give 0x02001A2B.
        const FormId id = (static_cast<FormId>(at - order.begin()) << 24) | (*low & 0xFFFFFFu);
        if (id == PLAYER || snap::is_known_form(game.data, id)) return ScriptValue::ref(id);
      }
    }
  }
  // Also reached when the plugin is not loaded, the number does not parse or the form is unknown,
  // so the script still receives the original text.
  return ScriptValue::str(text);
}

// The text a cell gives as a script value: its own, or its formula's
// result's; deeper boxes hold their innermost value, a text there counting
// as 0.
const std::string* value_text(const CellValue& cell) {
  // Opens one formula level only, unlike unwrapped. The pointer returned below points into the
  // cell, so the workbook must outlive it.
  const CellValue& inner = std::holds_alternative<CellFormula>(cell.value)
                               ? *std::get<CellFormula>(cell.value).result
                               : cell;
  if (const auto* t = std::get_if<CellText>(&inner.value)) return &t->text.str();
  if (const auto* t = std::get_if<CellWideText>(&inner.value)) return &t->text.str();
  return nullptr;
}

// A cell without a text of its own falls through to cell_number, which is how a text inside nested
// formulas ends up as 0.
ScriptValue cell_to_value(const Game& game, const CellValue& cell) {
  if (const std::string* text = value_text(cell)) return cell_text_value(game, *text);
  return ScriptValue::num(cell_number(cell));
}

// Numbers and strings are stored directly. A reference is stored as the name of the form it
// resolves to, or of its own id if it does not resolve, and as an empty text if there is no name.
// Other kinds, such as arrays, give no cell.
std::optional<CellValue> value_to_cell(const Game& game, const ScriptValue& v) {
  if (const auto* n = v.as_num()) return CellValue{n->value};
  if (const auto* s = v.as_str()) return text_cell(s->text);
  if (const auto* r = v.as_ref()) {
    const FormId base = resolve_form_id(game, r->id).value_or(r->id);
    return text_cell(form_name(game, base).value_or(std::string()));
  }
  return std::nullopt;
}

enum class CellRead { Number, Text, Type };

// Separates two kinds of absence. A bad path or unreadable workbook answers the number -1, even
// when a text was asked for, while a missing sheet, bad position or empty cell answers 0 or an
// empty string.
CommandResult read_cell(Game& game, CellRead what, Args args) {
  const std::optional<std::string> path = sheet_file_path(args);
  if (!path) return number(-1);
  const std::optional<Workbook> book = open_workbook(game, *path);
  if (!book) return number(-1);
  const CellValue* cell = nullptr;
  if (const std::optional<std::size_t> sheet = existing_sheet(args, *book))
    if (const std::optional<CellPosition> at = cell_position(args)) {
      const auto it = (*book)[*sheet].cells.find(*at);
      if (it != (*book)[*sheet].cells.end()) cell = &it->second;
    }
  if (what == CellRead::Number) return number(cell == nullptr ? 0 : cell_number(*cell));
  if (what == CellRead::Text)
    return CommandResult{ScriptValue::str(cell == nullptr ? std::string() : cell_text(*cell))};
  // The answer is the place of the held type among CellValue's alternatives, counted from 1, with
  // 0 for no cell. Reordering those alternatives would change what scripts see. Formulas are not
  // opened here, so they report their own type.
  return number(cell == nullptr ? 0 : static_cast<double>(cell->value.index() + 1));
}

CommandResult write_cell(Game& game, bool text, Args args) {
  const std::optional<std::string> path = sheet_file_path(args);
  const std::optional<std::uint32_t> sheet = sheet_to_write(args);
  const std::optional<CellPosition> at = cell_position(args);
  // All addressing arguments are checked before the file is touched, so a bad call neither spends
  // budget nor creates a workbook.
  if (!path || !sheet || !at) return number(-1);
  std::optional<Workbook> book = open_or_new_workbook(game, *path);
  if (!book) return number(-1);
  // A missing or unsuitable value does not fail the call: it is written as an empty text or as 0.
  // A number given to the text form is stored as its decimal text.
  CellValue cell = text ? text_cell(sup_arg_text(args, 4).value_or(std::string()))
                        : CellValue{sup_arg_number(args, 4).value_or(0)};
  Sheet* target = ensure_sheet(*book, *sheet);
  if (target == nullptr) return number(-1);
  target->cells.insert_or_assign(*at, std::move(cell));
  return number(save_workbook(game, *path, *book) ? 1 : -1);
}

CommandResult erase(Game& game, bool whole_sheet, Args args) {
  const std::optional<std::string> path = sheet_file_path(args);
  if (!path) return number(-1);
  std::optional<Workbook> book = open_workbook(game, *path);
  if (!book) return number(-1);
  const std::optional<std::size_t> sheet = existing_sheet(args, *book);
  if (!sheet) return number(-1);
  // Clearing keeps the sheet and its name in the book, so the indexes of later sheets do not
  // shift. For a single cell, a bad or empty position erases nothing, yet the book is still saved
  // and the answer is 1.
  if (whole_sheet) (*book)[*sheet].cells.clear();
  else if (const std::optional<CellPosition> at = cell_position(args)) (*book)[*sheet].cells.erase(*at);
  return number(save_workbook(game, *path, *book) ? 1 : -1);
}

enum class Count { Sheets, Rows, Columns };

CommandResult count(Game& game, Count what, Args args) {
  const std::optional<std::string> path = sheet_file_path(args);
  if (!path) return number(-1);
  const std::optional<Workbook> book = open_workbook(game, *path);
  if (!book) return number(-1);
  // Answered before the sheet argument is looked at, so counting sheets needs only the path.
  if (what == Count::Sheets) return number(static_cast<double>(book->size()));
  const std::optional<std::size_t> sheet = existing_sheet(args, *book);
  if (!sheet) return number(-1);
  const Sheet& s = (*book)[*sheet];
  return number(static_cast<double>(what == Count::Rows ? sheet_rows(s) : sheet_columns(s)));
}

CommandResult sheet_name(Game& game, Args args) {
  const std::optional<std::string> path = sheet_file_path(args);
  if (!path) return number(-1);
  std::optional<Workbook> book = open_workbook(game, *path);
  if (!book) return number(-1);
  const std::optional<std::size_t> sheet = existing_sheet(args, *book);
  if (!sheet) return number(-1);
  const std::optional<std::string> text = sup_arg_text(args, 2);
  // Without a text in argument 2 the command is a plain query and writes nothing.
  if (!text) return CommandResult{ScriptValue::str((*book)[*sheet].name)};
  // Spreadsheet programs refuse a file whose sheet names are not their own
  // kind of name or not unique.
  std::string name = cut_sheet_name(*text);
  // Validity and uniqueness are judged on the shortened name, because two different long names can
  // become equal once cut.
  if (!is_valid_sheet_name(name)) return number(-1);
  // The sheet's own entry is skipped, so giving it a name that matches its present one is allowed.
  for (std::size_t i = 0; i < book->size(); ++i)
    if (i != *sheet && same_sheet_name((*book)[i].name, name)) return number(-1);
  (*book)[*sheet].name = std::move(name);
  return number(save_workbook(game, *path, *book) ? 1 : -1);
}

CommandResult array_to_file(Game& game, Args args) {
  const std::optional<std::string> path = sheet_file_path(args);
  const std::optional<std::uint32_t> sheet = sheet_to_write(args);
  const std::optional<CellPosition> start = cell_position(args);
  if (!path || !sheet || !start || args.size() < 5 || !args[4].is_array()) return number(-1);
  // An empty entry marks a value that cannot be stored and keeps its place in the line. Writing 1,
  // an array and 3 downward from row 0 fills rows 0 and 2 and leaves row 1 as it was.
  std::vector<std::optional<CellValue>> cells;
  // An id with no array behind it counts as an empty array: the sheet is still ensured and the
  // book saved.
  if (const script::ArrayEntry* a = script::array_get(game.arrays, args[4].as_array()->id)) {
    if (!charge_work(game, a->entries.size())) return number(-1);
    cells.reserve(a->entries.size());
    // Values are taken in the array's stored order. Its keys play no part in where a value lands.
    for (const script::ArrayElement& e : a->entries) cells.push_back(value_to_cell(game, e.second));
  }
  const bool along_row = sup_arg_number(args, 5).value_or(0) != 0;
  std::optional<Workbook> book = open_or_new_workbook(game, *path);
  if (!book) return number(-1);
  Sheet* target = ensure_sheet(*book, *sheet);
  if (target == nullptr) return number(-1);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    // k moves along one axis only. From row 2, column 3, three values go to columns 3, 4 and 5 of
    // row 2 when along_row is set, otherwise to rows 2, 3 and 4 of column 3. Values past the edge
    // are dropped without making the call fail: starting at column 254, only two fit.
    const std::uint64_t row = start->first + (along_row ? 0 : k);
    const std::uint64_t column = start->second + (along_row ? k : 0);
    if (row >= ROW_LIMIT || column >= COLUMN_LIMIT) break;  // every later one lies further out
    if (cells[k])
      target->cells.insert_or_assign(CellPosition{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)},
                                     std::move(*cells[k]));
  }
  return number(save_workbook(game, *path, *book) ? 1 : -1);
}

CommandResult array_from_file(Game& game, Args args) {
  const std::optional<std::string> path = sheet_file_path(args);
  const std::optional<std::uint64_t> sheet = sup_arg_index(args, 1);
  // Here argument 2 is a whole row or column, chosen by argument 3, and not the start of a cell
  // position.
  const std::optional<std::uint64_t> index = sup_arg_index(args, 2);
  if (!path || !sheet || !index) return number(0);
  const std::optional<Workbook> book = open_workbook(game, *path);
  if (!book) return number(0);
  const bool by_row = sup_arg_number(args, 3).value_or(0) != 0;
  // Borrows cells from book, which stays unchanged until the values are built. Only cells that
  // exist are gathered, so gaps close up: cells in columns 0 and 5 of a row give two neighbouring
  // values. A sheet or line that does not exist gives an empty array.
  std::vector<const CellValue*> line;
  if (*sheet < book->size() && *index <= 0xFFFFFFFFu)
    for (const auto& [at, cell] : (*book)[static_cast<std::size_t>(*sheet)].cells)
      if ((by_row ? at.first : at.second) == *index) line.push_back(&cell);
  // The cells of a read workbook share their texts, the array's values do
  // not: a line whose texts would pass what an array may hold is refused
  // before any is copied.
  std::size_t text_bytes = 0;
  // Adds up every text, including one that cell_to_value will turn into a form reference and that
  // takes no text space in the array.
  for (const CellValue* cell : line)
    if (const std::string* text = value_text(*cell))
      if ((text_bytes += text->size()) > script::ARRAY_TEXT_BYTES_CAP) return number(0);
  std::vector<ScriptValue> values;
  values.reserve(line.size());
  for (const CellValue* cell : line) values.push_back(cell_to_value(game, *cell));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

}  // namespace

// The exported commands hold no logic of their own: each fixes the mode of a shared helper and
// passes on the call's arguments.
CommandResult excel_read_float(Game& game, const DispatchCall& call) {
  return read_cell(game, CellRead::Number, call.args);
}
CommandResult excel_read_string(Game& game, const DispatchCall& call) {
  return read_cell(game, CellRead::Text, call.args);
}
CommandResult excel_get_cell_value_type(Game& game, const DispatchCall& call) {
  return read_cell(game, CellRead::Type, call.args);
}
// The flag chooses how argument 4 is read: false stores a number, true a text.
CommandResult excel_write_float(Game& game, const DispatchCall& call) { return write_cell(game, false, call.args); }
CommandResult excel_write_string(Game& game, const DispatchCall& call) { return write_cell(game, true, call.args); }
CommandResult excel_erase_cell(Game& game, const DispatchCall& call) { return erase(game, false, call.args); }
CommandResult excel_erase_sheet(Game& game, const DispatchCall& call) { return erase(game, true, call.args); }
CommandResult excel_get_worksheet_count(Game& game, const DispatchCall& call) {
  return count(game, Count::Sheets, call.args);
}
CommandResult excel_get_row_count(Game& game, const DispatchCall& call) { return count(game, Count::Rows, call.args); }
CommandResult excel_get_col_count(Game& game, const DispatchCall& call) {
  return count(game, Count::Columns, call.args);
}
// Serves as both getter and setter, depending on whether argument 2 is a text or number.
CommandResult excel_set_sheet_name(Game& game, const DispatchCall& call) { return sheet_name(game, call.args); }
CommandResult excel_array_to_file(Game& game, const DispatchCall& call) { return array_to_file(game, call.args); }
CommandResult excel_array_from_file(Game& game, const DispatchCall& call) { return array_from_file(game, call.args); }

}  // namespace ziz::game
