/*
 * Converts between lists of sheets and the BIFF records of a workbook stream. Writing checks the
 * cell positions, gathers the texts of all cells in one shared table, then puts out a global part
 * and one substream per sheet; as the global part comes first, the sheet offsets in it are filled
 * in once each sheet's place is known. Reading walks the records of the global part for the code
 * page, sheet list and shared strings, then follows each listed offset and turns its records into
 * cells. A budget for bytes walked and text made is drawn on throughout the read, and running out
 * of it fails the whole read.
 */
#include "ziz/game/formats/xls.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>

#include "ziz/base/hash.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/formats/compound_file.hpp"

namespace ziz::game {

CellString::CellString(std::string text) {
  // An empty text leaves the pointer null, which str() turns back into an empty string.
  if (!text.empty()) text_ = std::make_shared<const std::string>(std::move(text));
}

const std::string& CellString::str() const {
  // Static, because str() returns a reference that has to outlive the call.
  static const std::string empty;
  return text_ ? *text_ : empty;
}

// The result sits behind a pointer because a CellValue may itself hold a CellFormula. Copies are
// deep, and both copying and comparing dereference the result without a test, so it must not be
// null.
CellFormula::CellFormula(CellValue value) : result(std::make_unique<CellValue>(std::move(value))) {}
CellFormula::CellFormula(const CellFormula& other) : result(std::make_unique<CellValue>(*other.result)) {}
CellFormula& CellFormula::operator=(const CellFormula& other) {
  // The copy is complete before the old result is released, so assigning from a formula nested
  // inside this one's own result works too.
  if (this != &other) result = std::make_unique<CellValue>(*other.result);
  return *this;
}
CellFormula::~CellFormula() = default;
bool CellFormula::operator==(const CellFormula& other) const { return *result == *other.result; }

namespace {

constexpr std::uint16_t BOF = 0x0809, EOF_RECORD = 0x000A, CODEPAGE = 0x0042, WINDOW1 = 0x003D, FONT = 0x0031,
                        XF = 0x00E0, BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C, DIMENSIONS = 0x0200,
                        WINDOW2 = 0x023E, RK = 0x027E, NUMBER = 0x0203, LABELSST = 0x00FD, LABEL = 0x0204,
                        RSTRING = 0x00D6, MULRK = 0x00BD, BOOLERR = 0x0205, FORMULA = 0x0006, STRING = 0x0207;
// Index of the cell format among the XF records: write_xls puts out sixteen style formats (0 to
// 15) first, then this one. Changing their number means changing this.
constexpr std::uint16_t CELL_FORMAT = 16;
// Largest record body that sst_bodies fills before it starts a CONTINUE body.
constexpr std::size_t MAX_BODY = 8224;
constexpr std::size_t MAX_SST_UNITS = 65535;

// Invalid UTF-8 counts as not Latin-1. That matters because to_units turns the broken bytes into
// U+FFFD, which needs 16 bits.
bool is_latin1(std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = next_utf8(utf8, pos);
    if (!cp || *cp > 0xFF) return false;
  }
  return true;
}

// UTF-16 units of a UTF-8 text, at most `max_chars` characters; invalid
// bytes become U+FFFD.
std::u16string to_units(std::string_view utf8, std::size_t max_chars = SIZE_MAX) {
  std::u16string out;
  std::size_t pos = 0;
  // The limit counts code points, not units: 31 characters beyond U+FFFF give 62 units. The loop
  // relies on next_utf8 moving pos on for invalid bytes as well.
  for (std::size_t chars = 0; pos < utf8.size() && chars < max_chars; ++chars) {
    const char32_t cp = next_utf8(utf8, pos).value_or(U'\uFFFD');
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its lower ten bits
      // 0x200 give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The reverse of to_units. A surrogate without its partner has no UTF-8 form and becomes U+FFFD.
void append_units(std::string& out, std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(out, u >= 0xD800 && u < 0xE000 ? U'\uFFFD' : u);
    }
  }
}

// A growing buffer that writes numbers low byte first by shifting, so the result does not depend
// on the byte order of the machine.
struct RecordBytes {
  std::vector<std::uint8_t> b;
  void u8(std::uint8_t v) { b.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void f64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
  }
  void units(std::u16string_view u) {
    for (char16_t c : u) u16(c);
  }
};

// The length field has 16 bits, so a body must stay within 65535 bytes; sst_bodies splits its data
// for this reason.
void record(RecordBytes& out, std::uint16_t id, const RecordBytes& body) {
  out.u16(id);
  out.u16(static_cast<std::uint16_t>(body.b.size()));
  out.b.insert(out.b.end(), body.b.begin(), body.b.end());
}

RecordBytes bof(std::uint16_t substream) {
  RecordBytes b;
  // The leading 0x0600 is the version that read_xls tests to recognise BIFF8 and its string
  // layout.
  for (std::uint16_t v : {std::uint16_t{0x0600}, substream, std::uint16_t{3515}, std::uint16_t{1996}}) b.u16(v);
  b.u32(0);
  b.u32(6);
  return b;
}

RecordBytes xf(std::uint16_t type, std::uint8_t used) {
  RecordBytes b;
  b.u16(0);
  b.u16(0);
  b.u16(type);
  b.u8(0x20);
  b.u8(0);
  b.u8(0);
  b.u8(used);
  b.u32(0);
  b.u32(0);
  b.u16(0x20C0);
  return b;
}

// The text of a cell's record: a text, or a formula's text result. A
// formula of a formula has no record (its text none either), so that the
// table and the records agree.
const CellString* record_text(const CellValue& cell) {
  const CellValue* v = &cell;
  // Looks through one formula level. If the result is a formula again, neither test below matches
  // and the answer is null.
  if (const auto* f = std::get_if<CellFormula>(&v->value)) v = f->result.get();
  // The pointer leads into the cell itself and is good only while that cell lives unchanged.
  if (const auto* t = std::get_if<CellText>(&v->value)) return &t->text;
  if (const auto* t = std::get_if<CellWideText>(&v->value)) return &t->text;
  return nullptr;
}

// Texts are found by their storage first: the cells of a workbook that was
// read share one copy of each entry, and hashing it once per cell would
// cost its length each time.
struct SharedStrings {
  std::uint32_t total = 0;
  std::vector<const std::string*> entries;
  HashMap<std::string_view, std::uint32_t> index;
  std::unordered_map<const void*, std::uint32_t> by_storage;  // addresses, not file content

