/*
 * Checks the leveled-list, casino and text-list readers in three ways. Tables built in memory are
 * written with the test writer, read back and compared. Hand-written bytes pin the stream layout
 * itself, which a round trip cannot do if writer and reader share a mistake. Malformed input must
 * give an exact fault message, and a threaded test checks that equal labels end up as one stored
 * string.
 */
#include "ziz/snap/gamedata/leveled.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "testing/snap_gamedata2_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Gives the fault message, or "ok" when the read succeeds, so a case that wrongly passes shows up
// as a plain text mismatch.
template <class F>
std::string error_of(const Bytes& in, F&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

TEST(Leveled, ListTable) {
  // Values sit at their limits: level 65535 and form 0xFFFFFFFF are the largest their fields hold,
  // and chance 200 shows that a percentage above 100 is not clamped.
  const std::vector<std::pair<FormId, LeveledListData>> entries{
      {0x1, LeveledListData{200, true, {{1, 0x100}, {65535, 0xFFFFFFFF}, {3, 0x300}}, {2}, 0x05}},
      // More counts than entries are kept as read.
      {0x2, LeveledListData{0, false, {}, {4, 5}, 0xFF}},
      {0x3, LeveledListData{}},
  };
  SnapWriter w;
  testing::write_leveled_list_map(w, entries);
  auto lists = read_all(w.data(), read_leveled_list_map);
  // Stops the test here on a fault, since the lines below dereference the result.
  ASSERT_TRUE(lists) << lists.error().message;
  EXPECT_EQ(*lists, testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_leveled_list_map), std::nullopt);
  // Three entries, one count: 2, then 1 and 1.
  const LeveledListData& l = lists->at(0x1);
  EXPECT_EQ((std::array{leveled_entry_count(l, 0), leveled_entry_count(l, 1), leveled_entry_count(l, 2)}),
            (std::array<std::uint16_t, 3>{2, 1, 1}));
  // Chance 50, flag byte 7 (true), one entry (level 2, form 3), no counts, flags 9.
  EXPECT_EQ(read_all(Bytes{0x32, 0x07, 0x01, 0x02, 0x03, 0x00, 0x09}, read_leveled_list).value(),
            (LeveledListData{50, true, {{2, 3}}, {}, 9}));
}

TEST(Leveled, CasinoTable) {
  CasinoData c;
  // The fractions 0.75 and 1.5 are exact in binary, so the whole-struct comparison with == needs
  // no tolerance.
  c.casino_text = "Tops";
  c.shuffle_percent = 0.75f;
  c.blackjack_payout = 1.5f;
  c.num_decks = 6;
  c.max_winnings = 0xFFFFFFFF;
  // The first form stays absent while the second is set, so reading the two in the wrong order
  // would show.
  c.casino_form_2 = 0x10;
  c.blackjack_stand_17 = true;
  c.casino_text_1 = "a";
  // Present but empty, which must stay distinct from the absent second text: an optional holding
  // "" does not equal nullopt.
  c.casino_text_3 = "";
  // Distinct stops reveal a slip in order, and the last is the largest 32-bit value.
  c.reel_stops = {1, 2, 3, 4, 5, 6, 0xFFFFFFFF};
  c.casino_text_4 = "slots";
  c.casino_texts = {"x", "y"};
  const std::vector<std::pair<FormId, CasinoData>> entries{{0x7, c}, {0x8, CasinoData{}}};
  SnapWriter w;
  testing::write_casino_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_casino_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_casino_map), std::nullopt);
  // "Tops", 1.0 and 2.0, 3 decks, winnings 4, forms absent and 5, stands on
  // 17 by byte 2, texts absent, "a", absent, reels 1 to 7, no fourth text,
  // one text "z".
  CasinoData want;
  want.casino_text = "Tops";
  want.shuffle_percent = 1.0f;
  want.blackjack_payout = 2.0f;
  want.num_decks = 3;
  want.max_winnings = 4;
  want.casino_form_2 = 5;
  want.blackjack_stand_17 = true;
  want.casino_text_2 = "a";
  want.reel_stops = {1, 2, 3, 4, 5, 6, 7};
  want.casino_texts = {"z"};
  // Floats are stored low byte first: 00 00 80 3F is 0x3F800000, which is 1.0, and 00 00 00 40 is
  // 0x40000000, which is 2.0. The integers here are varints, so small ones take a single byte.
  EXPECT_EQ(read_all(Bytes{0x04, 'T', 'o', 'p', 's', 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x03, 0x04,
                           0x00, 0x01, 0x05, 0x02, 0x00, 0x01, 0x01, 'a', 0x00, 1, 2, 3, 4, 5, 6, 7, 0x00, 0x01,
                           0x01, 'z'},
                     read_casino)
                .value(),
            want);
  // The seven reel stops are seven varints with no count.
  EXPECT_EQ(read_all(Bytes{1, 2, 3, 4, 5, 6, 0x80, 0x01}, read_u32_seven).value(),
            (std::array<std::uint32_t, 7>{1, 2, 3, 4, 5, 6, 128}));
}

