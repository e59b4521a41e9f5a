/*
 * Checks the workbook writer and reader from both ends: packed files and BIFF records are compared
 * byte by byte, and streams built by hand from records are fed to the reader. Writer tests go from
 * a list of `Sheet` through `write_xls` to a stream, which is cut back into records and searched
 * by record id. Reader tests assemble a stream with the `testing` writers, wrap it in a compound
 * file and compare the cells that `read_xls` returns. Round-trip tests join the two halves and
 * spell out what changes on the way. In hand-built streams a sheet's offset is known only once the
 * globals are finished, so its field is patched afterwards, before the sheet's own BOF is written.
 */
#include "ziz/game/formats/xls.hpp"

#include <gtest/gtest.h>

#include "testing/bytes.hpp"
#include "testing/xls_writer.hpp"
#include "ziz/game/formats/compound_file.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::ByteWriter;

// Little-endian read without a bounds check: the caller must know that four bytes exist at `at`.
// The top byte is widened to unsigned before the shift, since a value of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16_at(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// One BIFF record with its four header bytes (id and length) taken off, so offsets into `body`
// count from the record's first data byte.
struct Rec {
  std::uint16_t id;
  Bytes body;
};

// The records of a stream up to its end or its zero padding.
std::vector<Rec> records(const Bytes& stream) {
  std::vector<Rec> out;
  // Fewer than four bytes left cannot hold a record header, so they end the walk.
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::uint16_t id = u16_at(stream, at), length = u16_at(stream, at + 2);
    // A real record such as EOF may have length 0, so only id and length both zero are taken as
    // padding.
    if (id == 0 && length == 0) break;
    // The length is taken as it stands, so the stream must hold the whole body; the streams passed
    // in come straight from `write_xls`.
    out.push_back({id, Bytes(stream.begin() + at + 4, stream.begin() + at + 4 + length)});
    at += 4 + length;
  }
  return out;
}

// Keeps stream order, so the n-th BOUNDSHEET, WINDOW2 or cell record found here can be matched to
// the n-th sheet or cell written.
std::vector<Rec> with_id(const std::vector<Rec>& all, std::uint16_t id) {
  std::vector<Rec> out;
  for (const Rec& r : all)
    if (r.id == id) out.push_back(r);
  return out;
}

// The pair's key is const because that is the map's own element type, which lets the braced list
// go to the map unconverted. Of two cells at one position the first stays.
Sheet sheet(std::string name, std::initializer_list<std::pair<const CellPosition, CellValue>> cells) {
  return Sheet{std::move(name), std::map<CellPosition, CellValue>(cells)};
}

// A refused write is recorded as a failure and an empty stream handed on, because GoogleTest's
// ASSERT macros cannot leave a function that returns a value.
Bytes stream_of(const std::vector<Sheet>& sheets) {
  auto s = write_xls(sheets);
  EXPECT_TRUE(s.has_value());
  return s.value_or(Bytes{});
}

// ---------------------------------------------------------------------------
// The compound file

TEST(CompoundFile, PackedLayoutFollowsTheStreamLength) {
  // `n` is the number of 512-byte stream sectors, `k` the number of FAT sectors and `file` the
  // whole size, 512 * (n + k + 2): the header, the stream, one directory sector and the FAT. For
  // 4097 bytes that is n = 9, k = 1 and 512 * 12 = 6144.
  struct Case {
    std::size_t length;
    std::uint32_t n, k;
    std::size_t file;
  };
  // The lengths sit on the edges of the layout. One FAT sector has 128 entries, and 126 stream
  // sectors plus directory and FAT use exactly 128; with 127 a second FAT sector is needed. At the
  // maximum, 13,842 + 1 + 109 = 13,952 = 109 * 128 entries fill as many FAT sectors as the header
  // can list.
  for (const Case& c : {Case{0, 8, 1, 5632}, Case{4096, 8, 1, 5632}, Case{4097, 9, 1, 6144},
                        Case{126 * 512, 126, 1, 512 * 129}, Case{127 * 512, 127, 2, 512 * 131},
                        Case{MAX_WORKBOOK_STREAM, 13'842, 109, 512 * (13'842 + 111)}}) {
    SCOPED_TRACE(c.length);
    Bytes stream(c.length);
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const auto file = pack_workbook_stream(stream);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), c.file);
    EXPECT_EQ(u32_at(*file, 44), c.k);
    EXPECT_EQ(u32_at(*file, 48), c.n);
    // The header has room for 109 FAT sector numbers. The first `k` follow the directory, which is
    // sector `n`, and the remaining slots are marked unused.
    for (std::uint32_t i = 0; i < 109; ++i) EXPECT_EQ(u32_at(*file, 76 + 4 * i), i < c.k ? c.n + 1 + i : 0xFFFFFFFF);
    // Sector 0 begins after the 512-byte header, so sector `n`, the directory, lies at 512 * (n +
    // 1).
    const std::size_t dir = 512 * (c.n + 1);
    // Entry 1 is the stream, and its size field stands at byte 120 of the 128-byte entry. Short
    // streams are declared as 4096 bytes long, since below that cutoff a reader would look for
    // them in the mini stream.
    EXPECT_EQ(u32_at(*file, dir + 128 + 120), std::max<std::size_t>(c.length, 4096));
    const std::size_t fat = 512 * (c.n + 2);
    // The stream's sectors are chained in order up to an end mark. The directory is a chain of one
    // sector, and the last FAT sector is marked as belonging to the FAT itself. The FAT sectors
    // are contiguous, so one offset reaches entries past the first 128.
    EXPECT_EQ(u32_at(*file, fat + 4 * (c.n - 2)), c.n - 1);
    EXPECT_EQ(u32_at(*file, fat + 4 * (c.n - 1)), 0xFFFFFFFE);
    EXPECT_EQ(u32_at(*file, fat + 4 * c.n), 0xFFFFFFFE);
    EXPECT_EQ(u32_at(*file, fat + 4 * (c.n + c.k)), 0xFFFFFFFD);
    // Entries past the last used sector must read as free. With 126 stream sectors, and at the
    // maximum length, the FAT is exactly full and there is no such entry to look at.
    if (128 * c.k > c.n + c.k + 1) {
      EXPECT_EQ(u32_at(*file, fat + 4 * (c.n + c.k + 1)), 0xFFFFFFFF);
    }

    // Read back: the stream with the zero bytes that made it 4096 long.
    stream.resize(std::max<std::size_t>(c.length, 4096));
    EXPECT_EQ(find_workbook_stream(*file), stream);
  }
  // One byte past the maximum would need a FAT sector that the header cannot list, so packing
  // gives nothing.
  EXPECT_FALSE(pack_workbook_stream(Bytes(MAX_WORKBOOK_STREAM + 1)));
}