  void add(const CellString& text) {
    ++total;
    if (by_storage.contains(text.storage())) return;
    // The new index is the size of entries before the push, which keeps every text at the position
    // its index names.
    const auto [it, added] = index.try_emplace(text.str(), static_cast<std::uint32_t>(entries.size()));
    if (added) entries.push_back(&text.str());
    by_storage.emplace(text.storage(), it->second);
  }
  // Just for texts that went through add: the lookup result is dereferenced without a test.
  std::uint32_t find(const CellString& text) const { return by_storage.find(text.storage())->second; }
};

// The SST body and its CONTINUE bodies. A string's characters break at a
// body's end; the next body then repeats its option byte.
std::vector<RecordBytes> sst_bodies(const SharedStrings& strings) {
  std::vector<RecordBytes> bodies(1);
  bodies.back().u32(strings.total);
  bodies.back().u32(static_cast<std::uint32_t>(strings.entries.size()));
  for (const std::string* text : strings.entries) {
    std::u16string units = to_units(*text);
    // The count is 16-bit: cut, keeping a surrogate pair whole.
    if (units.size() > MAX_SST_UNITS) {
      std::size_t keep = MAX_SST_UNITS;
      if (units[keep - 1] >= 0xD800 && units[keep - 1] < 0xDC00) --keep;
      units.resize(keep);
    }
    // The width follows the characters, not the cell's type, since one entry can serve both
    // CellText and CellWideText cells.
    const bool wide = !is_latin1(*text);
    // The three header bytes of a string must not be split. At 8221 bytes they still fit and fill
    // the body to exactly 8224; from 8222 on they move to a new one.
    if (bodies.back().b.size() >= MAX_BODY - 2) bodies.emplace_back();
    bodies.back().u16(static_cast<std::uint16_t>(units.size()));
    bodies.back().u8(wide ? 1 : 0);
    const std::size_t per = wide ? 2 : 1;
    for (std::size_t i = 0; i < units.size();) {
      // Room in whole characters: with 3 bytes left a wide string gets one unit and the odd byte
      // stays unused.
      std::size_t room = (MAX_BODY - bodies.back().b.size()) / per;
      // A surrogate pair stays in one record: readers take the halves of a
      // split pair as two broken characters, or refuse the file.
      if (wide && room > 0 && room < units.size() - i && units[i + room - 1] >= 0xD800 &&
          units[i + room - 1] < 0xDC00)
        --room;
      // Also reached when the step above gave up the last place. The fresh body has space for 4111
      // wide units after its option byte, so the loop always gets on.
      if (room == 0) {
        bodies.emplace_back();
        bodies.back().u8(wide ? 1 : 0);
        continue;
      }
      const std::size_t take = std::min(room, units.size() - i);
      for (std::size_t j = i; j < i + take; ++j) {
        if (wide) bodies.back().u16(units[j]);
        else bodies.back().u8(static_cast<std::uint8_t>(units[j]));
      }
      i += take;
    }
  }
  return bodies;
}

// One cell's record; false when the value is a formula of a formula, which
// has none.
bool cell_record(RecordBytes& out, std::uint16_t row, std::uint16_t column, const CellValue& cell,
                 const SharedStrings& strings) {
  const CellValue* v = &cell;
  // A formula is stored as its bare result, so reading the file back gives a plain value and no
  // CellFormula.
  if (const auto* f = std::get_if<CellFormula>(&v->value)) v = f->result.get();
  RecordBytes body;
  body.u16(row);
  body.u16(column);
  body.u16(CELL_FORMAT);
  std::uint16_t id = 0;
  if (const auto* i = std::get_if<std::int32_t>(&v->value)) {
    // An RK integer has 30 bits with sign, hence -2^29 to 2^29-1. Larger values go out as NUMBER,
    // which holds them exactly but reads back as a double.
    if (*i >= -536'870'912 && *i <= 536'870'911) {
      id = RK;
      // The value moves up two bits and bit 1 marks it as an integer: 5 becomes 22, -1 becomes
      // 0xFFFFFFFE. rk_value undoes this.
      body.u32((static_cast<std::uint32_t>(*i) << 2) | 2);
    } else {
      id = NUMBER;
      body.f64(*i);
    }
  } else if (const auto* x = std::get_if<double>(&v->value)) {
    id = NUMBER;
    body.f64(*x);
  } else if (const CellString* text = record_text(cell)) {
    id = LABELSST;
    body.u32(strings.find(*text));
  } else {
    // Nothing has reached `out` yet, so a refused cell leaves no partial record behind.
    return false;
  }
  record(out, id, body);
  return true;
}

}  // namespace

