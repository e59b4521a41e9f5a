/*
 * Checks the reader's primitives, RefId resolution, reading a whole save and adding change forms
 * to one. The container tests have FosWriter build a file and read it back; to damage one they
 * patch its bytes, often at the offsets the writer notes, so build() comes before any use of
 * w.offsets. Failures are compared by their full message, which makes the positions in them part
 * of what is checked.
 */
#include "ziz/save/fos/save.hpp"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "testing/fos_writer.hpp"

namespace ziz::save {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::FosBody;
using testing::FosRef;
using testing::FosWriter;

Bytes bytes(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

// Overwrites four bytes in the host's byte order with no bounds check: `at + 4` must not pass the
// end.
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A damaged file that reads after all gives "<ok>" and shows as a mismatch, where asking it for an
// error would be invalid.
std::string error_of(const Result<FosSave>& r) { return r ? std::string("<ok>") : r.error().message; }

TEST(FosPrimitives, VsvalWidthsAndFailures) {
  struct Case {
    Bytes in;
    std::uint32_t value;  // when `error` is empty
    std::size_t end;
    std::string error;
  };
  // The first byte's low two bits choose one, two or four bytes, and the little-endian number
  // shifted right by two is the value: 01 01 is 0x0101 = 257, and 257 >> 2 = 64. Low bits of 3 are
  // no width.
  const Case cases[] = {
      {bytes({0x04}), 1, 1, ""},
      {bytes({0x01, 0x01}), 64, 2, ""},
      {bytes({0x02, 0x00, 0x00, 0x01}), 0x400000, 4, ""},
      {bytes({0xFE, 0xFF, 0xFF, 0xFF}), 0x3FFFFFFF, 4, ""},
      {bytes({0x03}), 0, 0, "bad vsval at 0"},
      {bytes({}), 0, 0, "1 bytes past the end at 0"},
      {bytes({0x02, 0x00}), 0, 0, "4 bytes past the end at 0"},
      {bytes({0x01}), 0, 0, "2 bytes past the end at 0"},
  };
  for (const auto& c : cases) {
    FosReader r(c.in);
    auto v = r.read_vsval();
    if (c.error.empty()) {
      ASSERT_TRUE(v) << v.error().message;
      EXPECT_EQ(*v, c.value);
      EXPECT_EQ(r.position(), c.end);
    } else {
      ASSERT_FALSE(v);
      EXPECT_EQ(v.error().message, c.error);
      EXPECT_EQ(r.position(), 0u) << "a failed vsval consumes nothing";
    }
  }
}

TEST(FosPrimitives, StringsSeparatorsAndBounds) {
  // An empty text with a trailing separator has none after the length's '|'.
  {
    Bytes in = bytes({0x00, 0x00, '|', 0x42});
    FosReader r(in);
    auto s = r.read_string(true);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, "");
    EXPECT_EQ(r.position(), 3u);
  }
  // Texts are windows-1252, one character a byte.
  {
    // 0xE9 becomes U+00E9, two UTF-8 bytes, and 0x80 becomes the euro sign, three, so three
    // characters in the file give a text of 1 + 2 + 3 = 6 bytes.
    Bytes in = bytes({0x03, 0x00, '|', 'C', 0xE9, 0x80, '|'});
    FosReader r(in);
    EXPECT_EQ(r.read_string(true).value(), "C\xC3\xA9\xE2\x82\xAC");
    EXPECT_TRUE(r.at_end());
  }
  {
    Bytes in = bytes({0x01, 0x00, ',', 'x'});
    FosReader r(in);
    EXPECT_EQ(r.read_string(false).error().message, "expected | at 2, found 0x2c");
  }
  {
    Bytes in = bytes({1, 2, 3, 4, 5, 6, 7});
    FosReader r(in);
    ASSERT_TRUE(r.skip(7));
    EXPECT_EQ(r.read_u8().error().message, "1 bytes past the end at 7");
    r.seek(100);  // past the end: every read fails there
    EXPECT_EQ(r.read_u32().error().message, "4 bytes past the end at 100");
    // 100 plus this count wraps round to 99 in 64 bits, so a bounds check that added them up would
    // let it through.
    EXPECT_EQ(r.take_bytes(0xFFFFFFFFFFFFFFFFull).error().message,
              "18446744073709551615 bytes past the end at 100");
    // Taking nothing there is no read: an empty span at the bytes' end.
    const auto none = r.take_bytes(0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(none->data(), in.data() + in.size());
  }
  // A count the bytes cannot hold fails where the first missing value starts.
  {
    Bytes in = bytes({1, 0, 0, 0, 2, 0, 0, 0, 9});
    FosReader r(in);
    EXPECT_EQ(r.read_u32_array(0xFFFFFFFFu).error().message, "4 bytes past the end at 8");
    FosReader ok(in);
    EXPECT_EQ(ok.read_u32_array(2).value(), (std::vector<std::uint32_t>{1, 2}));
  }
}

TEST(FosPrimitives, RefIdResolution) {
  FosSave save;
  save.form_ids = {0x0A, 0x0B};
  struct Case {
    Bytes in;
    std::optional<std::uint32_t> form;
    std::string error;
  };
  // The first byte's top two bits are the kind, the other 22 bits the value: 41 02 03 is kind 1
  // with value 0x010203. Index 2 gives the second form id, index 0 is no reference and no error,
  // and index 3 passes an array of two.
  const Case cases[] = {
      {bytes({0x00, 0x00, 0x00}), std::nullopt, ""},
      {bytes({0x00, 0x00, 0x02}), 0x0B, ""},
      {bytes({0x40, 0x00, 0x05}), 0x05, ""},
      {bytes({0x41, 0x02, 0x03}), 0x010203, ""},  // big-endian value
      {bytes({0x80, 0x00, 0x05}), 0xFF000005, ""},
      {bytes({0xC0, 0x00, 0x00}), std::nullopt, "reference of unknown kind 3"},
      {bytes({0x00, 0x00, 0x03}), std::nullopt, "reference 3 past the form ID array"},
  };
  for (const auto& c : cases) {
    FosReader r(c.in);
    const PackedRefId ref = r.read_ref_id().value();
    auto resolved = resolve_ref_id(save, ref);
    if (c.error.empty()) {
      ASSERT_TRUE(resolved) << resolved.error().message;
      EXPECT_EQ(*resolved, c.form);
    } else {
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error().message, c.error);
    }
    // Holds for the failing cases as well, whose `form` is nullopt: where resolve_ref_id gives an
    // error, form_id_or_none gives no reference.
    EXPECT_EQ(form_id_or_none(save, ref), c.form);
  }
}

// The forms cover the three length widths, and RefIds by index, by form id, created and
// unresolved; the last plugin name and one global entry are empty. Two tests spell out these
// values, so a change here has to be made there too.
FosWriter full_save() {
  FosWriter w;
  w.player_name = "Six";
  w.header_text = "hdr";
  w.location = "Primm";
  w.play_time = "12.05.09";
  w.header_number = 77;
  w.level = 12;
  w.screenshot_width = 2;
  w.screenshot_height = 1;
  w.screenshot = {1, 2, 3, 4, 5, 6};
  w.plugins = {"FalloutNV.esm", "DeadMoney.esm", ""};
  w.form_ids = {0x1234, 0x5678};
  w.trailing_ids = {9};
  w.globals_1 = {{3, {1, 2}}, {0, {}}};
  w.globals_2 = {{1001, {7}}};
  w.change_form(7, FosRef::index(2), 0x8, {0xAA});
  w.change_form(0, FosRef::created(5), 0x2, Bytes(300, 0xBB));  // u16 length
  w.change_form(9, FosRef::bad(), 0x4, {});                      // does not resolve
  w.change_forms.push_back({FosRef::form(0x42), 1, 50, {1, 2, 3}, 9, 2});  // u32 length
  return w;
}

Bytes bytes_of(ByteSpan s) { return Bytes(s.begin(), s.end()); }

TEST(FosContainer, ReadsBackWhatWasWritten) {
  FosWriter w = full_save();
  Bytes file = w.build();
  auto save = testing::read_fos_copy(file);
  // The bodies are views into the save's own copy, not into what it was read from.
  std::fill(file.begin(), file.end(), 0);
  file = Bytes();
  ASSERT_TRUE(save) << save.error().message;
  EXPECT_EQ(save->player_name, "Six");
  EXPECT_EQ(save->header_text, "hdr");
  EXPECT_EQ(save->location, "Primm");
  EXPECT_EQ(save->play_time, "12.05.09");
  EXPECT_EQ(save->header_number, 77u);
  EXPECT_EQ(save->level, 12u);
  EXPECT_EQ(save->screenshot_width, 2u);
  EXPECT_EQ(save->screenshot_height, 1u);
  EXPECT_EQ(save->screenshot, (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(save->plugins, (std::vector<std::string>{"FalloutNV.esm", "DeadMoney.esm", ""}));
  EXPECT_EQ(save->form_ids, (std::vector<std::uint32_t>{0x1234, 0x5678}));
  EXPECT_EQ(save->trailing_ids, (std::vector<std::uint32_t>{9}));
  ASSERT_EQ(save->global_data.size(), 3u);
  EXPECT_EQ(save->global_data[0].data_type, 3u);
  EXPECT_EQ(bytes_of(save->global_data[0].data), (Bytes{1, 2}));
  EXPECT_EQ(save->global_data[1].data_type, 0u);
  EXPECT_EQ(save->global_data[2].data_type, 1001u);
  ASSERT_EQ(save->change_forms.size(), 4u);
  const auto& cf = save->change_forms;
  EXPECT_EQ(cf[0].form_id, 0x5678u);
  EXPECT_EQ(cf[0].change_type, 7);
  EXPECT_EQ(cf[0].change_flags, 0x8u);
  EXPECT_EQ(bytes_of(save->body(cf[0])), (Bytes{0xAA}));
  EXPECT_EQ(cf[1].form_id, 0xFF000005u);
  EXPECT_EQ(bytes_of(save->body(cf[1])), Bytes(300, 0xBB));
  EXPECT_TRUE(save->body(cf[2]).empty());
  // An unresolved form stays in the index with id 0, so the forms after it keep their places.
  EXPECT_EQ(cf[2].form_id, 0u);
  EXPECT_EQ(cf[3].form_id, 0x42u);
  EXPECT_EQ(cf[3].change_type, 50);
  EXPECT_EQ(bytes_of(save->body(cf[3])), (Bytes{1, 2, 3}));

  // Copies and moves of the save keep the bytes alive.
  FosSave copy = *save;
  // Destroys the save the copy was made from. The copy's form_bytes still points at live bytes
  // because the copies share the buffer behind `file` and do not duplicate it.
  save = std::unexpected(Error{"gone"});
  EXPECT_EQ(bytes_of(copy.body(copy.change_forms[3])), (Bytes{1, 2, 3}));
  // Read in place, the views point into the caller's bytes, and none are kept.
  const Bytes lent = w.build();
  auto viewed = read_fos_in_place(lent);
  ASSERT_TRUE(viewed) << viewed.error().message;
  EXPECT_EQ(viewed->file, nullptr);
  const std::uint8_t* const body = viewed->body(viewed->change_forms[0]).data();
  EXPECT_TRUE(body >= lent.data() && body < lent.data() + lent.size());
  EXPECT_EQ(bytes_of(viewed->body(viewed->change_forms[0])), (Bytes{0xAA}));
}

// A save put together in memory holds copies of its forms' bodies; a copy of
// it that adds a form leaves the other's bodies where they were, and a save
// read in place that gains a form no longer needs the lent bytes for them.
TEST(FosContainer, FormsPutTogetherInMemoryKeepTheirBodies) {
  // The body's offset and length are left at 0, since add_change_form sets them. The flags have
  // the highest and lowest bit set, so a cut or shifted word would show.
  const auto head = [](std::uint32_t form_id, std::uint8_t type) {
    ChangeForm cf;
    cf.form_id = form_id;
    cf.change_flags = 0x80000001u;
    cf.change_type = type;
    return cf;
  };
  const auto bodies_of = [](const FosSave& s) {
    std::vector<Bytes> out;
    for (const ChangeForm& cf : s.change_forms) out.push_back(bytes_of(s.body(cf)));
    return out;
  };

  FosSave built;
  Bytes given = {1, 2, 3};
  ASSERT_TRUE(add_change_form(built, head(0x10, 0), given));
  ASSERT_TRUE(add_change_form(built, head(0x11, 63), {}));
  given.assign(given.size(), 0);  // the save holds its own copy
  FosSave copy = built;
  // `copy` shares the held bytes with `built`, so this add first gathers the bodies into a buffer
  // of its own. That leaves `built` the sole holder again, and its next add appends in place.
  ASSERT_TRUE(add_change_form(copy, head(0x12, 1), Bytes(5000, 0xCC)));
  // A body taken from the save's own bytes.
  ASSERT_TRUE(add_change_form(built, head(0x13, 2), built.body(built.change_forms[0])));
  // The third body was given as a span into the very buffer being appended to, which may move
  // during the insert; it comes out whole because add_change_form copies it first.
  EXPECT_EQ(bodies_of(built), (std::vector<Bytes>{{1, 2, 3}, {}, {1, 2, 3}}));
  EXPECT_EQ(bodies_of(copy), (std::vector<Bytes>{{1, 2, 3}, {}, Bytes(5000, 0xCC)}));
  EXPECT_EQ(copy.change_forms[1].change_type, 63u);
  EXPECT_EQ(copy.change_forms[2].form_id, 0x12u);
  EXPECT_EQ(copy.change_forms[2].change_flags, 0x80000001u);

  FosWriter w = full_save();
  Bytes lent = w.build();
  auto viewed = read_fos_in_place(lent);
  ASSERT_TRUE(viewed) << viewed.error().message;
  // No added buffer is held yet, so the four bodies read from the file are gathered before the
  // fifth goes in. Wiping the lent bytes then changes none of them.
  ASSERT_TRUE(add_change_form(*viewed, head(0x14, 7), Bytes{9}));
  std::fill(lent.begin(), lent.end(), 0);
  EXPECT_EQ(bodies_of(*viewed), (std::vector<Bytes>{{0xAA}, Bytes(300, 0xBB), {}, {1, 2, 3}, {9}}));
}

// A form's length word holds 26 bits: a body of that length or more keeps
// its length apart, and reads whole, beside short forms on either side,
// whether read, put together, or gathered when a read save gains a form.
TEST(FosContainer, LongBodiesReadWhole) {
  // 67108862 fits the length field, 67108863 is the mark itself and so goes to long_bodies, and
  // 67108864 needs 27 bits.
  for (const std::size_t length : {std::size_t{LONG_FORM_BODY} - 1, std::size_t{LONG_FORM_BODY},
                                   std::size_t{LONG_FORM_BODY} + 1}) {
    SCOPED_TRACE(length);
    FosWriter w;
    Bytes body(length, 0x5A);
    body.back() = 0xA5;
    w.change_form(7, 0x10, 0, {1, 2});
    w.change_form(8, 0x11, 0, body);
    w.change_form(9, 0x12, 0, {3});
    const Bytes file = w.build();
    const auto read = read_fos_in_place(file);
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->change_forms.size(), 3u);
    const ByteSpan got = read->body(read->change_forms[1]);
    EXPECT_EQ(got.size(), length);
    // Between the two starts lie the first body's 2 bytes and the 13 that open the second entry:
    // RefId 3, flags 4, type 1, version 1, length 4.
    EXPECT_EQ(got.data(), read->body(read->change_forms[0]).data() + 2 + 13);
    EXPECT_EQ(got.back(), 0xA5);
    EXPECT_EQ(read->body(read->change_forms[2]).size(), 1u);

    FosSave built;
    ASSERT_TRUE(add_change_form(built, ChangeForm{}, body));
    ASSERT_TRUE(add_change_form(built, ChangeForm{}, Bytes{4, 5}));
    EXPECT_EQ(built.body(built.change_forms[0]).size(), length);
    EXPECT_EQ(built.body(built.change_forms[0]).back(), 0xA5);
    EXPECT_EQ(built.body(built.change_forms[1]).size(), 2u);

    FosSave grown = *read;
    // Gathering moves the middle body from its file offset to offset 2, behind the first body. For
    // the two marked lengths, its size is found again because long_bodies is rebuilt with the new
    // offsets.
    ASSERT_TRUE(add_change_form(grown, ChangeForm{}, Bytes{6}));
    EXPECT_EQ(grown.body(grown.change_forms[1]).size(), length);
    EXPECT_EQ(grown.body(grown.change_forms[1]).back(), 0xA5);
    EXPECT_EQ(grown.body(grown.change_forms[2]).size(), 1u);
    EXPECT_EQ(grown.body(grown.change_forms[3]).size(), 1u);
  }
}

TEST(FosContainer, PluginNamesDoNotMoveTheLocationTable) {
  // A plugin block larger than its names: the table is read at the block end.
  FosWriter w;
  w.change_form(7, 0x10, 0x2, {});
  Bytes file = w.build();
  const std::size_t at = w.offsets.location_table;
  // The five bytes go in at the end of the block and push the location table and everything behind
  // it along by five. A reader that went straight on from the names would take them for the start
  // of the table.
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), 5, 0xEE);
  auto grow = [&](std::size_t off) {
    std::uint32_t v;
    std::memcpy(&v, file.data() + off, 4);
    v += 5;
    std::memcpy(file.data() + off, &v, 4);
  };
  grow(w.offsets.plugin_block);
  // The table itself has moved by five, hence at + 5. Slots 0, 2, 3 and 4 are file offsets and
  // grow too; slots 5 to 7 are counts and stay.
  for (int i : {0, 2, 3, 4}) grow(at + 5 + 4 * i);
  auto save = read_fos_in_place(file);
  ASSERT_TRUE(save) << save.error().message;
  EXPECT_EQ(save->change_forms.size(), 1u);
}

