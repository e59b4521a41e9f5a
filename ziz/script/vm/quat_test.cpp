#include "ziz/script/vm/quat.hpp"

#include <gtest/gtest.h>

namespace ziz::script {
namespace {

TEST(Quaternions, HamiltonProductAndBlend) {
  const Quat q{0.5, -1, 2, 3};
  EXPECT_EQ(quat_mul({1, 0, 0, 0}, q), q);
  EXPECT_EQ(quat_mul({0, 1, 0, 0}, {0, 0, 1, 0}), (Quat{0, 0, 0, 1}));
  EXPECT_EQ(quat_mul({0, 0, 1, 0}, {0, 1, 0, 0}), (Quat{0, 0, 0, -1}));
  EXPECT_EQ(quat_blend(2, 3, {1, 1, 1, 1}, {0, 1, 2, 3}), (std::vector<double>{2, 5, 8, 11}));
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
  auto kept = elements_in_key_range(keys, 1.0, 3.0);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(*kept[1].first.as_num(), 2.5);
  std::vector<ArrayElement> texts = {{"A", ScriptValue::num(0)}, {"B", ScriptValue::num(1)}, {"c", ScriptValue::num(2)}};
  auto by_text = elements_in_key_range(texts, "b", "z");
  ASSERT_EQ(by_text.size(), 2u);
  EXPECT_EQ(*by_text[0].first.as_str(), "B");
  EXPECT_TRUE(elements_in_key_range(keys, "b", "z").empty());

  EXPECT_EQ(split_at_char_owned("a|b|", '|', 10), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(split_at_char_owned("", '|', 10), (std::vector<std::string>{""}));
  EXPECT_EQ(split_at_char_owned("a|b|", '|', 1), (std::vector<std::string>{"a"}));
  EXPECT_EQ(map_entries_list(texts), texts);
}

}  // namespace
}  // namespace ziz::script