CellValue text_cell(std::string text) {
  // Text with invalid UTF-8 fails this test and becomes a CellWideText.
  if (is_latin1(text)) return {CellText{std::move(text)}};
  return {CellWideText{std::move(text)}};
}

std::uint32_t sheet_rows(const Sheet& sheet) {
  if (sheet.cells.empty()) return 0;
  // Cells are ordered by row first, so the last key has the largest row. The result is one past
  // it, held at UINT32_MAX where adding one would wrap to 0.
  const std::uint32_t last = sheet.cells.rbegin()->first.first;
  return last == UINT32_MAX ? last : last + 1;
}

std::uint32_t sheet_columns(const Sheet& sheet) {
  std::uint32_t largest = 0;
  if (sheet.cells.empty()) return 0;
  // The map's order says nothing about the largest column, so every cell has to be looked at.
  for (const auto& [pos, cell] : sheet.cells) largest = std::max(largest, pos.second);
  return largest == UINT32_MAX ? largest : largest + 1;
}

namespace {

// The first `max_chars` characters of a UTF-8 text.
std::string first_characters(std::string_view text, std::size_t max_chars) {
  std::size_t pos = 0;
  // pos stops at the border of a character, so the cut does not split a multi-byte sequence.
  // Invalid bytes are counted and kept as they are.
  for (std::size_t n = 0; n < max_chars && pos < text.size(); ++n) next_utf8(text, pos);
  return std::string(text.substr(0, pos));
}

}  // namespace

std::string cut_sheet_name(std::string_view text) { return first_characters(text, 31); }

// Length is not tested here; cut_sheet_name deals with that. The test for an empty name comes
// first because front() and back() need a character.
bool is_valid_sheet_name(std::string_view name) {
  return !name.empty() && name.find_first_of("[]:*?/\\") == std::string_view::npos && name.front() != '\'' &&
         name.back() != '\'';
}

bool same_sheet_name(std::string_view a, std::string_view b) {
  return a == b || unicode_uppercase(a) == unicode_uppercase(b);
}

// Adds sheets until `index` exists, and gives null when it is past MAX_SHEET_INDEX. The pointer
// leads into the vector and is lost when the vector grows again.
Sheet* ensure_sheet(std::vector<Sheet>& sheets, std::uint32_t index) {
  if (index > MAX_SHEET_INDEX) return nullptr;
  if (sheets.size() > index) return &sheets[index];
  std::set<std::string> taken;
  for (const Sheet& sheet : sheets) taken.insert(unicode_uppercase(sheet.name));
  std::size_t next = 0;
  while (sheets.size() <= index) {
    // Starts at the new sheet's own position but never goes back below a number already reached.
    // With a lone "Sheet2" and index 2, the new sheets become "Sheet3" and "Sheet4".
    next = std::max(next, sheets.size() + 1);
    std::string name = fmt::format("Sheet{}", next);
    while (taken.contains(unicode_uppercase(name))) name = fmt::format("Sheet{}", ++next);
    taken.insert(unicode_uppercase(name));
    sheets.push_back(Sheet{std::move(name), {}});
  }
  return &sheets[index];
}

