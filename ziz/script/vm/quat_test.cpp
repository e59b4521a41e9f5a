/*
 * Checks the quaternion and list helpers, first by direct calls and then through script
 * expressions. The direct cases pin operand order, half-open and inclusive ranges, and empty
 * results. The script cases go as one table to check_expr_cases with the built-in library, each
 * expression paired with its expected numbers, text or failure message.
 */
#include "ziz/script/vm/quat.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/script_cases.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

TEST(Quaternions, HamiltonProductAndBlend) {
  const Quat q{0.5, -1, 2, 3};
  EXPECT_EQ(quat_mul({1, 0, 0, 0}, q), q);
  // Swapping these two operands flips the sign of the last component, so this pair catches a
  // product with its operands reversed.
  EXPECT_EQ(quat_mul({0, 1, 0, 0}, {0, 0, 1, 0}), (Quat{0, 0, 0, 1}));
  EXPECT_EQ(quat_mul({0, 0, 1, 0}, {0, 1, 0, 0}), (Quat{0, 0, 0, -1}));
  EXPECT_EQ(quat_blend(2, 3, {1, 1, 1, 1}, {0, 1, 2, 3}), (std::vector<double>{2, 5, 8, 11}));
  // Only indexes 1 and 2 are blended: 1 + 1 = 2 and 1 + 2 = 3.
  EXPECT_EQ(quat_blend(1, 1, {1, 1, 1, 1}, {0, 1, 2, 3}, 1, 3), (std::vector<double>{2, 3}));
}

TEST(Collections, FillRangeAndSplit) {
  auto filled = fill_elements(ScriptValue::num(7), 2, 5);
  ASSERT_EQ(filled.size(), 3u);
  EXPECT_EQ(filled[0], (ArrayElement{2.0, ScriptValue::num(7)}));
  EXPECT_EQ(filled[2], (ArrayElement{4.0, ScriptValue::num(7)}));
  EXPECT_TRUE(fill_elements(ScriptValue::num(7), 5, 5).empty());

  std::vector<ArrayElement> keys = {{0.0, ScriptValue::num(0)}, {1.0, ScriptValue::num(1)}, {2.5, ScriptValue::num(2)},
                                    {3.0, ScriptValue::num(3)}, {"a", ScriptValue::num(4)}};
  // Both bounds are kept and 2.5 counts as in range, while 0 and the text key fall outside.
  auto kept = elements_in_key_range(keys, 1.0, 3.0);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(*kept[1].first.as_num(), 2.5);
  std::vector<ArrayElement> texts = {{"A", ScriptValue::num(0)}, {"B", ScriptValue::num(1)}, {"c", ScriptValue::num(2)}};
  // "B" passes the low bound "b" because the key order ignores case; by byte value it would sort
  // before it.
  auto by_text = elements_in_key_range(texts, "b", "z");
  ASSERT_EQ(by_text.size(), 2u);
  EXPECT_EQ(*by_text[0].first.as_str(), "B");
  EXPECT_TRUE(elements_in_key_range(keys, "b", "z").empty());

  // A trailing separator leaves a last empty piece, and an empty text is one empty piece.
  EXPECT_EQ(split_at_char_owned("a|b|", '|', 10), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(split_at_char_owned("", '|', 10), (std::vector<std::string>{""}));
  EXPECT_EQ(split_at_char_owned("a|b|", '|', 1), (std::vector<std::string>{"a"}));
}

// The same operations as scripts reach them: products and blends through the
// quaternion built-ins, ranges of keys through slices, runs of copies
// through Ar_Init and Ar_Resize.
TEST(Collections, AsScriptsReachThem) {
  using testing::fails;
  using testing::numbers;
  // Halfway between two perpendicular unit quaternions, both weights are sin 45° / sin 90°, the
  // square root of 0.5.
  const double h = std::sqrt(0.5);
  testing::check_expr_cases(
      {
          {"(QMultQuatQuatAlt (Ar_List 1, 0, 0, 0), (Ar_List 0.5, -1, 2, 3))", numbers({0.5, -1, 2, 3})},
          {"(QMultQuatQuatAlt (Ar_List 0, 0, 1, 0), (Ar_List 0, 1, 0, 0))", numbers({0, 0, 0, -1})},
          {"(QInterpolateAlt (Ar_List 1, 0, 0, 0), (Ar_List 0, 1, 0, 0), 0.5)", numbers({h, h, 0, 0})},
          {"(Ar_List 0, 1, 2, 3, 4)[1:3]", numbers({1, 2, 3})},
          {"(Ar_List 0, 1, 2)[2:1]", numbers({})},
          {"(Ar_List 0, 1, 2)[1.5:9]", numbers({1, 2})},
          {"(Ar_Map 0::0, 1::1, 2.5::2, 3::3, 4::4)[1:3]", numbers({1, 2, 3})},
          {"(Ar_Map -2::0, 1::1)[-5:0]", numbers({0})},
          {"(Ar_Map \"A\"::0, \"B\"::1, \"c\"::2)[\"b\":\"z\"]", numbers({1, 2})},
          {"(Ar_Map 1::1)[\"a\":\"z\"]", fails("a list or a map takes number keys")},
          {"(Ar_Map \"a\"::1)[0:1]", fails("a string map takes string keys")},
          {"(Ar_Init 3, 7)", numbers({7, 7, 7})},
          {"(Ar_Init 0, 7)", numbers({})},
          {"(Ar_Init 2, \"x\")[1]", testing::text("x")},
      },
      testing::vm_test_library());
}

}  // namespace
}  // namespace ziz::script
