#pragma once
// ".xls" workbooks (BIFF8 in a compound file) as the spreadsheet commands
// keep them: a list of sheets whose cells are numbers and texts.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ziz::game {

struct CellValue;

// A cell's text, UTF-8, held once for every copy of the cell: a workbook
// read from a file keeps each shared-string entry once, however many cells
// name it, and copying a workbook copies no text.
class CellString {
 public:
  CellString() = default;
  CellString(std::string text);                                           // NOLINT
  CellString(const char* text) : CellString(std::string(text)) {}         // NOLINT
  CellString(std::string_view text) : CellString(std::string(text)) {}    // NOLINT

  const std::string& str() const;
  operator const std::string&() const { return str(); }  // NOLINT
  std::size_t size() const { return str().size(); }
  // The same for every copy of one text; null for the empty text.
  const void* storage() const { return text_.get(); }

  bool operator==(const CellString& other) const { return text_ == other.text_ || str() == other.str(); }

 private:
  std::shared_ptr<const std::string> text_;
};

// Text whose characters all lie at or below U+00FF: stored with 8-bit
// characters.
struct CellText {
  CellString text;
  bool operator==(const CellText&) const = default;
};

// Text stored, or to be stored, with 16-bit characters.
struct CellWideText {
  CellString text;
  bool operator==(const CellWideText&) const = default;
};

// The cached result of a formula cell read from a file; the expression is
// not kept. Copies copy the whole chain.
struct CellFormula {
  std::unique_ptr<CellValue> result;

  explicit CellFormula(CellValue value);
  CellFormula(const CellFormula& other);
  CellFormula& operator=(const CellFormula& other);
  CellFormula(CellFormula&&) noexcept = default;
  CellFormula& operator=(CellFormula&&) noexcept = default;
  ~CellFormula();
  bool operator==(const CellFormula& other) const;
};

// The variant's index is the cell kind that scripts see (plus one).
struct CellValue {
  std::variant<std::int32_t, double, CellText, CellWideText, CellFormula> value;
  bool operator==(const CellValue&) const = default;
};

// A text cell made from a script string: `CellText` when every character
// lies at or below U+00FF, else `CellWideText`.
CellValue text_cell(std::string text);

using CellPosition = std::pair<std::uint32_t, std::uint32_t>;  // row, column

struct Sheet {
  std::string name;
  std::map<CellPosition, CellValue> cells;
  bool operator==(const Sheet&) const = default;
};

// 0 without cells, else 1 + the largest row (column) index, saturating.
std::uint32_t sheet_rows(const Sheet& sheet);
std::uint32_t sheet_columns(const Sheet& sheet);

// Scripts give sheet indexes; past this one no sheets are appended.
inline constexpr std::uint32_t MAX_SHEET_INDEX = 65535;

// The sheet at `index`, appending sheets without cells until it exists, each
// named "Sheet<n>" with n its index + 1, or the next n that no sheet's name
// takes (spreadsheet programs refuse two sheets of one name). Null past
// MAX_SHEET_INDEX, the list unchanged.
Sheet* ensure_sheet(std::vector<Sheet>& sheets, std::uint32_t index);

// The first 31 characters of a text (not bytes): what a sheet name keeps.
std::string cut_sheet_name(std::string_view text);

// Whether spreadsheet programs take `name` as a sheet name: not empty, none
// of []:*?/\ in it, no apostrophe at either end.
bool is_valid_sheet_name(std::string_view name);
// Whether two sheet names are the same name to spreadsheet programs, which
// compare them without regard to case.
bool same_sheet_name(std::string_view a, std::string_view b);

// The BIFF8 workbook stream of the sheets (one "Sheet1" for none). Cell
// positions past row 65535 or column 255 are written at those limits; when
// two cells of a sheet meet there, nothing is written. Names are written as
// spreadsheet programs take them: cut to 31 characters, each forbidden
// character as '_', an empty name as "Sheet<n>", and a name that an earlier
// sheet has already taken with " (2)", " (3)" ... after it.
std::optional<std::vector<std::uint8_t>> write_xls(const std::vector<Sheet>& sheets);

// The complete ".xls" file; nothing when `write_xls` gives nothing or the
// stream is too long for the compound file.
std::optional<std::vector<std::uint8_t>> write_ole2_compound_file(const std::vector<Sheet>& sheets);

// What the texts one workbook read makes may add up to: each shared-string
// entry once, however many cells name it (they all hold its one copy), and
// each text a cell record holds itself. Past it the read fails. Every file
// `write_ole2_compound_file` makes stays within it. Callers that copy texts
// out of many cells bound their copies themselves.
inline constexpr std::uint64_t XLS_CELL_TEXT_LIMIT = std::uint64_t{512} << 20;

// The worksheets of an ".xls" file, in sheet order; nothing when the file
// holds no readable workbook. Work and memory stay within a multiple of the
// file's length (overlapping sheets walked past that make the read fail),
// and the texts it makes within XLS_CELL_TEXT_LIMIT. The 8-bit texts of older
// workbooks are decoded with the code page of their CODEPAGE record: the
// single-byte Windows code pages (874, 1250 to 1258; 1252 also when the
// record is missing or names 367 or 32769); any other code page reads its
// bytes as Latin-1.
std::optional<std::vector<Sheet>> read_xls(std::span<const std::uint8_t> file);

}  // namespace ziz::game