namespace {


// The names the sheets are written with, in list order (see `write_xls`).
std::vector<std::string> written_sheet_names(const std::vector<Sheet>& sheets) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  HashMap<std::string, std::size_t> next_suffix;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // The cut comes before the replacements, since it can bring an apostrophe to the end of the
    // name. The replacements swap one character for one, so the length holds.
    std::string name = cut_sheet_name(sheets[i].name);
    for (char& c : name)
      if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
    if (!name.empty() && name.front() == '\'') name.front() = '_';
    if (!name.empty() && name.back() == '\'') name.back() = '_';
    if (name.empty()) name = fmt::format("Sheet{}", i + 1);
    std::string upper = unicode_uppercase(name);
    if (taken.contains(upper)) {
      // Remembers the next number for each repeated name, so many equal names do not count up from
      // 2 each time. "Data", "data", "DATA" become "Data", "data (2)", "DATA (3)".
      std::size_t& n = next_suffix.try_emplace(upper, 2).first->second;
      const std::string base = name;
      do {
        const std::string suffix = fmt::format(" ({})", n++);
        // The base is shortened to make room: " (2)" leaves it 27 of the 31 characters.
        name = first_characters(base, 31 - suffix.size()) + suffix;
      } while (taken.contains(unicode_uppercase(name)));
      upper = unicode_uppercase(name);
    }
    taken.insert(std::move(upper));
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> write_xls(const std::vector<Sheet>& given) {
  // An empty list is written as a workbook with one empty sheet.
  const std::vector<Sheet> one{Sheet{"Sheet1", {}}};
  const std::vector<Sheet>& sheets = given.empty() ? one : given;

  // Clamped positions must stay distinct: two records of one cell would
  // read back as one.
  for (const Sheet& sheet : sheets) {
    std::set<CellPosition> clamped;
    for (const auto& [pos, cell] : sheet.cells) {
      // Cells inside the 65536 by 256 grid keep their place and need no entry in the set; a moved
      // cell is compared with them through sheet.cells. Cells at rows 65535 and 70000 of one
      // column would meet, so the write is refused.
      if (pos.first <= 65535 && pos.second <= 255) continue;
      const CellPosition at{std::min<std::uint32_t>(pos.first, 65535), std::min<std::uint32_t>(pos.second, 255)};
      if (sheet.cells.contains(at) || !clamped.insert(at).second) return std::nullopt;
    }
  }

  // A pass of its own, because the string table is written before the sheets and cell_record needs
  // the index of each text.
  SharedStrings strings;
  for (const Sheet& sheet : sheets)
    for (const auto& [pos, cell] : sheet.cells)
      if (const CellString* text = record_text(cell)) strings.add(*text);

  RecordBytes out;
  record(out, BOF, bof(0x0005));
  RecordBytes codepage;
  codepage.u16(1200);
  record(out, CODEPAGE, codepage);
  RecordBytes window1;
  for (std::uint16_t v : {0, 0, 14940, 9150, 0x0038, 0, 0, 1, 600}) window1.u16(v);
  record(out, WINDOW1, window1);
  RecordBytes font;
  for (std::uint16_t v : {200, 0, 0x7FFF, 400, 0}) font.u16(v);
  // The 5 is the length of the font name that follows and the 0 after it marks 8-bit characters;
  // both must change along with the name.
  for (std::uint8_t v : {0, 0, 0, 0, 5, 0}) font.u8(v);
  for (char c : std::string_view("Arial")) font.u8(static_cast<std::uint8_t>(c));
  for (int i = 0; i < 4; ++i) record(out, FONT, font);
  // These sixteen come before the cell format so that it gets the index CELL_FORMAT.
  const RecordBytes style = xf(0xFFF5, 0xF4);
  for (int i = 0; i < 16; ++i) record(out, XF, style);
  record(out, XF, xf(0x0001, 0x00));

  // Where each BOUNDSHEET keeps its sheet's stream offset. It is written as 0 and overwritten when
  // the sheet begins.
  std::vector<std::size_t> offset_fields;
  for (const std::string& written_name : written_sheet_names(sheets)) {
    const std::u16string name = to_units(written_name, 31);
    RecordBytes body;
    body.u32(0);
    body.u8(0);
    body.u8(0);
    // Counts UTF-16 units, not characters; 31 characters make at most 62, which fits the byte.
    body.u8(static_cast<std::uint8_t>(name.size()));
    body.u8(1);
    body.units(name);
    // Must be taken before the record is appended: the 4 steps over its id and length to the first
    // body field.
    offset_fields.push_back(out.b.size() + 4);
    record(out, BOUNDSHEET, body);
  }
  const auto bodies = sst_bodies(strings);
  for (std::size_t i = 0; i < bodies.size(); ++i) record(out, i == 0 ? SST : CONTINUE, bodies[i]);
  record(out, EOF_RECORD, {});

  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const Sheet& sheet = sheets[s];
    const auto at = static_cast<std::uint32_t>(out.b.size());
    // Fills in the offset low byte first. Names and sheets are in the same order, so entry s
    // belongs to sheet s.
    for (int i = 0; i < 4; ++i) out.b[offset_fields[s] + i] = static_cast<std::uint8_t>(at >> (8 * i));
    record(out, BOF, bof(0x0010));

    RecordBytes dims;
    // An empty sheet keeps zeros throughout, a range without rows or columns.
    std::uint32_t first_row = 0, first_column = 0;
    if (!sheet.cells.empty()) {
      first_row = sheet.cells.begin()->first.first;
      first_column = UINT32_MAX;
      for (const auto& [pos, cell] : sheet.cells) first_column = std::min(first_column, pos.second);
    }
    dims.u32(first_row);
    dims.u32(sheet_rows(sheet));
    dims.u16(static_cast<std::uint16_t>(first_column));
    dims.u16(static_cast<std::uint16_t>(sheet_columns(sheet)));
    dims.u16(0);
    record(out, DIMENSIONS, dims);

    RecordBytes window2;
    window2.u16(s == 0 ? 0x06B6 : 0x02B6);
    window2.u16(0);
    window2.u16(0);
    window2.u32(64);
    window2.u16(0);
    window2.u16(0);
    window2.u32(0);
    record(out, WINDOW2, window2);

    // Uses the same clamp that the check at the start ran with, so no two records share a cell. A
    // formula of a formula just leaves no record.
    for (const auto& [pos, cell] : sheet.cells)
      cell_record(out, static_cast<std::uint16_t>(std::min<std::uint32_t>(pos.first, 65535)),
                  static_cast<std::uint16_t>(std::min<std::uint32_t>(pos.second, 255)), cell, strings);
    record(out, EOF_RECORD, {});
  }
  // A member of a local is not moved on its own; without std::move the whole stream would be
  // copied.
  return std::move(out.b);
}