TEST(Leveled, TextListRecords) {
  // The first and third records share a label, for the identity check below, while the second has
  // no labelled text. UINT64_MAX checks that the number keeps its full 64 bits.
  const std::vector<TextListsRecord> records{
      TextListsRecord{"a", "b", LabelledText{UINT64_MAX, InternedText::intern("label"), "t"}, {"1", "2"}, {}},
      TextListsRecord{"", "", std::nullopt, {}, {"3"}},
      TextListsRecord{"c", "d", LabelledText{0, InternedText::intern("label"), ""}, {}, {}},
  };
  SnapWriter w;
  testing::write_record_list_104(w, records);
  auto read = read_all(w.data(), read_record_list_104);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, records);
  EXPECT_EQ(testing::truncation_fault(w.data(), read_record_list_104), std::nullopt);
  // Equal label bytes are one stored text.
  EXPECT_EQ(&(*read)[0].labelled->label.text(), &(*read)[2].labelled->label.text());
  // Labelled text absent: the presence byte is followed at once by the lists.
  EXPECT_EQ(read_all(Bytes{0x00, 0x00, 0x00, 0x01, 0x01, 'z', 0x00}, read_text_lists_record).value(),
            (TextListsRecord{"", "", std::nullopt, {"z"}, {}}));
}

// Eight threads intern the same bytes at about the same time; a lookup and insert that were not
// one locked step could give them different addresses.
TEST(Leveled, InterningAcrossThreads) {
  // Sized before the threads start and never resized, so each thread writes its own element and
  // needs no lock.
  std::vector<const std::string*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&seen, i] {
      auto t = read_all(Bytes{0x04, 'V', 'e', 'g', 'a'}, read_interned_text);
      // The pointer outlives `t`, since the string belongs to the process-wide set and `t` merely
      // refers to it.
      seen[i] = &t.value().text();
    });
  }
  // Joining comes before the reads of `seen`: it makes each thread's write visible here, and
  // destroying a thread that is still joinable would end the program.
  for (auto& t : threads) t.join();
  for (const std::string* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(*seen[0], "Vega");
  // Identity follows the exact bytes, so a difference in case gives two texts.
  EXPECT_FALSE(InternedText::intern("Vega") == InternedText::intern("vega"));
}

TEST(Leveled, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    Result<int> (*read)(SnapReader&);
    std::string expect;
  };
  // The comma drops the decoded value and returns 0, so readers with different result types fit
  // one signature while faults still pass through.
  auto leveled = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_leveled_list(r)), 0; };
  auto casino = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_casino(r)), 0; };
  auto record = [](SnapReader& r) -> Result<int> { return ZIZ_TRY(read_text_lists_record(r)), 0; };
  // Each number is one past its limit: 65536 for 16 bits, 4294967296 for 32. The reel case puts
  // two good stops before the bad one, so the fault arises inside the array loop. The label is one
  // byte long, and 0xC0 never occurs in valid UTF-8.
  const Case cases[] = {
      {"level past 16 bits", SnapWriter().u8(0).u8(0).count(1).varint(65536).take(), leveled, "out of range for u16"},
      {"form past 32 bits", SnapWriter().u8(0).u8(0).count(1).u16(1).varint(4294967296ull).take(), leveled,
       "out of range for u32"},
      {"count past 16 bits", SnapWriter().u8(0).u8(0).count(0).count(1).varint(65536).take(), leveled,
       "out of range for u16"},
      {"reel stop past 32 bits",
       SnapWriter().string("").f32(0).f32(0).u32(0).u32(0).present(false).present(false).boolean(false)
           .present(false).present(false).present(false).u32(1).u32(2).varint(4294967296ull).take(),
       casino, "out of range for u32"},
      {"label not UTF-8", SnapWriter().string("").string("").present(true).varint(1).count(1).u8(0xC0).take(), record,
       "bad UTF-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.in, c.read), c.expect) << c.name;
}

}  // namespace
}  // namespace ziz::snap
