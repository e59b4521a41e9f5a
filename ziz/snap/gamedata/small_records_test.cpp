/*
 * Checks the small record readers and the signed-key list cache. Each table is written by the test
 * writer, read back, compared with the expected table and passed to truncation_fault. Short byte
 * strings beside them fix details a round trip could hide, such as which bytes count as present or
 * true and which error a bad value gives. The last test also uses the cache after loading, through
 * insert and find.
 */
#include "ziz/snap/gamedata/small_records.hpp"

#include <gtest/gtest.h>

#include "testing/snap_gamedata2_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// Gives "ok" for a good read and the error's message otherwise, so that success and failure are
// compared the same way.
template <class F>
std::string error_of(const Bytes& in, F&& read) {
  auto res = read_all(in, read);
  return res ? "ok" : res.error().message;
}

// Uses the less plain forms of a condition, running on a reference and comparing with a global, so
// that conditions nested in a target are tested with more than default values.
Condition in_list(std::uint32_t list) {
  Condition c;
  c.function = 372;
  c.run_on = RunOnReference{0x7};
  c.params = {ArgValue(Value(list))};
  c.operand = GlobalOperand{0x33};
  return c;
}

TEST(SmallRecords, CaravanCardTable) {
  // Between them the cards cover both kinds of rank, with and without a number, both ends of the
  // suit range, and each optional text both present and absent.
  const std::vector<std::pair<FormId, CaravanCard>> entries{
      {0x1, CaravanCard{"Ten of Hearts", 0, Rank{0, 10}, "Tops", std::nullopt}},
      {0x2, CaravanCard{"Joker", 4, Rank{4, 0}, std::nullopt, "Lucky 38"}},
      {0x3, CaravanCard{}},
  };
  SnapWriter w;
  testing::write_caravan_card_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_caravan_card_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_caravan_card_map), std::nullopt);
  // Both texts absent: exactly two presence bytes after the rank.
  EXPECT_EQ(read_all(Bytes{0x00, 0x02, 0x03, 0x00, 0x00}, read_caravan_card).value(),
            (CaravanCard{"", 2, Rank{3, 0}, std::nullopt, std::nullopt}));
}

TEST(SmallRecords, Ranks) {
  struct Case {
    Bytes in;
    std::string expect;  // tag:number, or the error
  };
  // Tag 0 takes a second byte over its full range, up to 255. Tags 3 and 4 are complete in one
  // byte and leave the number at 0, and 5 is the first tag refused.
  const Case cases[] = {
      {{0x00, 0x0A}, "0:10"},
      {{0x00, 0xFF}, "0:255"},
      {{0x03}, "3:0"},
      {{0x04}, "4:0"},
      {{0x05}, "Rank: no variant 5"},
  };
  for (const Case& c : cases) {
    auto k = read_all(c.in, read_rank);
    EXPECT_EQ(k ? std::to_string(k->tag) + ":" + std::to_string(k->number) : k.error().message, c.expect);
  }
  // Empty text, then suit 5: the suit is refused before a rank is read, so the input can end
  // there.
  EXPECT_EQ(error_of(Bytes{0x00, 0x05}, read_caravan_card), "Suit: no variant 5");
  EXPECT_EQ(error_of(Bytes{0x00, 0x04, 0x01, 0x00, 0x00}, read_caravan_card), "ok");
  // Suit 4 is the last one accepted, so reading goes on and the error names the rank instead.
  EXPECT_EQ(error_of(Bytes{0x00, 0x04, 0x07}, read_caravan_card), "Rank: no variant 7");
}

TEST(SmallRecords, ActorValueTextTable) {
  // The second text of the first entry is two spaces and must come back untouched: choosing
  // between the texts is not the reader's work.
  const std::vector<std::pair<FormId, ActorValueTexts>> entries{
      {0x2C2, ActorValueTexts{"Strength", "  ", "STR", "Raw physical power."}},
      {0x2C3, ActorValueTexts{}},
  };
  SnapWriter w;
  testing::write_actor_value_text_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_actor_value_text_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_actor_value_text_map), std::nullopt);
  // The fourth text absent: one zero byte after the third.
  EXPECT_EQ(read_all(Bytes{0x01, 'a', 0x00, 0x01, 'c', 0x00}, read_actor_value_info).value(),
            (ActorValueTexts{"a", "", "c", std::nullopt}));
}

