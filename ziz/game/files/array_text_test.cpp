#include "ziz/game/files/array_text.hpp"

#include <string>

#include <gtest/gtest.h>

#include "ziz/game/data/file_writes.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/files/wildcard.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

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

// Rows and values are counted as the arrays that would hold them: at most
// so many rows, at most so many values in a row, lines of nothing free.
TEST(ArrayFiles, RowsStopPastWhatAnArrayHolds) {
  struct Case {
    std::string_view text;
    std::optional<std::vector<ValueRow>> rows;
  };
  const Case cases[] = {
      {"1\t2\n3", std::vector<ValueRow>{{num(1), num(2)}, {num(3)}}},
      {"1\t2\t3", std::nullopt},
      {"1\n2\n3", std::nullopt},
      {"1\tx\t2\t; 3\t4\n; note\n\nx\n3\t\t", std::vector<ValueRow>{{num(1), num(2)}, {num(3)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(array_file_rows(c.text, PLUGINS, 2), c.rows) << c.text;
}

TEST(ArrayFiles, RowsBecomeColumns) {
  EXPECT_EQ(rows_to_columns({{num(1), num(2)}, {num(3)}, {num(4), num(5)}}),
            (std::vector<ValueRow>{{num(1), num(3), num(4)}, {num(2), num(5)}}));
  EXPECT_EQ(rows_to_columns({}), std::vector<ValueRow>{});
}

// The texts of flat arrays, of inner arrays as rows and as columns, and of
// every kind of value.
TEST(ArrayFiles, TextsOfArrays) {
  script::ArrayStore arrays;
  const std::uint32_t a = script::new_array(arrays, ArrayKind::List, {{0.0, num(1)}, {1.0, num(2)}});
  const std::uint32_t b = script::new_array(arrays, ArrayKind::List, {{0.0, num(3)}});
  const std::uint32_t m = script::new_array(arrays, ArrayKind::StringMap, {{"b", num(2)}, {"a", num(3)}});
  const std::uint32_t empty = script::new_array(arrays, ArrayKind::List, {});
  const auto id = [](std::uint32_t i) { return ScriptValue::array(i); };
  struct Case {
    std::vector<ScriptValue> values;
    bool rows;
    std::string_view text;
  };
  const Case cases[] = {
      {{num(2.0), num(2.5), num(-0.5), num(-0.0), ref(0x0100001F), ref(0xA), str("s"), ScriptValue::array(777)},
       false,
       "2\t2.5\t-0.5\t0\t0100001F\t0000000A\ts\t"},
      {{id(a), num(9), id(b)}, false, "1\t3\n2\t"},
      {{id(a), num(9), id(b)}, true, "1\t2\n3"},
      // A map's values in the store's order; an id the store does not hold
      // is no inner array.
      {{id(m), ScriptValue::array(777)}, true, "3\t2"},
      {{id(empty), id(empty)}, true, "\n"},
      {{id(empty)}, false, ""},
      {{}, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(array_file_text(c.values, arrays, c.rows, MOD_FILE_WRITE_LIMIT), c.text) << c.text;
}

// What is written reads back only as the formats allow: a reference's eight
// digits are a number when they are all decimal, and skipped otherwise.
TEST(ArrayFiles, WrittenReferencesReadBackAsNumbersOrNothing) {
  const std::vector<ScriptValue> values = {ref(0x00001234), ref(0x00ABCDEF), num(7)};
  const std::optional<std::string> text = array_file_text(values, script::ArrayStore{}, false, MOD_FILE_WRITE_LIMIT);
  ASSERT_TRUE(text);
  EXPECT_EQ(array_file_rows(*text, PLUGINS), (std::vector<ValueRow>{{num(1234), num(7)}}));
}

// The limit counts bytes as the file keeps them: "\xC3\xA9" is one.
TEST(ArrayFiles, TextsStopAtTheirLimit) {
  const std::vector<ScriptValue> values = {str("\xC3\xA9\xC3\xA9"), num(10)};  // two bytes, a tab, two more
  EXPECT_EQ(array_file_text(values, script::ArrayStore{}, false, 5), "\xC3\xA9\xC3\xA9\t10");
  EXPECT_EQ(array_file_text(values, script::ArrayStore{}, false, 4), std::nullopt);
  LimitedText text(3);
  EXPECT_TRUE(text.append("ab"));
  EXPECT_FALSE(text.append("cd"));
  EXPECT_FALSE(text.append("e"));  // nothing after a refused text
  EXPECT_EQ(std::move(text).take(), std::nullopt);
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
