/*
 * Tests both halves of the condition code: decoding from bytes, and evaluation by compare and
 * conditions_hold. Decoding is checked by writing a sample list and reading it back, by cutting
 * that list short, by fixed byte strings and by bad values with their exact messages. Evaluation
 * runs from tables of cases and needs no stream.
 */
#include "ziz/snap/gamedata/conditions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/snap_gamedata_writer.hpp"

namespace ziz::snap {
namespace ZIZ_FILE_LOCAL {

using testing::Bytes;
using testing::read_all;
using testing::SnapWriter;

// One condition of every receiver and operand kind, with arguments.
ConditionList sample_conditions() {
  // One Condition is changed and pushed again and again, so a field that is not reassigned keeps
  // its value from the entry before. The third entry, for instance, still has LessOrEqual and
  // function 372 from the second.
  ConditionList out;
  Condition c;
  c.cmp = Cmp::GreaterOrEqual;
  c.or_next = true;
  c.run_on = RunOnReference{0x0001ABCD};
  c.function = 72;  // GetIsID
  c.params = {ArgValue(std::in_place_index<0>, Value(std::uint32_t{0x14})),
              ArgValue(std::in_place_index<3>, std::string("Goodsprings"))};
  c.operand = 1.0;
  out.push_back(c);
  c.cmp = Cmp::LessOrEqual;
  c.or_next = false;
  // An absent reference is a different value from a present one and must survive the round trip as
  // absent.
  c.run_on = RunOnReference{};
  c.function = 372;
  c.params = {ArgValue(std::in_place_index<4>, std::vector<Value>{Value(3.0)})};
  c.operand = GlobalOperand{0x0002FFFF};
  out.push_back(c);
  // The largest 32-bit id still has to fit; the fault table below tries the next value up.
  c.run_on = RunOnId{0xFFFFFFFF};
  c.params.clear();
  c.operand = GlobalOperand{};
  out.push_back(c);
  // These four receivers carry no data, so only the tag tells them apart in the stream.
  for (RunOn plain : {RunOn(RunOnSubject{}), RunOn(RunOnTarget{}), RunOn(RunOnCombatTarget{}),
                      RunOn(RunOnLinkedReference{})}) {
    c.run_on = plain;
    c.cmp = Cmp::NotEqual;
    c.operand = -0.5;
    out.push_back(c);
  }
  return out;
}

Bytes encode(const ConditionList& list) {
  SnapWriter w;
  testing::write_condition_list(w, list);
  return w.take();
}

TEST(Conditions, ListRoundTripsInOrder) {
  const ConditionList list = sample_conditions();
  auto back = read_all(encode(list), read_condition_list);
  // Stops the test on a failed read, as the next line dereferences the result.
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, list);
}

TEST(Conditions, EveryCutOfAListEndsAtTheMissingByte) {
  // The sample has every receiver and both operand kinds, so cuts fall inside each of those
  // encodings. A nullopt means that no cut misbehaved.
  const Bytes bytes = encode(sample_conditions());
  EXPECT_EQ(testing::truncation_fault(bytes, read_condition_list), std::nullopt);
}

TEST(Conditions, WireForm) {
  // cmp 3, or_next byte 2 (true), run-on 2 with presence byte 0, function
  // 108 as a one-byte varint, no params, operand tag 1 with no id.
  const Bytes in{0x03, 0x02, 0x02, 0x00, 0x6C, 0x00, 0x01, 0x00};
  auto c = read_all(in, read_condition).value();
  EXPECT_EQ(c.cmp, Cmp::GreaterOrEqual);
  EXPECT_TRUE(c.or_next);
  EXPECT_EQ(c.run_on, RunOn(RunOnReference{}));
  EXPECT_EQ(c.function, 108);
  EXPECT_TRUE(c.params.empty());
  EXPECT_EQ(c.operand, Operand(GlobalOperand{}));
  // The value operand is eight little-endian bytes of a double.
  Bytes value{0x00};
  SnapWriter w;
  w.fixed64(std::bit_cast<std::uint64_t>(25.0));
  // The tag byte 0 selects the number, and the eight bytes of 25.0 follow it directly.
  value.insert(value.end(), w.data().begin(), w.data().end());
  EXPECT_EQ(read_all(value, read_operand).value(), Operand(25.0));
}

TEST(Conditions, Faults) {
  struct Case {
    const char* name;
    Bytes in;
    std::string expect;
  };
  // A valid condition up to the field under test.
  auto upto_function = [] { return SnapWriter().variant(0).boolean(false).variant(0); };
  // Each input is valid up to one bad field, so the message shows which check refused it. The
  // limits are tried at the first value outside them: tag 6 of 6, 65536 for 16 bits and 2^32 for
  // 32 bits.
  const Case cases[] = {
      {"comparison past the last", {0x06}, "Cmp: no variant 6"},
      {"receiver past the last", {0x00, 0x00, 0x06}, "RunOn: no variant 6"},
      {"receiver id past 32 bits", SnapWriter().variant(0).u8(0).variant(5).varint(1ull << 32).take(),
       "out of range for u32"},
      {"function past 16 bits", upto_function().varint(65536).take(), "out of range for u16"},
      {"argument tag", upto_function().u16(1).count(1).variant(9).take(), "ArgValue: no variant 9"},
      {"operand tag", upto_function().u16(1).count(0).variant(2).take(), "Operand: no variant 2"},
      {"global id past 32 bits", upto_function().u16(1).count(0).variant(1).present(true).varint(1ull << 32).take(),
       "out of range for u32"},
  };
  for (const Case& c : cases) {
    auto res = read_all(c.in, read_condition);
    // Leaves the test if the input was accepted, because there would be no error to look at.
    ASSERT_FALSE(res) << c.name;
    EXPECT_EQ(res.error().message, c.expect) << c.name;
  }
}

TEST(Conditions, EmptyListLeavesTheNextField) {
  // The byte 0 is the list's count and 0x2A belongs to whatever comes next. Both reads share one
  // reader, so an empty list that took a byte too many would make the second read miss 0x2A.
  const Bytes in{0x00, 0x2A};
  MemorySource src(in);
  SnapReader r(src);
  EXPECT_TRUE(read_condition_list(r).value().empty());
  EXPECT_EQ(read_u8(r).value(), 0x2A);
}

TEST(Conditions, Comparisons) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Cmp cmp;
    double left, right;
    bool expect;
  };
  // The equal pairs separate the strict comparisons from the others: 1 > 1 fails while 1 >= 1
  // holds. A NaN differs even from itself, so NotEqual is true for two of them.
  const Case cases[] = {
      {Cmp::Equal, 1, 1, true},          {Cmp::Equal, 1, 2, false},
      {Cmp::NotEqual, 1, 2, true},       {Cmp::NotEqual, nan, nan, true},
      {Cmp::Greater, 2, 1, true},        {Cmp::Greater, 1, 1, false},
      {Cmp::GreaterOrEqual, 1, 1, true}, {Cmp::Less, 1, 2, true},
      {Cmp::Less, 2, 2, false},          {Cmp::LessOrEqual, 2, 2, true},
      {Cmp::GreaterOrEqual, nan, 0, false},
  };
  for (const Case& c : cases) {
    // The cast makes the comparison printable, as a scoped enum has no stream output of its own.
    EXPECT_EQ(compare(c.cmp, c.left, c.right), c.expect)
        << static_cast<int>(c.cmp) << " " << c.left << " " << c.right;
  }
}

TEST(Conditions, OrGroupsCombine) {
  struct Case {
    const char* name;
    std::vector<ConditionOutcome> outcomes;
    bool expect;
  };
  // Each pair is the result, then or_next. In the second OR case, false with or_next opens a
  // group, true closes it as true, and the last true is a group of its own, so the list holds. In
  // the failing trailing case the first group holds, but the open one ends with only false
  // results.
  const Case cases[] = {
      {"empty list", {}, true},
      {"true or false, then true", {{true, true}, {false, false}, {true, false}}, true},
      {"false or true, then true", {{false, true}, {true, false}, {true, false}}, true},
      {"false or false, then true", {{false, true}, {false, false}, {true, false}}, false},
      {"true or false, then false", {{true, true}, {false, false}, {false, false}}, false},
      {"a lone open group that fails", {{false, true}}, false},
      {"a trailing open group that holds", {{true, false}, {false, true}, {true, true}}, true},
      {"a trailing open group that fails", {{true, false}, {false, true}, {false, true}}, false},
      {"and of two", {{true, false}, {false, false}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(conditions_hold(c.outcomes), c.expect) << c.name;
}

}  // namespace
}  // namespace ziz::snap