TEST(SmallRecords, FourFlagRecordTable) {
  // Takes the unsigned number to its maximum and the signed one to its minimum, and gives the two
  // records opposite flags so that a flag read out of place shows up.
  const std::vector<std::pair<FormId, FourFlagRecord>> entries{
      {0x1, FourFlagRecord{0xFFFFFFFF, INT32_MIN, true, false, true, false}},
      {0x2, FourFlagRecord{std::nullopt, -1, false, true, false, true}},
  };
  SnapWriter w;
  testing::write_four_flag_record_map(w, entries);
  EXPECT_EQ(read_all(w.data(), read_four_flag_record_map).value(), testing::table_of(entries));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_four_flag_record_map), std::nullopt);
  // A first flag of 0x7F is true; the zigzag varint 4294967295 is INT32_MIN.
  auto f = read_all(SnapWriter().present(false).present(true).varint(4294967295ull).u8(0x7F).u8(0).u8(0).u8(2)
                        .take(),
                    read_four_flag_record)
               .value();
  EXPECT_EQ(f, (FourFlagRecord{std::nullopt, INT32_MIN, true, false, false, true}));
  // The same varint, 2^32, is tried in both number fields. Here the first is marked absent, so the
  // signed field meets it; in the next check the first is present and fails as a u32.
  EXPECT_EQ(error_of(SnapWriter().present(false).present(true).varint(4294967296ull).take(), read_four_flag_record),
            "out of range for i32");
  EXPECT_EQ(error_of(SnapWriter().present(true).varint(4294967296ull).take(), read_four_flag_record),
            "out of range for u32");
}

TEST(SmallRecords, IndexedEntries) {
  // One entry is all defaults; the other nests three levels, an objective with a target with a
  // condition, next to a default target.
  const IndexedEntry entries[] = {
      IndexedEntry{},
      IndexedEntry{-7, "Talk to Benny", {ConditionedTarget{0x1234, true, {in_list(0x99)}}, ConditionedTarget{}}},
  };
  for (const IndexedEntry& e : entries) {
    SnapWriter w;
    testing::write_indexed_entry(w, e);
    EXPECT_EQ(read_all(w.data(), read_indexed_entry).value(), e);
    EXPECT_EQ(testing::truncation_fault(w.data(), read_indexed_entry), std::nullopt);
  }
  // Number 1 (zigzag 2), no text, one target: number by presence 5, flag 9.
  EXPECT_EQ(read_all(Bytes{0x02, 0x00, 0x01, 0x05, 0x03, 0x09, 0x00}, read_indexed_entry).value(),
            (IndexedEntry{1, std::nullopt, {ConditionedTarget{3, true, {}}}}));
  EXPECT_EQ(error_of(SnapWriter().varint(4294967296ull).take(), read_indexed_entry), "out of range for i32");
}

TEST(SmallRecords, SignedKeyLists) {
  // Key -1 comes twice, and the later list {3} must win over {1, 2}. INT32_MAX holds an empty
  // list, which is still an entry.
  const std::vector<std::pair<std::int32_t, std::vector<std::uint32_t>>> entries{
      {-1, {1, 2}}, {INT32_MAX, {}}, {-1, {3}}};
  SnapWriter w;
  testing::write_i32_u32_list_map(w, entries);
  auto lists = read_all(w.data(), read_i32_u32_list_map);
  ASSERT_TRUE(lists) << lists.error().message;
  EXPECT_EQ(lists->copy_map(), testing::table_of(entries));
  EXPECT_EQ(lists->find(-1), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(testing::truncation_fault(w.data(), read_i32_u32_list_map), std::nullopt);
  // Run-time inserts add missing keys and keep the ones there.
  lists->insert(5, {9});
  // The opposite rule from loading: a run-time insert on a key already there changes nothing, so
  // -1 still gives {3}, not {10}.
  lists->insert(-1, {10});
  EXPECT_EQ(lists->find(5), (std::vector<std::uint32_t>{9}));
  EXPECT_EQ(lists->find(-1), (std::vector<std::uint32_t>{3}));
  // A key never stored gives nullopt, which callers can tell apart from a stored empty list.
  EXPECT_EQ(lists->find(6), std::nullopt);
  EXPECT_EQ(error_of(SnapWriter().count(1).varint(4294967296ull).take(), read_i32_u32_list_map),
            "out of range for i32");
}

}  // namespace
}  // namespace ziz::snap
