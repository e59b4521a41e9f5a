/*
 * Checks the message, note and terminal readers. Each table test writes sample records with the
 * test writer, reads them back and compares whole tables, then decodes a short hand-written byte
 * string to pin the field order and presence bytes. The last test feeds in malformed records and
 * compares the exact fault text.
 */
#include "ziz/snap/gamedata/messages.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata2_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Builds a condition with one form argument, giving the message and terminal samples a non-empty
// condition list to carry.
Condition is_id(std::uint32_t form) {
  Condition c;
  c.function = 72;
  c.params = {ArgValue(Value(form))};
  c.operand = 1.0;
  return c;
}

// Success gives "ok", so a read that should have failed shows as a mismatch with the expected
// message.
template <class F>
std::string error_of(const Bytes& in, F&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

TEST(Messages, MessageTable) {
  MessageData m;
  m.text_a = "Title";
  m.shown_text = "You feel the power armor's weight.";
  // Three buttons and two condition lists read as stored.
  m.buttons = {"Yes", "No", "Maybe"};
  // The first button has one condition, the second an empty list and the third no list at all.
  m.button_conditions = {{is_id(0x14)}, {}};
  m.flag = true;
  m.number_b = 0xFFFFFFFF;
  // Form 0x1 appears twice with the same message, so a repeated key must be accepted; being equal,
  // the two do not show which one is kept.
  const std::vector<std::pair<FormId, MessageData>> entries{{0x1, m}, {0x2, MessageData{}}, {0x1, m}};
  SnapWriter w;
  testing::write_message_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_message_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_message_map), std::nullopt);
  // No first number: its presence byte is followed at once by the second's.
  auto bare = read_all(Bytes{0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x05}, read_message).value();
  // The flag byte is 3: any nonzero byte tried in these tests reads as true, not just 1.
  EXPECT_TRUE(bare.flag);
  EXPECT_EQ(bare.number_a, std::nullopt);
  EXPECT_EQ(bare.number_b, 5u);
}

TEST(Messages, NoteTable) {
  // The third field is absent and the fourth present, so swapping the two optional texts would
  // show. The two numbers differ for the same reason.
  NoteData voice{"Log", 3, std::nullopt, "Speaker", 0x100, 0x200, {0x10, 0x11}};
  const std::vector<std::pair<FormId, NoteData>> entries{{0x5, voice}, {0x6, NoteData{}}};
  SnapWriter w;
  testing::write_note_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_note_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_note_map), std::nullopt);
  // Text "a", type 2, no texts, numbers by presence bytes 9 and 1, no quests.
  auto note = read_all(Bytes{0x01, 0x01, 'a', 0x02, 0x00, 0x00, 0x09, 0x07, 0x01, 0x08, 0x00}, read_note).value();
  // Presence byte 9 counts as present just as 1 does, so the value after it, 7, becomes the first
  // number.
  EXPECT_EQ(note, (NoteData{"a", 2, std::nullopt, std::nullopt, 7, 8, {}}));
}

TEST(Messages, TerminalTable) {
  TerminalData t;
  // The first text is optional and the second is not: an empty second text is stored as a zero
  // length, with no presence byte before it.
  t.text_a = "Welcome to RobCo";
  t.text_b = "";
  t.byte_a = 0xFF;
  t.byte_b = 1;
  t.byte_c = 2;
  t.number = 0x77;
  // One item has a note and no submenu, the other the reverse, so mixing up the two optional forms
  // would fail the comparison. UINT64_MAX needs the full 64-bit width.
  t.items = {TerminalMenuItem{"Open", "Opening...", 0x3, 0x500, std::nullopt, {is_id(7)}, UINT64_MAX},
             TerminalMenuItem{"Sub", "", 0, std::nullopt, 0x600, {}, std::nullopt}};
  const std::vector<std::pair<FormId, TerminalData>> entries{{0x9, t}, {0xA, TerminalData{}}};
  SnapWriter w;
  testing::write_terminal_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_terminal_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_terminal_map), std::nullopt);
  // No first text, "b", bytes 7, 8 and 9, number 10, no items.
  EXPECT_EQ(read_all(Bytes{0x00, 0x01, 'b', 0x07, 0x08, 0x09, 0x01, 0x0A, 0x00}, read_terminal).value(),
            (TerminalData{std::nullopt, "b", 7, 8, 9, 10, {}}));
  // A menu item whose note presence byte is 7, then submenu 2, no
  // conditions, wide number 300.
  auto item = read_all(Bytes{0x01, 'a', 0x00, 0x04, 0x07, 0x01, 0x01, 0x02, 0x00, 0x01, 0xAC, 0x02},
                       read_terminal_item)
                  .value();
  // Byte 7 marks the note as present and the next byte, 1, is its value. The wide number is the
  // varint AC 02: 0x2C is 44, plus 2 times 128, makes 300.
  EXPECT_EQ(item, (TerminalMenuItem{"a", "", 4, 1, 2, {}, 300}));
}

TEST(Messages, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    Result<int> (*read)(SnapReader&);
    std::string expect;
  };
  // Discards the decoded record and returns 0, so the three readers share one function type and
  // only their faults matter.
  auto terminal = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_terminal(r)), 0; };
  auto message = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_message(r)), 0; };
  auto note = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_note(r)), 0; };
  // Faults deep inside a record must surface with their message unchanged. In the first case 0xC3
  // opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. The numeric cases use
  // 4294967296, one more than 32 bits hold.
  const Case cases[] = {
      {"terminal text not UTF-8", {0x00, 0x02, 0xC3, 0x28}, terminal, "bad UTF-8"},
      // A fault in the second item ends the terminal.
      {"menu item note past 32 bits",
       SnapWriter().present(false).string("").u8(0).u8(0).u8(0).present(false).count(2).string("").string("")
           .u8(0).present(false).present(false).count(0).present(false).string("").string("").u8(0).present(true)
           .varint(4294967296ull).take(),
       terminal, "out of range for u32"},
      {"button condition fault",
       SnapWriter().present(false).present(false).count(0).count(1).count(1).variant(9).take(), message,
       "Cmp: no variant 9"},
      {"note quest past 32 bits",
       SnapWriter().present(false).u8(0).present(false).present(false).present(false).present(false).count(1)
           .varint(4294967296ull).take(),
       note, "out of range for u32"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.in, c.read), c.expect) << c.name;
}

}  // namespace
}  // namespace ziz::snap