TEST(CompoundFile, EmptyStreamGivesTheFixedDirectory) {
  const auto file = pack_workbook_stream({});
  ASSERT_TRUE(file);
  EXPECT_EQ(*pack_workbook_stream({}), *file);  // no varying value
  // The empty stream is padded to 4096 bytes, eight sectors, which together with the header puts
  // the directory at sector position 9.
  const std::size_t dir = 512 * 9;
  // Reads the 16-bit units of entry `e`'s name up to the terminating zero, or 32 units at most,
  // the size of the name field.
  const auto name = [&](std::size_t e) {
    std::u16string s;
    for (std::size_t i = 0; i < 32 && u16_at(*file, dir + 128 * e + 2 * i); ++i)
      s.push_back(static_cast<char16_t>(u16_at(*file, dir + 128 * e + 2 * i)));
    return s;
  };
  EXPECT_EQ(name(0), u"Root Entry");
  EXPECT_EQ(name(1), u"Workbook");
  // Name lengths are in bytes and count the terminator: "Root Entry" is (10 + 1) * 2 = 22 and
  // "Workbook" is (8 + 1) * 2 = 18.
  EXPECT_EQ(u16_at(*file, dir + 64), 22);
  EXPECT_EQ(u16_at(*file, dir + 128 + 64), 18);
  EXPECT_EQ((*file)[dir + 66], 5);
  EXPECT_EQ(u32_at(*file, dir + 76), 1u);       // the root's child
  // The root entry's start sector is the end mark because the file has no mini stream.
  EXPECT_EQ(u32_at(*file, dir + 116), 0xFFFFFFFEu);
  // A directory sector has room for four entries. The two spare ones have no name, and their
  // sibling link must be the "none" value, since 0 would point at the root entry.
  for (std::size_t e = 2; e < 4; ++e) {
    EXPECT_EQ(u16_at(*file, dir + 128 * e + 64), 0);
    EXPECT_EQ((*file)[dir + 128 * e + 67], 1);
    EXPECT_EQ(u32_at(*file, dir + 128 * e + 68), 0xFFFFFFFFu);
  }
}

// The pattern repeats after 251 bytes, which shares no factor with sector sizes of 64, 512 or
// 4096. Neighbouring sectors therefore differ, and a sector read from the wrong place shows up in
// the comparison.
Bytes counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i % 251);
  return b;
}

// The first part stores "Workbook" in the mini stream beside another stream, with 512-byte and
// then 4096-byte sectors (shifts 9 and 12), so a reader that ignores the stream's start or assumes
// one sector size fails.
TEST(CompoundFile, ReadsStreamsThroughTheMiniStreamAndLargeSectors) {
  for (unsigned shift : {9u, 12u}) {
    SCOPED_TRACE(shift);
    testing::CompoundFileWriter w(shift);
    w.stream(u"Other", counting(300), true);
    w.stream(u"Workbook", counting(1000), true);
    w.layout();
    const Bytes file = w.bytes();
    EXPECT_EQ(find_workbook_stream(file), counting(1000));
  }
  // A stream at the cutoff lies in the FAT; sector 0 of 4096-byte sectors
  // begins at byte 4096.
  testing::CompoundFileWriter w(12);
  w.stream(u"Workbook", counting(5000), false);
  w.layout();
  const Bytes file = w.bytes();
  ASSERT_EQ(w.starts[0], 0u);
  // Byte 300 of the stream is looked up directly in the file first, which pins the position of
  // sector 0 independently of the reader under test.
  EXPECT_EQ(file[4096 + 300], counting(5000)[300]);
  EXPECT_EQ(find_workbook_stream(file), counting(5000));
}

TEST(CompoundFile, StreamNamesAreMatchedIgnoringAsciiCaseInDirectoryOrder) {
  struct Case {
    std::vector<std::u16string> names;
    int found;  // index of the stream found, -1 for none
  };
  for (const Case& c : std::vector<Case>{{{u"WORKBOOK"}, 0},
                                         {{u"bOoK"}, 0},
                                         {{u"Book1"}, -1},
                                         // "Workbook" before "Book", wherever it stands
                                         {{u"Other", u"Book", u"Workbook"}, 2},
                                         {{u"Book", u"workbook"}, 1},
                                         {{u"Workbook", u"Book"}, 0},
                                         {{u"Book", u"BOOK"}, 0},
                                         {{u"Wörkbook"}, -1}}) {
    testing::CompoundFileWriter w;
    // Stream `i` gets 100 + i bytes, so the length of what comes back tells which of several
    // matching names was chosen.
    for (std::size_t i = 0; i < c.names.size(); ++i) w.stream(c.names[i], counting(100 + i), true);
    w.layout();
    const auto got = find_workbook_stream(w.bytes());
    if (c.found < 0) {
      EXPECT_FALSE(got);
    } else {
      EXPECT_EQ(got, counting(100 + c.found));
    }
  }
  // Only stream entries count.
  testing::CompoundFileWriter w;
  // The last argument gives the entry a type other than stream, so a matching name alone must not
  // be enough.
  w.stream(u"Workbook", counting(100), true, 1);
  w.layout();
  EXPECT_FALSE(find_workbook_stream(w.bytes()));
}

TEST(CompoundFile, RefusesDamagedHeadersAndDifatChains) {
  testing::CompoundFileWriter base;
  // 6000 bytes take twelve 512-byte sectors, so start + 11 in the chain edits below is the
  // stream's last sector, and a chain closed at start + 3 yields just four sectors, 2048 bytes.
  base.stream(u"Workbook", counting(6000), false);
  base.layout();
  const Bytes good = base.bytes();
  ASSERT_TRUE(find_workbook_stream(good));

  // Edits a copy of the laid-out file, so each case starts from the good one. `layout` is not run
  // again, which leaves the edited field or FAT entry in the bytes as set.
  const auto changed = [&](auto edit) {
    testing::CompoundFileWriter w = base;
    edit(w);
    return find_workbook_stream(w.bytes());
  };
  EXPECT_FALSE(changed([](auto& w) { w.shift_field = 8; }));
  EXPECT_FALSE(changed([](auto& w) { w.shift_field = 17; }));
  EXPECT_FALSE(changed([](auto& w) { w.mini_shift_field = 10; }));
  EXPECT_FALSE(changed([](auto& w) { w.first_dir = 5000; }));  // no directory entry at all
  // A FAT chain that loops back only ends there: the stream is then short.
  EXPECT_FALSE(changed([&](auto& w) { w.fat[w.starts[0] + 3] = w.starts[0]; }));
  // A loop at the stream's last sector leaves it whole.
  EXPECT_EQ(changed([&](auto& w) { w.fat[w.starts[0] + 11] = w.starts[0]; }), counting(6000));
  // Chains naming sectors outside the file skip them.
  EXPECT_FALSE(changed([&](auto& w) { w.fat[w.starts[0] + 3] = 90000; }));

  Bytes bad = good;
  // Byte 3 lies in the eight-byte signature at the start of the file; one flipped bit is enough
  // for a refusal.
  bad[3] ^= 1;
  EXPECT_FALSE(find_workbook_stream(bad));
  // 71 bytes end one short of the four-byte field at offset 68, which names the first DIFAT
  // sector.
  EXPECT_FALSE(find_workbook_stream(Bytes(good.begin(), good.begin() + 71)));
  EXPECT_FALSE(find_workbook_stream(Bytes(good.begin(), good.begin() + 2048)));  // the stream is cut

  // A DIFAT sector whose last entry names itself loops; one beyond the file
  // leaves it.
  const auto with_difat = [&](std::uint32_t next) {
    Bytes file = good;
    // The appended sector's number: the header takes up one sector position and numbering starts
    // at 0, so a file of size / 512 positions has its next free sector at that count minus 1.
    const auto x = static_cast<std::uint32_t>(file.size() / 512 - 1);
    ByteWriter sector;
    // 127 unused entries and one link to the next DIFAT sector fill 512 bytes. The extra sector
    // adds no FAT sectors, so only its link decides between refusal and a normal read.
    for (int i = 0; i < 127; ++i) sector.u32(0xFFFFFFFF);
    sector.u32(next == 0 ? x : next);
    file.insert(file.end(), sector.data().begin(), sector.data().end());
    for (int i = 0; i < 4; ++i) file[68 + i] = static_cast<std::uint8_t>(x >> (8 * i));
    return find_workbook_stream(file);
  };
  EXPECT_FALSE(with_difat(0));
  EXPECT_EQ(with_difat(0xFFFFFFFE), counting(6000));
  Bytes leaves = good;
  // The little-endian bytes 00 10 00 00 name sector 4096, far past the end of this small file.
  leaves[68] = 0x00;
  leaves[69] = 0x10;
  leaves[70] = leaves[71] = 0;
  EXPECT_FALSE(find_workbook_stream(leaves));
}