TEST(FosContainer, DamagedFilesFailWithTheirPositions) {
  struct Damaged {
    Bytes file;
    std::string error;
  };
  struct Case {
    const char* name;
    std::function<Damaged()> make;
  };
  const Case cases[] = {
      {"empty", [] { return Damaged{{}, "not a FO3SAVEGAME file"}; }},
      {"ten bytes", [] { return Damaged{testing::bytes_of("FO3SAVEGAM"), "not a FO3SAVEGAME file"}; }},
      {"wrong magic byte",
       [] {
         Bytes b = FosWriter().build();
         b[10] = 'e';
         return Damaged{b, "not a FO3SAVEGAME file"};
       }},
      {"no header size",
       [] { return Damaged{testing::bytes_of("FO3SAVEGAME\x01\x00"), "4 bytes past the end at 11"}; }},
      {"header past the end",
       [] {
         Bytes b = FosWriter().build();
         put_u32(b, 11, 0xFFFFFFF0u);
         return Damaged{b, "4294967280 bytes past the end at 15"};
       }},
      {"header positions are header-relative",
       [] {
         Bytes b = FosWriter().build();
         b[15 + 4] = ',';
         return Damaged{b, "expected | at 4, found 0x2c"};
       }},
      {"header cut inside the play time",
       [] {
         FosWriter w;
         Bytes b = w.build();
         const std::size_t size = w.offsets.screenshot - w.offsets.header;
         // The play time keeps 5 of its 7 bytes inside the header, and the read fails though the
         // file goes on: the header's cursor ends with the header.
         put_u32(b, 11, static_cast<std::uint32_t>(size - 2));
         // "1.02.03": 7 bytes from header offset size - 7.
         return Damaged{b, fmt::format("7 bytes past the end at {}", size - 7)};
       }},
      {"screenshot size overflows",
       [] {
         Bytes b = FosWriter().build();
         // Width and height lie at header offsets 70 and 75. Their product still fits 64 bits;
         // times three it does not.
         put_u32(b, 15 + 70, 0xFFFFFFFFu);
         put_u32(b, 15 + 75, 0xFFFFFFFFu);
         return Damaged{b, "a screenshot size past any file"};
       }},
      {"screenshot past the file",
       [] {
         Bytes b = FosWriter().build();
         put_u32(b, 15 + 70, 1000);
         put_u32(b, 15 + 75, 1000);
         return Damaged{b, "a header or screenshot size past any file"};
       }},
      {"no byte after an empty screenshot",
       [] {
         FosWriter w;
         Bytes b = w.build();
         b.resize(w.offsets.screenshot);
         return Damaged{b, fmt::format("1 bytes past the end at {}", w.offsets.screenshot)};
       }},
      {"zero plugins still need the separator",
       [] {
         FosWriter w;
         w.plugins = {};
         Bytes b = w.build();
         // The block's size takes four bytes and the plugin count one, so the separator is at + 5.
         b[w.offsets.plugin_block + 5] = 0;
         return Damaged{b, fmt::format("expected | at {}, found 0x00", w.offsets.plugin_block + 5)};
       }},
      {"form-id count of 2^32 - 1",
       [] {
         FosWriter w;
         Bytes b = w.build();
         put_u32(b, w.offsets.form_ids, 0xFFFFFFFFu);
         const std::size_t start = w.offsets.form_ids + 4;
         // Rounded down to whole values: with 10 bytes left after the count, two values fit and
         // the third fails at start + 8.
         return Damaged{b, fmt::format("4 bytes past the end at {}", start + (b.size() - start) / 4 * 4)};
       }},
      {"global table count of 2^32 - 1",
       [] {
         FosWriter w;
         w.global(3, {});
         Bytes b = w.build();
         put_u32(b, w.offsets.location_table + 20, 0xFFFFFFFFu);
         return Damaged{b, fmt::format("4 bytes past the end at {}", b.size())};
       }},
      {"global entry length past the end",
       [] {
         FosWriter w;
         w.globals_2 = {{3, {1}}};
         Bytes b = w.build();
         put_u32(b, w.offsets.globals_2 + 4, 0xFFFFFFFFu);
         return Damaged{b, fmt::format("4294967295 bytes past the end at {}", w.offsets.globals_2 + 8)};
       }},
      {"change-form count of 2^32 - 1",
       [] {
         FosWriter w;
         Bytes b = w.build();
         // Byte 28 of the table is slot 7, the change-form count. The message speaks of 3 bytes
         // because an entry starts with its RefId.
         put_u32(b, w.offsets.location_table + 28, 0xFFFFFFFFu);
         return Damaged{b, fmt::format("3 bytes past the end at {}", b.size())};
       }},
      {"bad length width",
       [] {
         FosWriter w;
         w.change_form(7, 0x10, 0, {});
         Bytes b = w.build();
         // Behind the RefId (3 bytes) and the flags (4) comes the type at + 7; both top bits set
         // make the width 3. The message names + 9, past the version at + 8.
         b[w.offsets.change_forms + 7] |= 0xC0;
         return Damaged{b, fmt::format("bad length width at {}", w.offsets.change_forms + 9)};
       }},
      {"change forms end before table 2",
       [] {
         FosWriter w;
         w.change_form(7, 0x10, 0, {1, 2});
         Bytes b = w.build();
         // The length byte is at + 9. Lowered from 2 to 1, it leaves the last body byte over, and
         // the forms end one short of table 2.
         b[w.offsets.change_forms + 9] = 1;  // a body one byte shorter
         return Damaged{b, fmt::format("the changed forms end at {}, not at table 2 ({})",
                                       w.offsets.globals_2 - 1, w.offsets.globals_2)};
       }},
  };
  for (const auto& c : cases) {
    const Damaged d = c.make();
    EXPECT_EQ(error_of(read_fos_in_place(d.file)), d.error) << c.name;
    EXPECT_EQ(error_of(read_fos_in_place(d.file)), d.error) << c.name;
  }
}

TEST(FosContainer, EmptyScreenshotAndUnresolvedFormsAreKept) {
  FosWriter w;
  w.form_ids = {};
  w.change_form(7, FosRef::index(5), 0, {});  // past the form-id array
  auto save = testing::read_fos_copy(w.build());
  ASSERT_TRUE(save) << save.error().message;
  EXPECT_TRUE(save->screenshot.empty());
  ASSERT_EQ(save->change_forms.size(), 1u);
  // The reader takes ids through form_id_or_none, which turns the failed reference into 0, where
  // resolve_ref_id would give an error; one unresolved form does not fail the whole save.
  EXPECT_EQ(save->change_forms[0].form_id, 0u);
}

}  // namespace
}  // namespace ziz::save