std::optional<std::vector<std::uint8_t>> write_ole2_compound_file(const std::vector<Sheet>& sheets) {
  const auto stream = write_xls(sheets);
  if (!stream) return std::nullopt;
  return pack_workbook_stream(*stream);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// No bounds check: the caller must have made sure that two bytes exist at `at`. The same holds for
// the wider readers built on it.
std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(get16(b, at)) | (static_cast<std::uint32_t>(get16(b, at + 2)) << 16);
}

double get_f64(std::span<const std::uint8_t> b, std::size_t at) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(get32(b, at)) |
                               (static_cast<std::uint64_t>(get32(b, at + 4)) << 32));
}

// The body is a view into the stream, so the stream must outlive it. Walks go on by passing `end`
// to record_at.
struct Record {
  std::uint16_t id;
  std::span<const std::uint8_t> body;
  std::size_t end;  // offset just past the record
};

// Gives nothing when the header or the body would pass the end of the stream, so a walk over a cut
// stream ends there as it does at EOF.
std::optional<Record> record_at(std::span<const std::uint8_t> stream, std::size_t at) {
  // The first test guards the unsigned subtraction; sheet offsets come from the file and can lie
  // far past the end.
  if (at > stream.size() || stream.size() - at < 4) return std::nullopt;
  const std::size_t length = get16(stream, at + 2);
  if (stream.size() - at - 4 < length) return std::nullopt;
  return Record{get16(stream, at), stream.subspan(at + 4, length), at + 4 + length};
}

// A cursor over the segments of a string that may continue in CONTINUE
// records.
struct Cursor {
  std::vector<std::span<const std::uint8_t>> segments;
  std::size_t segment = 0, pos = 0;

  bool at_segment_end() const { return segment >= segments.size() || pos >= segments[segment].size(); }

  // Crosses into the next segment without expecting an option byte. That suits counts and run
  // data; characters() therefore looks for a segment's end before it reads.
  std::optional<std::uint8_t> byte() {
    while (segment < segments.size() && pos >= segments[segment].size()) {
      ++segment;
      pos = 0;
    }
    if (segment >= segments.size()) return std::nullopt;
    return segments[segment][pos++];
  }

  std::optional<std::uint32_t> little(int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      const auto b = byte();
      if (!b) return std::nullopt;
      v |= static_cast<std::uint32_t>(*b) << (8 * i);
    }
    return v;
  }

  bool skip(std::uint64_t count) {
    while (count > 0) {
      if (segment >= segments.size()) return false;
      // Cannot wrap, as pos stays within the current segment. A count equal to what is left stops
      // at this segment's end without entering the next.
      const std::size_t left = segments[segment].size() - pos;
      if (count <= left) {
        pos += static_cast<std::size_t>(count);
        return true;
      }
      count -= left;
      ++segment;
      pos = 0;
    }
    return true;
  }

  // n characters; at a segment's end the next non-empty segment's first
  // byte is a new option byte. Nothing when the segments run out.
  std::optional<std::string> characters(std::size_t n, bool wide) {
    // Units are collected over all segments before conversion, so a surrogate pair split between
    // two records still joins.
    std::u16string units;
    for (std::size_t i = 0; i < n; ++i) {
      if (at_segment_end()) {
        do {
          ++segment;
          pos = 0;
        } while (segment < segments.size() && segments[segment].empty());
        const auto option = byte();
        if (!option) return std::nullopt;
        // The width can change inside a string: of five characters, two may be 8-bit at the end of
        // one record and three 16-bit in the next.
        wide = (*option & 1) != 0;
      }
      const auto unit = little(wide ? 2 : 1);
      if (!unit) return std::nullopt;
      units.push_back(static_cast<char16_t>(*unit));
    }
    std::string text;
    append_units(text, units);
    return text;
  }
};