// ---------------------------------------------------------------------------
// Writing

TEST(WriteXls, EmptyListGivesOneEmptySheet) {
  const auto all = records(stream_of({}));
  std::vector<std::uint16_t> ids;
  for (const Rec& r : all) ids.push_back(r.id);
  // The exact record order is pinned: globals from the first BOF (0x0809) to EOF (0x000A), then
  // the one sheet. The 17 XF records (0x00E0) matter to the cells, whose format index 16 is the
  // last of them.
  std::vector<std::uint16_t> want{0x0809, 0x0042, 0x003D, 0x0031, 0x0031, 0x0031, 0x0031};
  want.insert(want.end(), 17, 0x00E0);
  for (std::uint16_t id : {0x0085, 0x00FC, 0x000A, 0x0809, 0x0200, 0x023E, 0x000A}) want.push_back(id);
  EXPECT_EQ(ids, want);
  EXPECT_EQ(with_id(all, 0x00FC)[0].body, Bytes(8));
  EXPECT_EQ(with_id(all, 0x0200)[0].body, Bytes(14));
  const Bytes window2 = with_id(all, 0x023E)[0].body;
  EXPECT_EQ(u16_at(window2, 0), 0x06B6);
  std::size_t sheet_at = 0;  // the sheet's BOF follows the globals
  // The sheet is the last four records: BOF, DIMENSIONS, WINDOW2 and EOF. Adding up the ones
  // before, each with its four header bytes, gives the offset that BOUNDSHEET must hold in its
  // first four bytes.
  for (std::size_t i = 0; i + 4 < all.size(); ++i) sheet_at += 4 + all[i].body.size();
  EXPECT_EQ(u32_at(with_id(all, 0x0085)[0].body, 0), sheet_at);
  const auto file = write_ole2_compound_file({});
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 5632u);
}

