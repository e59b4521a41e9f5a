#pragma once
// ".xls" workbooks (BIFF8 in a compound file) as the spreadsheet commands
// keep them: a list of sheets whose cells are numbers and texts.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ziz::game {

struct CellValue;

// Text whose characters all lie at or below U+00FF: stored with 8-bit
// characters. UTF-8 in memory.
struct CellText {
  std::string text;
  bool operator==(const CellText&) const = default;
};

// Text stored, or to be stored, with 16-bit characters. UTF-8 in memory.
struct CellWideText {
  std::string text;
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

// The sheet at `index`, appending sheets named "Sheet<index + 1>" without
// cells until it exists. Null past MAX_SHEET_INDEX, the list unchanged.
Sheet* ensure_sheet(std::vector<Sheet>& sheets, std::uint32_t index);

// The BIFF8 workbook stream of the sheets (one "Sheet1" for none). Cell
// positions past row 65535 or column 255 are written at those limits; when
// two cells of a sheet meet there, nothing is written.
std::optional<std::vector<std::uint8_t>> write_xls(const std::vector<Sheet>& sheets);

// The complete ".xls" file; nothing when `write_xls` gives nothing or the
// stream is too long for the compound file.
std::optional<std::vector<std::uint8_t>> write_ole2_compound_file(const std::vector<Sheet>& sheets);

// The worksheets of an ".xls" file, in sheet order; nothing when the file
// holds no readable workbook. Work and memory stay within a multiple of the
// file's length: overlapping sheets and shared texts repeated past that
// make the read fail.
std::optional<std::vector<Sheet>> read_xls(std::span<const std::uint8_t> file);

}  // namespace ziz::game