// The upper halves of the single-byte code pages older workbooks may name;
// 0 where a page assigns no character.
struct CodePage {
  std::uint16_t number;
  std::array<char16_t, 128> upper;
};
constexpr CodePage CODE_PAGES[] = {
#include "ziz/game/formats/code_pages.inc"
};

// How the 8-bit texts of a workbook decode: by one of the tables, by
// Windows-1252, or byte for byte (Latin-1) for code pages not known here.
struct EightBit {
  const CodePage* table = nullptr;
  bool windows_1252 = true;

  static EightBit of(std::optional<std::uint16_t> code_page) {
    // A workbook that names no code page is read as Windows-1252, the default state of this type.
    if (!code_page || *code_page == 1252 || *code_page == 367 || *code_page == 32769) return {};
    for (const CodePage& page : CODE_PAGES)
      if (page.number == *code_page) return {&page, false};
    return {nullptr, false};
  }

  std::string decode(std::span<const std::uint8_t> bytes) const {
    std::string out;
    for (std::uint8_t b : bytes) {
      char32_t cp = b;
      // Bytes below 0x80 skip both branches and decode as ASCII, whatever the code page.
      if (b >= 0x80 && table != nullptr) cp = table->upper[b - 0x80] != 0 ? table->upper[b - 0x80] : U'\uFFFD';
      else if (b >= 0x80 && windows_1252) cp = windows_1252_to_unicode(b, Unassigned::replacement);
      append_utf8(out, cp);
    }
    return out;
  }
};

struct SharedString {
  CellString text;
  // Kept so that each cell naming the entry gets the matching type, CellWideText or CellText.
  bool wide;
};

// The string with a 16-bit count of a LABEL, RSTRING or STRING body; its
// characters may go on in the bodies of the CONTINUE records that follow
// (`more`): in BIFF8 each of them starts with an option byte, in the older
// versions they hold nothing but further 8-bit characters.
std::optional<CellValue> counted_string(std::span<const std::uint8_t> b, bool biff8, const EightBit& eight_bit,
                                        std::span<const std::span<const std::uint8_t>> more = {}) {
  if (b.size() < 2) return std::nullopt;
  const std::size_t n = get16(b, 0);
  if (biff8) {
    if (b.size() == 2) return std::nullopt;
    const bool wide = (b[2] & 1) != 0;
    Cursor c{{b.subspan(3)}};
    c.segments.insert(c.segments.end(), more.begin(), more.end());
    auto text = c.characters(n, wide);
    if (!text) return std::nullopt;
    // The first option byte decides the type, even if a later segment switches width.
    if (wide) return CellValue{CellWideText{std::move(*text)}};
    return CellValue{CellText{std::move(*text)}};
  }
  if (b.size() >= n + 2) return CellValue{CellText{eight_bit.decode(b.subspan(2, n))}};
  std::vector<std::uint8_t> bytes(b.begin() + 2, b.end());
  for (const auto segment : more) {
    if (bytes.size() >= n) break;
    // Takes no more than what is missing; the break above ensures that the subtraction does not
    // wrap.
    bytes.insert(bytes.end(), segment.begin(), segment.begin() + std::min(segment.size(), n - bytes.size()));
  }
  if (bytes.size() < n) return std::nullopt;
  return CellValue{CellText{eight_bit.decode(bytes)}};
}

// The entries of a shared string table, up to where its data runs out.
// False when their texts pass what the read may still make (`text_left`,
// which they are taken from).
bool read_shared_strings(Cursor c, std::uint32_t count, std::vector<SharedString>& table, std::uint64_t& text_left) {
  // The count is the file's own claim and may exceed the data. The loop stops at the first entry
  // that cannot be read instead of passing over it, which would shift the later indexes.
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto n = c.little(2);
    const auto option = c.little(1);
    if (!n || !option) return true;
    // Run and extra data lie after the characters, though their sizes come before. Three runs and
    // 20 extra bytes make 32 bytes to pass over once the text is read.
    std::uint64_t skip = 0;
    if (*option & 8) {
      const auto runs = c.little(2);
      if (!runs) return true;
      skip += 4 * std::uint64_t{*runs};
    }
    if (*option & 4) {
      const auto extra = c.little(4);
      if (!extra) return true;
      skip += *extra;
    }
    auto text = c.characters(*n, (*option & 1) != 0);
    if (!text) return true;
    if (text->size() > text_left) return false;
    text_left -= text->size();
    table.push_back({std::move(*text), (*option & 1) != 0});
    // The text is already in the table, so an entry whose trailing data is cut off still counts.
    if (!c.skip(skip)) return true;
  }
  return true;
}

