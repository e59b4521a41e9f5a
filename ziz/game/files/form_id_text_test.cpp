/*
 * Pins the edge cases of the form id reader, the argument reader and the animation entry search.
 * Each test compares whole results, so a change in what counts as unreadable, missing or matching
 * shows up here.
 */
#include "ziz/game/files/form_id_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;

TEST(FormIdText, LeadingPrefixesThenHexadecimalWithin32Bits) {
  struct Case {
    std::string text;
    FormIdText read;
  };
  // "0x0x10" loses both prefixes and reads as 0x10, while "0X10" fails because only a lower-case
  // "0x" is removed and X is no digit. "0x123456789" needs more than 32 bits.
  const Case cases[] = {
      {"0x01F", {true, 0x1F}},    {"1F", {true, 0x1F}},          {"0x0x10", {true, 0x10}},
      {"0x0", {false, 0}},        {"0x123456789", {false, 0}},   {"0xFFFFFFFF", {true, 0xFFFFFFFF}},
      {"0x+1a", {true, 0x1A}},    {"+", {false, 0}},             {"0x", {false, 0}},
      {"", {false, 0}},           {"0x1G", {false, 0}},          {"0X10", {false, 0}},
      {"0x-1", {false, 0}},       {"0000000001", {true, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_form_id_text(c.text), c.read) << c.text;
}

TEST(ArgumentFloats, FiniteNumbersElseZero) {
  // The text "2" is not converted to a number: like NAN, it gives 0.
  const std::vector<ScriptValue> args{ScriptValue::num(1.5), ScriptValue::str("2"), ScriptValue::num(NAN),
                                      ScriptValue::num(1e300), ScriptValue::num(0.1)};
  EXPECT_EQ(argument_floats(args, 0, 3), (std::vector<float>{1.5f, 0, 0}));
  EXPECT_EQ(argument_floats(args, 4, 6), (std::vector<float>{0.1f, 0}));  // past the end: 0
  EXPECT_TRUE(std::isinf(argument_floats(args, 3, 4)[0]));  // finite as a double, rounded to single
  EXPECT_TRUE(argument_floats(args, 3, 3).empty());
  // A reversed range returns before the reserve, where 1 - 3 would wrap to a huge size.
  EXPECT_TRUE(argument_floats(args, 3, 1).empty());
}

// The search template needs just `name` from its entry type; `data` shows which entry was copied
// out.
struct AnimEntry {
  std::optional<std::string> name;
  int data = 0;
};

TEST(NextMatchingAnimEntry, NamesInAnyCaseOrEveryEntry) {
  const std::vector<AnimEntry> entries{{"Idle", 1}, {std::nullopt, 2}, {"IDLE", 3}, {"Walk", 4}};
  const std::span<const AnimEntry> list(entries);
  std::size_t at = 0;
  std::vector<std::pair<std::size_t, int>> every;
  while (auto e = next_matching_anim_entry(list, at, "*")) every.emplace_back(e->first, e->second.data);
  EXPECT_EQ(every, (std::vector<std::pair<std::size_t, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
  // The search leaves `at` past the last entry, so each new pass starts it again from 0.
  at = 0;
  std::vector<std::pair<std::size_t, int>> idles;
  while (auto e = next_matching_anim_entry(list, at, "idle")) idles.emplace_back(e->first, e->second.data);
  EXPECT_EQ(idles, (std::vector<std::pair<std::size_t, int>>{{0, 1}, {2, 3}}));
  EXPECT_EQ(at, entries.size());  // the entries after the last match were looked at too
  at = 0;
  EXPECT_EQ(next_matching_anim_entry(list, at, ""), std::nullopt);  // an unnamed entry matches only "*"
}

}  // namespace
}  // namespace ziz::game
