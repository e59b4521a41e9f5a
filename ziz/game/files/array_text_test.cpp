#include "ziz/game/files/array_text.hpp"

#include <string>

#include <gtest/gtest.h>

#include "ziz/game/files/wildcard.hpp"

namespace ziz::game {
namespace {

using script::ArrayKind;
using script::ScriptValue;

const std::vector<std::string> PLUGINS = lowercase_names(std::vector<std::string>{"FalloutNV.esm", "Mod.esp"});

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }
ScriptValue ref(script::FormId id) { return ScriptValue::ref(id); }

TEST(ArrayFiles, FieldsAndRows) {
  struct Case {
    std::string_view text;
    std::vector<ValueRow> rows;
  };
  const Case cases[] = {
      {"1\t$a\t@FalloutNV.esm:1F4\t; note\t7", {{num(1), str("a"), ref(0x1F4)}}},
      {"1\t\tx\t3", {{num(1), num(3)}}},
      {"@Unknown.esp:10\t@FalloutNV.esm\t@mod.ESP:+1f\t@Mod.esp:-1\t@Mod.esp:+", {{ref(0), ref(0), ref(0x0100001F), ref(0), ref(0)}}},
      {"$ a b\t  2.5  \r\n\r\n; comment\n\tx\ty\n-0.5e1\n", {{str(" a b"), num(2.5)}, {num(-5)}}},
      {"  ;1\t2", {}},
      {"$\t\xC3\xA9", {{str("")}}},
  };
  for (const Case& c : cases) EXPECT_EQ(array_file_rows(c.text, PLUGINS), c.rows) << c.text;
}

TEST(ArrayFiles, RowsColumnsAndLines) {
  const std::vector<ValueRow> rows = {{num(1), num(2)}, {num(3)}, {num(4), num(5)}};
  EXPECT_EQ(rows_to_columns(rows, 0, 2), (std::vector<ValueRow>{{num(1), num(3), num(4)}, {num(2), num(5)}}));
  const std::vector<ValueRow> columns = {{num(1), num(2)}, {num(3)}};
  const std::vector<ValueRow> back = columns_to_rows(columns, 0, 2);
  EXPECT_EQ(back, (std::vector<ValueRow>{{num(1), num(3)}, {num(2), str("")}}));
  EXPECT_EQ(rows_to_lines(back), (std::vector<std::string>{"1\t3", "2\t"}));
  EXPECT_EQ(rows_to_lines({{num(2.0), num(2.5), num(-0.5), num(-0.0), ref(0x0100001F), ref(0xA), str("s"),
                            ScriptValue::array(4)}}),
            (std::vector<std::string>{"2\t2.5\t-0.5\t0\t0100001F\t0000000A\ts\t"}));
}

// What is written reads back only as the formats allow: a reference's eight
// digits are a number when they are all decimal, and skipped otherwise.
TEST(ArrayFiles, WrittenReferencesReadBackAsNumbersOrNothing) {
  const std::vector<std::string> lines = rows_to_lines({{ref(0x00001234), ref(0x00ABCDEF), num(7)}});
  EXPECT_EQ(array_file_rows(lines.front(), PLUGINS), (std::vector<ValueRow>{{num(1234), num(7)}}));
}

TEST(ArrayFiles, InnerArraysInTheirOwnOrder) {
  script::ArrayStore arrays;
  const std::uint32_t a = script::new_array(arrays, ArrayKind::List, {{0.0, num(1)}, {1.0, str("x")}});
  const std::uint32_t m = script::new_array(arrays, ArrayKind::StringMap, {{"b", num(2)}, {"a", num(3)}});
  const std::vector<ScriptValue> values = {ScriptValue::array(a), num(9), ScriptValue::array(777), ScriptValue::array(m)};
  EXPECT_EQ(inner_array_values(values, arrays), (std::vector<ValueRow>{{num(1), str("x")}, {num(3), num(2)}}));
}

TEST(Wildcards, WholeNamesByteForByte) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {"*", "", true},          {"*", "anything", true},   {"", "", true},           {"", "a", false},
      {"a*c", "ac", true},      {"a*c", "abc", true},      {"a*c", "abbc", true},    {"a*c", "abcd", false},
      {"a?c", "abc", true},     {"a?c", "ac", false},      {"*.ini", ".ini", true},  {"*.ini", "x.ini", true},
      {"*.ini", "x.ini.bak", false}, {"**", "x", true},    {"*?*", "", false},       {"*?*", "x", true},
      {"a*b*c", "aXbYbZc", true},   {"a*b*c", "aXbYbZ", false}, {"?", "\xC3\xA9", false}, {"??", "\xC3\xA9", true},
      {"*ab", "aab", true},     {"x*", "X", false},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  // Many stars against a long name that fails at its end: quick, not exponential.
  const std::string name(5000, 'a');
  EXPECT_FALSE(wildcard_match(std::string(40, '*') + std::string(40, 'a') + "b", name));
}

}  // namespace
}  // namespace ziz::game