// Bit 1 means integer, bit 0 means divided by 100; otherwise the rest is the upper half of a
// double. 22 gives 5, 1003 gives 2.5 and 0x3FF00000 gives 1.0. Each path returns a value, so
// callers dereference without a test.
std::optional<CellValue> rk_value(std::uint32_t v) {
  if (v & 2) {
    // The shift keeps the sign, which restores negative integers.
    const std::int32_t i = static_cast<std::int32_t>(v) >> 2;
    if (v & 1) return CellValue{static_cast<double>(i) / 100};
    return CellValue{i};
  }
  double x = std::bit_cast<double>(static_cast<std::uint64_t>(v & ~std::uint32_t{3}) << 32);
  if (v & 1) x /= 100;
  return CellValue{x};
}

// What a read may spend beyond the stream itself: sheets whose records
// overlap are walked once each, and the texts the read makes add up to at
// most XLS_CELL_TEXT_LIMIT. A shared-string entry is made once, however many
// cells name it; a LABEL's or a formula's text is made by its own record.
// Written workbooks need the first never, and the second holds all their
// texts: each is stored once, and no stored byte makes more than three bytes
// of UTF-8.
struct Budget {
  std::uint64_t walk;
  std::uint64_t text;
};
static_assert(3 * std::uint64_t{MAX_WORKBOOK_STREAM} <= XLS_CELL_TEXT_LIMIT);

}  // namespace