TEST(WriteXls, CellRecordsByValue) {
  // `rest` is what follows the row, column and format index in the expected record body.
  struct Case {
    CellValue value;
    std::uint16_t id;
    Bytes rest;
  };
  const auto f64 = [](double x) { return ByteWriter().f64(x).take(); };
  const auto u32 = [](std::uint32_t x) { return ByteWriter().u32(x).take(); };
  // An RK record (0x027E) keeps a whole number in 30 bits, shifted left by two with bit 1 set: 7
  // becomes 7 * 4 + 2 = 30. The range is -536,870,912 to 536,870,911; one step outside it, or with
  // a fraction such as 2.5, the cell becomes a NUMBER record (0x0203). A formula is written as its
  // result, here a number and a shared string.
  const std::vector<Case> cases{
      {{536'870'911}, 0x027E, u32(0x7FFFFFFE)},
      {{536'870'912}, 0x0203, f64(536870912.0)},
      {{-1}, 0x027E, u32(0xFFFFFFFE)},
      {{-536'870'912}, 0x027E, u32(0x80000002)},
      {{-536'870'913}, 0x0203, f64(-536870913.0)},
      {{2.5}, 0x0203, f64(2.5)},
      {{CellFormula(CellValue{7})}, 0x027E, u32(30)},
      {{CellFormula(CellValue{CellText{"x"}})}, 0x00FD, u32(0)},
  };
  for (const Case& c : cases) {
    const auto cells = with_id(records(stream_of({sheet("S", {{{3, 4}, c.value}})})), c.id);
    ASSERT_EQ(cells.size(), 1u) << c.id;
    // Row 3 and column 4 differ so that swapped fields would show; 16 is the cell format index.
    Bytes want = ByteWriter().u16(3).u16(4).u16(16).take();
    want.insert(want.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(cells[0].body, want);
  }
  // A formula of a formula has no record.
  const auto all = records(stream_of({sheet("S", {{{0, 0}, {CellFormula(CellValue{CellFormula(CellValue{1})})}}})}));
  EXPECT_TRUE(with_id(all, 0x027E).empty());
}

TEST(WriteXls, SharedStringsAreCountedOnceEachWithTheirForm) {
  const auto all = records(stream_of({sheet("S", {{{0, 0}, text_cell("same")},
                                                  {{0, 1}, {CellWideText{"same"}}},
                                                  {{1, 0}, text_cell("\u0416")},
                                                  {{1, 1}, {CellWideText{"\u00e9"}}}})}));
  ByteWriter sst;
  // The table opens with two counts: 4 cells that use strings, then 3 distinct strings. "same" is
  // stored once although one cell is narrow and the other wide, because entries are told apart by
  // text and not by cell kind.
  sst.u32(4).u32(3);
  sst.u16(4).u8(0).text("same");
  sst.u16(1).u8(1).u16(0x0416);
  sst.u16(1).u8(0).u8(0xE9);  // wide cell, 8-bit form
  EXPECT_EQ(with_id(all, 0x00FC)[0].body, sst.data());
  const auto labels = with_id(all, 0x00FD);
  ASSERT_EQ(labels.size(), 4u);
  // A LABELSST body holds row, column and format in six bytes, then the string's index. Cells come
  // in map order, by row and then column, so labels 0 and 1 are the two "same" cells.
  EXPECT_EQ(u32_at(labels[0].body, 6), 0u);
  EXPECT_EQ(u32_at(labels[1].body, 6), 0u);
  EXPECT_EQ(u32_at(labels[3].body, 6), 2u);
}

TEST(WriteXls, SharedStringTableBreaksIntoContinueRecords) {
  // A 5000-unit wide text: 4106 units fill the SST body to 8223 bytes, the
  // other 894 follow after a repeated option byte.
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "\u0416";
  auto all = records(stream_of({sheet("S", {{{0, 0}, text_cell(wide)}})}));
  auto sst = with_id(all, 0x00FC), more = with_id(all, 0x003C);
  ASSERT_EQ(sst.size(), 1u);
  ASSERT_EQ(more.size(), 1u);
  // A body may hold 8224 bytes. The counts take 8 and the string's header 3, leaving 8213: room
  // for 4106 units of two bytes, with one byte over that cannot hold half a unit.
  EXPECT_EQ(sst[0].body.size(), 8223u);
  // The continued part starts with the option byte again, and 5000 - 4106 = 894 units follow.
  EXPECT_EQ(more[0].body.size(), 1u + 2 * 894);
  EXPECT_EQ(more[0].body[0], 1);

  // A text that begins when the body holds exactly 8222 bytes starts the
  // next record with its count.
  all = records(stream_of({sheet("S", {{{0, 0}, text_cell(std::string(8211, 'a'))}, {{0, 1}, text_cell("xy")}})}));
  sst = with_id(all, 0x00FC);
  more = with_id(all, 0x003C);
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(sst[0].body.size(), 8222u);
  EXPECT_EQ(more[0].body, (Bytes{2, 0, 0, 'x', 'y'}));

  // Texts past the 16-bit count are cut to it.
  all = records(stream_of({sheet("S", {{{0, 0}, text_cell(std::string(70'000, 'b'))}})}));
  // Offset 8 skips the two table counts and lands on the first string's length. The cell loses its
  // last 4,465 characters without the write failing.
  EXPECT_EQ(u16_at(with_id(all, 0x00FC)[0].body, 8), 65535);
  const auto sheets = read_xls(*write_ole2_compound_file({sheet("S", {{{0, 0}, text_cell(std::string(70'000, 'b'))}})}));
  ASSERT_TRUE(sheets);
  EXPECT_EQ(sheets->at(0).cells.at({0, 0}), CellValue{CellText{std::string(65535, 'b')}});
}

TEST(WriteXls, SheetNamesWindowsAndDimensions) {
  // 31 characters but 32 UTF-16 units, because the last one needs a surrogate pair. The limit of
  // 31 counts characters, so nothing is cut here, while the length byte in BOUNDSHEET counts units
  // and reads 32.
  std::string astral(30, 'n');
  astral += "\U0001F600";
  const auto all = records(stream_of({sheet(std::string(40, 'a'), {{{70'000, 300}, {1}}, {{5, 2}, {2}}}),
                                      sheet(astral, {})}));
  const auto bound = with_id(all, 0x0085);
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[0].body[6], 31);
  // Eight bytes of fixed fields, then 31 units of two bytes: the name is stored in 16-bit
  // characters even when it is plain ASCII.
  EXPECT_EQ(bound[0].body.size(), 8u + 62);
  EXPECT_EQ(bound[1].body[6], 32);
  const auto windows = with_id(all, 0x023E);
  // The first sheet's window flags differ from the second's only in bit 0x0400.
  EXPECT_EQ(u16_at(windows[0].body, 0), 0x06B6);
  EXPECT_EQ(u16_at(windows[1].body, 0), 0x02B6);
  const Bytes dims = with_id(all, 0x0200)[0].body;
  // DIMENSIONS holds the first row, the last row plus 1, then the same for columns. It keeps the
  // positions as given, 70,000 and 300, although the cell record itself is clamped.
  EXPECT_EQ(u32_at(dims, 0), 5u);
  EXPECT_EQ(u32_at(dims, 4), 70'001u);
  EXPECT_EQ(u16_at(dims, 8), 2);
  EXPECT_EQ(u16_at(dims, 10), 301);
  const auto rk = with_id(all, 0x027E);
  ASSERT_EQ(rk.size(), 2u);
  // The cell at row 5 sorts first, so record 1 is the one moved from (70,000, 300) to the limits
  // (65535, 255).
  EXPECT_EQ(u16_at(rk[1].body, 0), 65535);
  EXPECT_EQ(u16_at(rk[1].body, 2), 255);
}

TEST(WriteXls, CellsThatMeetWhenClampedWriteNothing) {
  // An outside cell landing on a real one, two outside rows landing together, and the same for
  // columns, where 256 and 300 both become 255. Writing either cell would lose the other, so the
  // whole write is refused.
  for (const auto& cells : std::vector<std::vector<CellPosition>>{{{70'000, 5}, {65535, 5}},
                                                                  {{70'000, 5}, {80'000, 5}},
                                                                  {{1, 256}, {1, 300}}}) {
    Sheet s{"S", {}};
    for (const auto& at : cells) s.cells.emplace(at, CellValue{1});
    EXPECT_FALSE(write_xls({s}));
    EXPECT_FALSE(write_ole2_compound_file({s}));
  }
}

TEST(WriteXls, FormulaOfAFormulaIsLeftOutOfTheTableAndTheCells) {
  const auto all = records(stream_of({sheet("S", {{{0, 0}, {CellFormula(CellValue{CellFormula(CellValue{CellText{"gone"}})})}},
                                                  {{0, 1}, text_cell("kept")}})}));
  ByteWriter sst;
  // Both counts are 1: the text inside the nested formula is neither stored nor counted, so "kept"
  // gets index 0. An entry for the left-out cell would shift the indexes of the cells that are
  // written.
  sst.u32(1).u32(1).u16(4).u8(0).text("kept");
  EXPECT_EQ(with_id(all, 0x00FC)[0].body, sst.data());
  const auto labels = with_id(all, 0x00FD);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(u16_at(labels[0].body, 2), 1);
  EXPECT_EQ(u32_at(labels[0].body, 6), 0u);
}

// Sheet names as written and read back: valid for spreadsheet programs and
// each used once, ignoring case.
TEST(WriteXls, SheetNamesAreWrittenValidAndUnique) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> written;
  };
  const std::string long_name(31, 'L');
  // Suffixes count up until the name is free regardless of case: "data" tries " (2)", which "DATA
  // (2)" holds, and becomes "data (3)"; "Data (2)" then collides as well. A suffix counts towards
  // the 31 characters, so a full-length name keeps 27 before " (2)". The Cyrillic pair shows that
  // case is ignored beyond ASCII.
  const std::vector<Case> cases{
      {{"", "a/b", "[x]:*?\\", "'quoted'", "mid'dle"}, {"Sheet1", "a_b", "_x_____", "_quoted_", "mid'dle"}},
      {{"Data", "DATA", "data", "Data (2)"}, {"Data", "DATA (2)", "data (3)", "Data (2) (2)"}},
      {{long_name, long_name + "x"}, {long_name, std::string(27, 'L') + " (2)"}},
      {{"\u0416\u0436", "\u0436\u0416"}, {"\u0416\u0436", "\u0436\u0416 (2)"}},
      {{"Sheet2", ""}, {"Sheet2", "Sheet2 (2)"}},
  };
  for (const Case& c : cases) {
    std::vector<Sheet> sheets;
    for (const std::string& name : c.names) sheets.push_back(Sheet{name, {}});
    const auto got = read_xls(*write_ole2_compound_file(sheets));
    ASSERT_TRUE(got);
    std::vector<std::string> names;
    for (const Sheet& sheet : *got) names.push_back(sheet.name);
    EXPECT_EQ(names, c.written);
  }
}

TEST(WriteXls, EnsureSheetAppendsNumberedSheets) {
  std::vector<Sheet> sheets{Sheet{"Mine", {}}};
  EXPECT_EQ(ensure_sheet(sheets, 0), &sheets[0]);
  EXPECT_EQ(sheets.size(), 1u);
  Sheet* third = ensure_sheet(sheets, 2);
  ASSERT_EQ(sheets.size(), 3u);
  // Compared after the call because appending may move the vector's storage; the returned pointer
  // has to refer to the sheet in its final place.
  EXPECT_EQ(third, &sheets[2]);
  EXPECT_EQ(sheets[0].name, "Mine");
  EXPECT_EQ(sheets[1].name, "Sheet2");
  EXPECT_EQ(sheets[2].name, "Sheet3");
  EXPECT_EQ(ensure_sheet(sheets, MAX_SHEET_INDEX + 1), nullptr);
  EXPECT_EQ(sheets.size(), 3u);

  // A name already taken, in any case, moves the new sheet to the next
  // free number.
  std::vector<Sheet> taken{Sheet{"sheet3", {}}, Sheet{"Sheet4", {}}};
  // Three sheets are appended at indexes 2 to 4. The first wants "Sheet3", finds 3 and 4 taken and
  // becomes "Sheet5"; the next wants 4 and gets 6, the last wants 5 and gets 7.
  ensure_sheet(taken, 4);
  std::vector<std::string> names;
  for (const Sheet& sheet : taken) names.push_back(sheet.name);
  EXPECT_EQ(names, (std::vector<std::string>{"sheet3", "Sheet4", "Sheet5", "Sheet6", "Sheet7"}));
  std::vector<Sheet> only{Sheet{"Sheet3", {}}};
  ensure_sheet(only, 2);
  EXPECT_EQ(only[1].name, "Sheet2");
  EXPECT_EQ(only[2].name, "Sheet4");
}

// ---------------------------------------------------------------------------
// Reading

TEST(ReadXls, WrittenWorkbooksReadBack) {
  // 6000 two-byte characters exceed one record, so the round trip also crosses a CONTINUE
  // boundary.
  std::string wide;
  for (int i = 0; i < 6000; ++i) wide += "\u0416";
  const std::vector<Sheet> written{
      sheet("Numbers", {{{0, 0}, {5}},
                        {{0, 1}, {-536'870'913}},
                        {{1, 0}, {0.25}},
                        {{1, 1}, {CellFormula(CellValue{3.5})}},
                        {{2, 0}, {CellFormula(CellValue{CellWideText{"f\u0416"}})}},
                        {{70'000, 300}, {9}}}),
      sheet("\u0416 texts " + std::string(40, 'x'), {{{0, 0}, text_cell("plain")},
                                                      {{0, 1}, {CellWideText{"latin \u00e9"}}},
                                                      {{1, 0}, text_cell(wide)},
                                                      {{1, 1}, text_cell("\U0001F600")},
                                                      {{2, 0}, text_cell("")}}),
  };
  const auto file = write_ole2_compound_file(written);
  ASSERT_TRUE(file);
  const auto got = read_xls(*file);
  ASSERT_TRUE(got);
  // A round trip is not an identity. An integer outside the RK range returns as a double, a
  // formula as its plain result, a wide cell with only Latin-1 characters as `CellText`, and a
  // position past the limits at the limits. The second name has 8 characters before its x's, so 23
  // of the 40 remain.
  const std::vector<Sheet> want{
      sheet("Numbers", {{{0, 0}, {5}},
                        {{0, 1}, {-536870913.0}},
                        {{1, 0}, {0.25}},
                        {{1, 1}, {3.5}},
                        {{2, 0}, {CellWideText{"f\u0416"}}},
                        {{65535, 255}, {9}}}),
      sheet("\u0416 texts " + std::string(23, 'x'), {{{0, 0}, {CellText{"plain"}}},
                                                      {{0, 1}, {CellText{"latin \u00e9"}}},
                                                      {{1, 0}, {CellWideText{wide}}},
                                                      {{1, 1}, {CellWideText{"\U0001F600"}}},
                                                      {{2, 0}, {CellText{""}}}}),
  };
  EXPECT_EQ(*got, want);
  EXPECT_EQ(read_xls(*write_ole2_compound_file({})), (std::vector<Sheet>{Sheet{"Sheet1", {}}}));

  // Files of other writers: the same stream unpadded in the mini stream,
  // and in 4096-byte sectors.
  const std::vector<Sheet> small{sheet("Mini", {{{0, 0}, {7}}, {{1, 2}, text_cell("seven")}})};
  const Bytes stream = stream_of(small);
  // Below the 4096-byte cutoff a stream belongs in the mini stream, which the first of the two
  // layouts relies on.
  ASSERT_LT(stream.size(), 4096u);
  for (const auto& [shift, mini] : {std::pair{9u, true}, std::pair{12u, false}}) {
    testing::CompoundFileWriter w(shift);
    w.stream(u"Workbook", stream, mini);
    // The stream is shorter than the usual cutoff but stored in ordinary sectors, so the header's
    // cutoff is set to 0; the reader has to use that field and not a fixed 4096.
    if (!mini) w.cutoff = 0;
    w.layout();
    EXPECT_EQ(read_xls(w.bytes()), small) << shift;
  }
}

// A BIFF8 workbook of one worksheet holding the given cell records, and an
// SST of the given body and CONTINUE bodies.
Bytes workbook(const std::vector<Rec>& cells, const std::vector<Bytes>& sst = {}, std::uint16_t version = 0x0600) {
  testing::BiffWriter w;
  w.bof(version, 5);
  const std::size_t field = w.boundsheet("S");
  // The first body goes into the SST record and the others into CONTINUE records directly behind
  // it, as a continued record must follow the one it extends.
  for (std::size_t i = 0; i < sst.size(); ++i) w.record(i == 0 ? 0x00FC : 0x003C, sst[i]);
  w.eof();
  // The worksheet starts where the globals end, so the offset can be filled in only now, before
  // the sheet's BOF is added.
  w.sheet_offset(field, static_cast<std::uint32_t>(w.size()));
  w.bof(version, 0x10);
  for (const Rec& r : cells) w.record(r.id, r.body);
  w.eof();
  return *pack_workbook_stream(w.take());
}

// The common start of a cell record: row, column and format index 0. The reader tests append the
// record's own fields through `rest`.
Bytes cell(std::uint16_t row, std::uint16_t column, const Bytes& rest) {
  Bytes b = ByteWriter().u16(row).u16(column).u16(0).take();
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// Anything but exactly one sheet is reported as a failure and gives an empty map, so the caller's
// comparison still runs without touching a missing sheet.
std::map<CellPosition, CellValue> cells_of(const Bytes& file) {
  const auto sheets = read_xls(file);
  if (!sheets || sheets->size() != 1) {
    ADD_FAILURE() << "not one sheet";
    return {};
  }
  return sheets->at(0).cells;
}

TEST(ReadXls, NumberRecords) {
  struct Case {
    std::uint32_t rk;
    CellValue want;
  };
  // Bit 1 marks a 30-bit integer and bit 0 a division by 100; without bit 1 the value is the top
  // of a double. 0x16 is 5 * 4 + 2, so 5; 0x0F is 3 * 4 + 3, so 3 / 100 = 0.03. 0xFFFFFFFE gives
  // -1 only when the shift keeps the sign.
  for (const Case& c : {Case{0x00000016, {5}}, Case{0x3FF00000, {1.0}}, Case{0x3FF00001, {0.01}},
                        Case{0x0000000F, {0.03}}, Case{0xFFFFFFFE, {-1}}}) {
    const auto got = cells_of(workbook({{0x027E, cell(1, 2, ByteWriter().u32(c.rk).take())}}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got.begin()->second, c.want) << std::hex << c.rk;
  }
  // MULRK: the last-column field must be there for the last value to count.
  ByteWriter mulrk;
  mulrk.u16(4).u16(10);
  // Each value takes six bytes, a format index and an RK number: 0x06, 0x0A and 0x0E are the
  // integers 1, 2 and 3.
  for (std::uint32_t v : {0x06u, 0x0Au, 0x0Eu}) mulrk.u16(0).u32(v);
  mulrk.u16(12);
  Bytes body = mulrk.take();
  EXPECT_EQ(cells_of(workbook({{0x00BD, body}})),
            (std::map<CellPosition, CellValue>{{{4, 10}, {1}}, {{4, 11}, {2}}, {{4, 12}, {3}}}));
  // Cuts the 24-byte body by its closing two-byte column field, which leaves 4 + 3 * 6 bytes and,
  // by the rule above, two cells.
  body.resize(22);
  EXPECT_EQ(cells_of(workbook({{0x00BD, body}})), (std::map<CellPosition, CellValue>{{{4, 10}, {1}}, {{4, 11}, {2}}}));

  // BOOLERR records (0x0205) end in a value and an error flag: {1, 0} is the boolean true and
  // reads as the integer 1, while {7, 1} is an error and makes no cell.
  EXPECT_EQ(cells_of(workbook({{0x0203, cell(0, 0, ByteWriter().f64(-2.5).take())},
                               {0x0203, cell(0, 1, Bytes(7))},  // short: no cell
                               {0x0205, cell(1, 0, {1, 0})},
                               {0x0205, cell(1, 1, {7, 1})}})),
            (std::map<CellPosition, CellValue>{{{0, 0}, {-2.5}}, {{1, 0}, {1}}}));
}

TEST(ReadXls, FormulaResults) {
  // A formula record has the six cell bytes, eight bytes of cached result and further fields
  // before the expression. Filling up to 20 bytes with zeros supplies those fields and no
  // expression.
  const auto formula = [](std::uint16_t column, Bytes result) {
    Bytes b = cell(0, column, result);
    b.resize(20);
    return Rec{0x0006, b};
  };
  // 0xFFFF in the last two bytes says that the result is not a number, and the first byte gives
  // its kind: 0 text, 1 boolean with its value in the third byte, 2 error, 3 empty text. For kind
  // 0 the text itself arrives in a following STRING record.
  const Bytes text_result{0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  const auto got = cells_of(workbook({
      formula(0, ByteWriter().f64(4.0).take()),
      formula(1, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}),
      formula(2, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}),
      formula(3, {2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF}),  // an error
      formula(4, text_result),
      {0x0207, ByteWriter().u16(2).u8(0).text("ok").take()},
      {0x0207, ByteWriter().u16(2).u8(0).text("no").take()},  // nothing pending
  }));
  // The first STRING record completes the formula in column 4. The second finds no formula waiting
  // and must not overwrite that result. The error in column 3 leaves no cell.
  EXPECT_EQ(got, (std::map<CellPosition, CellValue>{{{0, 0}, {CellFormula(CellValue{4.0})}},
                                                     {{0, 1}, {CellFormula(CellValue{1})}},
                                                     {{0, 2}, {CellFormula(CellValue{CellText{}})}},
                                                     {{0, 4}, {CellFormula(CellValue{CellText{"ok"}})}}}));
}

TEST(ReadXls, StringsLabelsAndTheSharedTable) {
  ByteWriter sst;
  sst.u32(3).u32(3);
  sst.u16(2).u8(0).text("ab");
  // Option bit 0x08 puts a count of formatting runs before the characters and four bytes per run
  // after them. If the run were not skipped, the next string would be read from the wrong place.
  sst.u16(2).u8(0x08).u16(1).text("cd").u32(0xDEADBEEF);  // rich text: one run skipped
  // The string declares four characters, but only one is in this record. The other three come from
  // `tail`, whose own option byte switches to 8-bit storage in the middle of the text.
  sst.u16(4).u8(1).u16(0x0416);
  const Bytes tail = ByteWriter().u8(0).text("xyz").take();  // 8-bit from here on
  const auto got = cells_of(workbook(
      {
          {0x00FD, cell(0, 0, ByteWriter().u32(0).take())},
          {0x00FD, cell(0, 1, ByteWriter().u32(1).take())},
          {0x00FD, cell(0, 2, ByteWriter().u32(2).take())},
          {0x00FD, cell(0, 3, ByteWriter().u32(3).take())},  // the table's size: no cell
          {0x0204, cell(1, 0, ByteWriter().u16(2).u8(1).u16(0xD83D).u16(0x0041).take())},
          {0x0204, cell(1, 1, ByteWriter().u16(5).u8(0).text("abc").take())},  // cut: no cell
      },
      {sst.take(), tail}));
  // One 16-bit stretch makes the whole text wide, although "xyz" was stored in 8 bits. The high
  // surrogate 0xD83D followed by "A" has no partner and becomes U+FFFD, while "A" is kept.
  EXPECT_EQ(got, (std::map<CellPosition, CellValue>{{{0, 0}, {CellText{"ab"}}},
                                                     {{0, 1}, {CellText{"cd"}}},
                                                     {{0, 2}, {CellWideText{"\u0416xyz"}}},
                                                     {{1, 0}, {CellWideText{"\uFFFDA"}}}}));
}

TEST(ReadXls, SheetListAndOlderVersions) {
  testing::BiffWriter w;
  w.bof(0x0600, 5);
  const std::size_t chart = w.boundsheet("Chart", 2);
  const std::size_t first = w.boundsheet("One");
  const std::size_t missing = w.boundsheet("Gone");
  const std::size_t second = w.boundsheet("Two");
  w.eof();
  // The chart entry gets the offset of a real worksheet, so only its type keeps it out of the
  // list; a reader that ignored the type would return a third sheet.
  for (std::size_t field : {chart, first}) w.sheet_offset(field, static_cast<std::uint32_t>(w.size()));
  w.bof(0x0600, 0x10).record(0x027E, cell(0, 0, ByteWriter().u32(6).take())).eof();
  // This offset lies past the end of the stream. Only that sheet is dropped, and those listed
  // after it are still read.
  w.sheet_offset(missing, 0x100000);
  w.sheet_offset(second, static_cast<std::uint32_t>(w.size()));
  w.bof(0x0600, 0x10).eof();
  auto sheets = read_xls(*pack_workbook_stream(w.take()));
  ASSERT_TRUE(sheets);
  ASSERT_EQ(sheets->size(), 2u);
  EXPECT_EQ(sheets->at(0).name, "One");
  EXPECT_EQ(sheets->at(0).cells.at({0, 0}), CellValue{1});
  EXPECT_EQ(sheets->at(1).name, "Two");

  // Version 0x0500: names and LABEL strings are Latin-1 bytes.
  testing::BiffWriter old;
  old.bof(0x0500, 5);
  // The sheet offset is the first field of the record body, so it stands four header bytes after
  // the point where the record is about to be written.
  const std::size_t field = old.size() + 4;
  // The length byte says 3 although four bytes follow: the name ends at the count, not at the end
  // of the record. In this version no option byte stands between the length and the characters.
  old.record(0x0085, ByteWriter().u32(0).u8(0).u8(0).u8(3).text("Caf\xE9").take());
  old.eof();
  old.sheet_offset(field, static_cast<std::uint32_t>(old.size()));
  old.bof(0x0500, 0x10).record(0x0204, cell(0, 0, ByteWriter().u16(2).text("\xE9z").take())).eof();
  sheets = read_xls(*pack_workbook_stream(old.take()));
  ASSERT_TRUE(sheets);
  ASSERT_EQ(sheets->size(), 1u);
  EXPECT_EQ(sheets->at(0).name, "Caf");
  EXPECT_EQ(sheets->at(0).cells.at({0, 0}), CellValue{CellText{"\u00e9z"}});
}

TEST(ReadXls, RefusesWorkbooksItCannotRead) {
  // Builds a workbook of globals alone, so acceptance or refusal depends on the first record's id
  // and the records passed in.
  const auto globals = [](std::uint16_t bof_id, std::vector<Rec> recs) {
    testing::BiffWriter w;
    w.record(bof_id, ByteWriter().u16(0x0600).u16(5).take());
    for (const Rec& r : recs) w.record(r.id, r.body);
    w.eof();
    return *pack_workbook_stream(w.take());
  };
  EXPECT_TRUE(read_xls(globals(0x0809, {})));
  EXPECT_TRUE(read_xls(globals(0x0409, {})));
  EXPECT_FALSE(read_xls(globals(0x0000, {})));
  // BOUNDSHEET bodies cut at successive fields. Five bytes end before the sheet type; six or seven
  // zero bytes announce a worksheet without a complete name; the last one declares three
  // characters and holds two. Unlike a bad offset, which costs one sheet, a damaged worksheet
  // entry refuses the workbook.
  EXPECT_FALSE(read_xls(globals(0x0809, {{0x0085, Bytes(5)}})));
  EXPECT_TRUE(read_xls(globals(0x0809, {{0x0085, Bytes{0, 0, 0, 0, 0, 2}}})));  // a chart: not looked at
  EXPECT_FALSE(read_xls(globals(0x0809, {{0x0085, Bytes(6)}})));
  EXPECT_FALSE(read_xls(globals(0x0809, {{0x0085, Bytes(7)}})));
  EXPECT_FALSE(read_xls(globals(0x0809, {{0x0085, Bytes{0, 0, 0, 0, 0, 0, 3, 0, 'a', 'b'}}})));
  // The shared-string table needs eight bytes for its two counts.
  EXPECT_FALSE(read_xls(globals(0x0809, {{0x00FC, Bytes(7)}})));
  EXPECT_FALSE(read_xls(Bytes(600)));

  // Sheets that all point at one large sheet would cost the sheet's size
  // each: past a few times the stream the read gives up.
  testing::BiffWriter w;
  w.bof(0x0600, 5);
  std::vector<std::size_t> fields;
  for (int i = 0; i < 64; ++i) fields.push_back(w.boundsheet("S"));
  w.eof();
  for (std::size_t f : fields) w.sheet_offset(f, static_cast<std::uint32_t>(w.size()));
  w.bof(0x0600, 0x10);
  // A record is 14 bytes, so the shared sheet is about 280,000 bytes long and walking it for 64
  // entries would cover some 18 million bytes.
  for (int i = 0; i < 20'000; ++i) w.record(0x027E, cell(static_cast<std::uint16_t>(i), 0, Bytes(4)));
  w.eof();
  EXPECT_FALSE(read_xls(*pack_workbook_stream(w.take())));
}


// Surrogate pairs placed on every side of the 8224-byte record boundaries:
// the writer keeps each pair in one record, so every record's characters
// decode on their own and the texts read back whole.
TEST(WriteXls, SurrogatePairsNeverSplitAcrossRecords) {
  // With two-byte units the first record takes 4106 units of the first text and a full CONTINUE
  // record 4111 more, so unpaired text would break at units 4106 and 8217. The lengths place the
  // three pairs just before, across and just after those two points.
  for (std::size_t before : {4103u, 4104u, 4105u, 4106u, 4107u, 8213u, 8214u, 8215u}) {
    SCOPED_TRACE(before);
    std::string text;
    for (std::size_t i = 0; i < before; ++i) text += "\u0416";
    for (int i = 0; i < 3; ++i) text += "\U0001F600";
    for (int i = 0; i < 5000; ++i) text += "\u0436";
    // The second text begins wherever the first one ended inside a record and is two units longer,
    // so its breaks fall at other places.
    const std::vector<Sheet> written{sheet("S", {{{0, 0}, text_cell(text)}, {{0, 1}, text_cell("\U0001F601" + text)}})};
    const Bytes stream = stream_of(written);
    const auto all = records(stream);
    bool first = true;
    for (const Rec& r : all) {
      if (r.id != 0x00FC && r.id != 0x003C) continue;
      // A continued body starts with its option byte when a text goes on;
      // its last unit is never a high surrogate.
      const std::size_t skip = first ? 8 : 0;
      first = false;
      ASSERT_GE(r.body.size(), skip + 2);
      const std::uint16_t last = u16_at(r.body, r.body.size() - 2);
      EXPECT_FALSE(last >= 0xD800 && last < 0xDC00) << "record ends inside a pair";
      if (r.id == 0x003C) {
        const std::uint16_t next = u16_at(r.body, 1);
        EXPECT_FALSE(next >= 0xDC00 && next < 0xE000) << "record starts inside a pair";
      }
    }
    const auto got = read_xls(*pack_workbook_stream(stream));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->at(0).cells.at({0, 0}), CellValue{CellWideText{text}});
    EXPECT_EQ(got->at(0).cells.at({0, 1}), CellValue{CellWideText{"\U0001F601" + text}});
  }
}

// A formula's text result longer than one record goes on in CONTINUE
// records, each starting with an option byte.
TEST(ReadXls, FormulaTextsGoOnInContinueRecords) {
  Bytes formula = cell(2, 3, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF});
  formula.resize(20);
  std::string want;
  ByteWriter first;
  // 9000 counts units over the three records: 4000 wide, 4000 narrow, then a surrogate pair
  // counted as two and 998 more. A pair counted as one character would leave the text one unit
  // short.
  first.u16(9000).u8(1);
  for (int i = 0; i < 4000; ++i) {
    first.u16(0x0416);
    want += "\u0416";
  }
  ByteWriter second;
  second.u8(0);  // the rest in 8-bit characters
  for (int i = 0; i < 4000; ++i) {
    second.u8('a');
    want += "a";
  }
  ByteWriter third;
  third.u8(1).u16(0xD83D).u16(0xDE00);  // 16-bit again, one pair
  want += "\U0001F600";
  for (int i = 0; i < 998; ++i) {
    third.u16('z');
    want += "z";
  }
  // The number cell behind the last CONTINUE record shows that the reader goes on at the right
  // record after joining the text.
  const auto got = cells_of(workbook({{0x0006, formula},
                                      {0x0207, first.take()},
                                      {0x003C, second.take()},
                                      {0x003C, third.take()},
                                      {0x027E, cell(4, 0, ByteWriter().u32(0x16).take())}}));
  EXPECT_EQ(got, (std::map<CellPosition, CellValue>{{{2, 3}, {CellFormula(CellValue{CellWideText{want}})}},
                                                     {{4, 0}, {5}}}));
}

// The 8-bit texts of older workbooks (sheet names and LABEL strings) are
// read in the code page their CODEPAGE record names.
TEST(ReadXls, EightBitTextsFollowTheCodePage) {
  // An empty `code_page` leaves the CODEPAGE record out, which is not the same as a record naming
  // 0.
  struct Case {
    std::optional<std::uint16_t> code_page;
    std::string bytes;
    std::string text;
  };
  // The bytes are chosen where the code pages disagree: 0x80 to 0x9F are control characters in
  // Latin-1 but mostly printable in 1252, and 0xE8 is a different letter in 1250 and 1251.
  const std::vector<Case> cases{
      {1252, "\x80\x82\x93\x9F\xE9", "\u20AC\u201A\u201C\u0178\u00E9"},
      {std::nullopt, "\x80\x8A\xE9", "\u20AC\u0160\u00E9"},
      {32769, "\x99", "\u2122"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2\x88", "\u041F\u0440\u0438\u0432\u0435\u0442\u20AC"},
      {1250, "\x8A\xB9\xE8", "\u0160\u0105\u010D"},
      {1253, "\xC1\xAA", "\u0391\uFFFD"},  // 0xAA is unassigned in 1253
      {10000, "\x80\xE9", "\u0080\u00E9"},  // not known here: byte for byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page.value_or(0));
    testing::BiffWriter w;
    w.bof(0x0500, 5);
    if (c.code_page) w.record(0x0042, ByteWriter().u16(*c.code_page).take());
    const std::size_t field = w.size() + 4;
    w.record(0x0085, ByteWriter().u32(0).u8(0).u8(0).u8(static_cast<std::uint8_t>(c.bytes.size())).text(c.bytes).take());
    w.eof();
    w.sheet_offset(field, static_cast<std::uint32_t>(w.size()));
    w.bof(0x0500, 0x10)
        .record(0x0204, cell(0, 0, ByteWriter().u16(static_cast<std::uint16_t>(c.bytes.size())).text(c.bytes).take()))
        .eof();
    const auto sheets = read_xls(*pack_workbook_stream(w.take()));
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->size(), 1u);
    EXPECT_EQ(sheets->at(0).name, c.text);
    // The cell kind follows the 8-bit storage and not the decoded text: the Cyrillic text of code
    // page 1251 comes back as `CellText` although its characters lie above U+00FF.
    EXPECT_EQ(sheets->at(0).cells.at({0, 0}), CellValue{CellText{c.text}});
  }
}

// Cells naming one shared string share its one copy, and the read counts
// that copy once: workbooks that fan a text out over many cells read whole
// however many cells name it, this system's own among them.
TEST(ReadXls, SharedStringsFanOutWithinTheTextLimit) {
  struct Case {
    std::size_t cells;
    std::size_t length;
  };
  // Counted per cell, the last three cases would pass the limit of 536,870,912 bytes: 8,193 *
  // 65,535 is 536,928,255, just over it, and 300,000 * 2,000 is 600 million. They read back only
  // because the text is counted once.
  for (const Case& c : {Case{2'000, 2'000}, Case{82, 65'535}, Case{3'000, 1'512}, Case{100'000, 2'000},
                        Case{300'000, 2'000}, Case{8'193, 65'535}, Case{65'536, 65'535}}) {
    SCOPED_TRACE(c.cells);
    Sheet s{"S", {}};
    const CellValue text = text_cell(std::string(c.length, 'q'));
    // Fills column 0 down to row 65535 before starting the next column, so positions stay distinct
    // and inside the limits: cell 70,000 lands at row 4,464 of column 1.
    for (std::size_t i = 0; i < c.cells; ++i)
      s.cells.emplace(CellPosition{static_cast<std::uint32_t>(i % 65'536), static_cast<std::uint32_t>(i / 65'536)},
                      text);
    const auto file = write_ole2_compound_file({s});
    ASSERT_TRUE(file);
    const auto got = read_xls(*file);
    if (!got) {
      ADD_FAILURE() << "refused";
      // Going on to the next case reports every refused size in one run, where an ASSERT would
      // stop at the first.
      continue;
    }
    EXPECT_EQ(got->at(0), s);
    // One copy of the text, however many cells.
    const void* storage = std::get<CellText>(got->at(0).cells.begin()->second.value).text.storage();
    // Equal texts would also compare equal as separate copies, so the storage addresses are
    // compared to prove the sharing.
    for (const auto& [at, cell] : got->at(0).cells) ASSERT_EQ(std::get<CellText>(cell.value).text.storage(), storage);
  }
}

// An older workbook of one sheet whose formulas have the given text results,
// each STRING record's body split into CONTINUE records of at most 2,080
// bytes as those versions keep records; a number cell follows each formula.
Bytes old_formula_workbook(const std::vector<std::pair<std::uint16_t, std::string>>& results) {
  testing::BiffWriter w;
  w.bof(0x0500, 5);
  w.record(0x0042, ByteWriter().u16(1252).take());
  const std::size_t field = w.old_boundsheet("Formeln");
  w.eof();
  w.sheet_offset(field, static_cast<std::uint32_t>(w.size()));
  w.bof(0x0500, 0x10);
  for (std::uint16_t row = 0; row < results.size(); ++row) {
    // A result that announces text, with the text to follow in the STRING record.
    Bytes formula = cell(row, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF});
    formula.resize(20);
    w.record(0x0006, formula);
    const auto& [count, bytes] = results[row];
    // The count is written as given, independent of the number of bytes, so a test can declare
    // more characters than the records hold.
    w.continued(0x0207, ByteWriter().u16(count).text(bytes).take(), 2'080);
    w.record(0x0203, cell(row, 1, ByteWriter().f64(row).take()));
  }
  w.eof();
  return *pack_workbook_stream(w.take());
}

// In the older versions a formula's text result goes on in CONTINUE records
// too, which hold nothing but further 8-bit characters: no option byte.
TEST(ReadXls, OlderFormulaTextsGoOnInContinueRecords) {
  const auto repeated = [](std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  struct Case {
    std::uint16_t count;
    std::string bytes;
    std::string text;
  };
  // The two-byte count shares the first record with the text, so 2,078 characters fill its 2,080
  // bytes and need no CONTINUE. The accented letters and the euro sign sit throughout the long
  // texts, so a byte wrongly taken for an option byte would shift or drop characters visibly.
  // 65,535 is the largest count the field can hold.
  const std::vector<Case> cases{
      {5, "short", "short"},
      {2'078, std::string(2'078, 'x'), std::string(2'078, 'x')},  // fills the STRING record exactly
      {8'000, repeated("ab\xE9\x80", 2'000), repeated("ab\u00e9\u20ac", 2'000)},
      {20'001, repeated("0123456789", 2'000) + "9", repeated("0123456789", 2'000) + "9"},
      {40'000, repeated("=SUMME(A1)\xFC", 3'636) + "0123", repeated("=SUMME(A1)\u00fc", 3'636) + "0123"},
      {65'535, std::string(65'535, 'z'), std::string(65'535, 'z')},
  };
  std::vector<std::pair<std::uint16_t, std::string>> results;
  for (const Case& c : cases) results.emplace_back(c.count, c.bytes);
  auto got = cells_of(old_formula_workbook(results));
  for (std::uint32_t row = 0; row < cases.size(); ++row) {
    SCOPED_TRACE(cases[row].count);
    const auto formula = got.find({row, 0});
    // A missing cell is reported without ending the loop, so the remaining lengths are still
    // checked.
    if (formula == got.end()) ADD_FAILURE() << "no cell";
    else EXPECT_EQ(formula->second, CellValue{CellFormula(CellValue{CellText{cases[row].text}})});
    // The CONTINUE records are the formula's: the cell after them is read.
    EXPECT_TRUE(got.contains({row, 1}) && got.at({row, 1}) == CellValue{static_cast<double>(row)});
  }
  // Records that hold fewer characters than the count give no cell.
  got = cells_of(old_formula_workbook({{9'000, std::string(8'999, 'm')}}));
  EXPECT_EQ(got, (std::map<CellPosition, CellValue>{{{0, 1}, {0.0}}}));
}
}  // namespace
}  // namespace ziz::game