std::optional<std::vector<Sheet>> read_xls(std::span<const std::uint8_t> file) {
  const auto stream_bytes = find_workbook_stream(file);
  if (!stream_bytes) return std::nullopt;
  const std::span<const std::uint8_t> stream(*stream_bytes);
  // For a stream of 1000 bytes the walk may cover 69536, so sheets that share records pass up to a
  // point.
  Budget budget{4 * std::uint64_t{stream.size()} + 65536, XLS_CELL_TEXT_LIMIT};

  const auto first = record_at(stream, 0);
  if (!first || (first->id != 0x0209 && first->id != 0x0409 && first->id != 0x0809) || first->body.size() < 2)
    return std::nullopt;
  const bool biff8 = get16(first->body, 0) == 0x0600;

  // A separate pass, because sheet names may come before the CODEPAGE record that tells how to
  // decode them.
  std::optional<std::uint16_t> code_page;
  for (auto r = record_at(stream, first->end); r && r->id != EOF_RECORD; r = record_at(stream, r->end))
    if (r->id == CODEPAGE && r->body.size() >= 2) {
      code_page = get16(r->body, 0);
      break;
    }
  const EightBit eight_bit = EightBit::of(code_page);

  std::vector<std::pair<std::uint32_t, std::string>> sheet_list;
  std::vector<SharedString> table;
  for (auto r = record_at(stream, first->end); r && r->id != EOF_RECORD; r = record_at(stream, r->end)) {
    const auto b = r->body;
    if (r->id == BOUNDSHEET) {
      if (b.size() < 6) return std::nullopt;
      // Entries of another type than 0 are passed over before their name is looked at.
      if (b[5] != 0) continue;
      if (b.size() == 6) return std::nullopt;
      const std::size_t length = b[6];
      std::string name;
      if (biff8) {
        if (b.size() == 7) return std::nullopt;
        Cursor c{{b.subspan(8)}};
        auto text = c.characters(length, (b[7] & 1) != 0);
        if (!text) return std::nullopt;
        name = std::move(*text);
      } else {
        if (b.size() < 7 + length) return std::nullopt;
        name = eight_bit.decode(b.subspan(7, length));
      }
      sheet_list.emplace_back(get32(b, 0), std::move(name));
    } else if (r->id == SST) {
      if (b.size() < 8) return std::nullopt;
      Cursor c{{b.subspan(8)}};
      while (const auto next = record_at(stream, r->end)) {
        if (next->id != CONTINUE) break;
        c.segments.push_back(next->body);
        // Moves the outer walk along too, so the CONTINUE records are not visited again.
        r = next;
      }
      if (!read_shared_strings(std::move(c), get32(b, 4), table, budget.text)) return std::nullopt;
    }
  }

  std::vector<Sheet> sheets;
  for (auto& [offset, name] : sheet_list) {
    const auto start = record_at(stream, offset);
    // A listed sheet whose offset leads to no BOF record is dropped, so the result can be shorter
    // than the list.
    if (!start || start->id != BOF) continue;
    Sheet sheet{std::move(name), {}};
    // The cell of a formula whose text result is still to come in a STRING record.
    std::optional<CellPosition> pending;
    // A cell that names a shared string holds the table's copy: only the
    // texts records hold themselves are made here.
    const auto set = [&](CellPosition at, CellValue value, bool shared = false) -> bool {
      // Shared texts were charged when the table was read. record_text also sees the text inside a
      // formula, so those are charged here.
      if (const CellString* text = record_text(value); text != nullptr && !shared) {
        if (text->size() > budget.text) return false;
        budget.text -= text->size();
      }
      // When two records name one cell, the later one wins.
      sheet.cells.insert_or_assign(at, std::move(value));
      return true;
    };
    for (auto r = record_at(stream, start->end); r && r->id != EOF_RECORD; r = record_at(stream, r->end)) {
      // The 4 header bytes count as well, so empty records use up the budget too.
      const std::size_t cost = r->body.size() + 4;
      if (cost > budget.walk) return std::nullopt;
      budget.walk -= cost;
      const auto b = r->body;
      // A function, so that the first four bytes are read only after a case has checked the size.
      const auto at = [&] { return CellPosition{get16(b, 0), get16(b, 2)}; };
      bool ok = true;
      switch (r->id) {
        case NUMBER:
          if (b.size() >= 14) ok = set(at(), CellValue{get_f64(b, 6)});
          break;
        case RK:
          if (b.size() >= 10) ok = set(at(), *rk_value(get32(b, 6)));
          break;
        case MULRK: {
          if (b.size() < 4) break;
          // The body is row, first column, six bytes per cell (format, then RK value) and the last
          // column. 24 bytes make (24 - 6) / 6 = 3 cells, with values at offsets 6, 12 and 18.
          const std::size_t m = b.size() < 6 ? 0 : (b.size() - 6) / 6;
          for (std::size_t i = 0; i < m && ok; ++i)
            if (b.size() >= 10 + 6 * i)
              ok = set({get16(b, 0), get16(b, 2) + static_cast<std::uint32_t>(i)}, *rk_value(get32(b, 6 + 6 * i)));
          break;
        }
        case LABEL:
        case RSTRING:
          if (b.size() >= 6)
            if (auto value = counted_string(b.subspan(6), biff8, eight_bit)) ok = set(at(), std::move(*value));
          break;
        case LABELSST:
          if (b.size() >= 10) {
            const std::uint32_t index = get32(b, 6);
            // An index past the table, as after a cut string table, yields no cell.
            if (index < table.size()) {
              const SharedString& entry = table[index];
              ok = set(at(), entry.wide ? CellValue{CellWideText{entry.text}} : CellValue{CellText{entry.text}},
                       true);
            }
          }
          break;
        case BOOLERR:
          // A nonzero b[7] marks an error value, which yields no cell. Booleans become the
          // integers 0 and 1.
          if (b.size() >= 8 && b[7] == 0) ok = set(at(), CellValue{static_cast<std::int32_t>(b[6])});
          break;
        case FORMULA:
          if (b.size() < 14) break;
          // Two 0xFF bytes at the top of the 8-byte result mean it is no number. b[6] then tells
          // the kind: 0 for text in a following STRING, 1 for a boolean in b[8], 3 for an empty
          // text.
          if (b[12] == 0xFF && b[13] == 0xFF) {
            switch (b[6]) {
              case 0: pending = at(); break;
              case 1: ok = set(at(), CellValue{CellFormula(CellValue{static_cast<std::int32_t>(b[8])})}); break;
              case 3: ok = set(at(), CellValue{CellFormula(CellValue{CellText{}})}); break;
              default: break;
            }
          } else {
            ok = set(at(), CellValue{CellFormula(CellValue{get_f64(b, 6)})});
          }
          break;
        case STRING: {
          // Texts longer than one record go on in CONTINUE records.
          std::vector<std::span<const std::uint8_t>> more;
          // Runs even when no formula waits, so that the outer walk passes these records, and each
          // is charged like any other.
          while (const auto next = record_at(stream, r->end)) {
            if (next->id != CONTINUE) break;
            const std::size_t more_cost = next->body.size() + 4;
            if (more_cost > budget.walk) return std::nullopt;
            budget.walk -= more_cost;
            more.push_back(next->body);
            r = next;
          }
          if (pending)
            if (auto value = counted_string(b, biff8, eight_bit, more))
              ok = set(*pending, CellValue{CellFormula(std::move(*value))});
          // Cleared whether or not the text could be read, so a further STRING record cannot
          // change that cell.
          pending.reset();
          break;
        }
        default: break;
      }
      // ok turns false only when the text budget is used up; malformed cells are skipped above
      // without touching it.
      if (!ok) return std::nullopt;
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace ziz::game
