/*
 * Runs the JSON commands by name against a fresh game and checks both their answers and the files
 * they leave. The fixture writes a file or caches a text, calls commands with script values, then
 * reads the file or the cached text back. Steps within a test build on each other, because the
 * cache and the files last as long as the fixture's game. The cases cover parsing limits, key
 * order, repeated keys, path folding, edits and the conversion to script arrays.
 */
#include "ziz/game/extender/nvse_json/nvse_json_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/nvse_json/json_cache.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

// `n` and `s` build arguments, while `num` and `str` build the whole answers they are compared
// with.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }

// nested(2) gives "[[]]", so the argument is the exact depth of the arrays.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// GoogleTest builds a new fixture for each test, so no cached document passes from one test to the
// next.
struct JsonGame : ::testing::Test {
  testing::DataGame g{testing::DataParts{}};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}) {
    // Going through the lookup by name also tests that the commands are registered, not only that
    // their functions work.
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  }
  void put_file(std::string_view path, std::string_view text) {
    // A failed ASSERT in a helper leaves only the helper; the test goes on, with the failure
    // recorded.
    ASSERT_TRUE(write_game_root_text(g.game.mod_files, path, text, FileEncoding::utf8));
  }
  // The marker keeps an unreadable file apart from an empty one.
  std::string file(std::string_view path) { return read_game_root_text(g.game.mod_files, path).value_or("<none>"); }
  const script::ArrayEntry& array_of(const ScriptValue& v) {
    // A value that is no array, or an unknown id, gives this empty entry, so a wrong answer fails
    // a comparison instead of dereferencing null. It is static because a reference to it is
    // returned.
    static const script::ArrayEntry none;
    const auto* a = v.as_array();
    const auto* e = a != nullptr ? script::array_get(g.game.arrays, a->id) : nullptr;
    return e != nullptr ? *e : none;
  }
};

// Each file is cached (the load's code), then rewritten without the cache
// (an erase of a key it lacks stores it unchanged): the text is canonical.
TEST_F(JsonGame, FilesThroughLoadCacheAndStore) {
  struct Case {
    const char* what;
    std::string text;
    double cache_code;
    // The answer of the erase that follows, which is 1 when the file could be parsed, edited and
    // written back.
    double store_code;
    std::string written;  // the file afterwards
  };
  // The expected text of the first case starts at the brace: the mark is accepted on reading and
  // not written back.
  const std::string bom = "\xEF\xBB\xBF";
  // Where both codes are -3 the file must keep its text. The array at the top differs: it can be
  // cached, but the edit refuses it. Keys sort by byte, so "B" (0x42) comes before "a" (0x61) and
  // "é" (first byte 0xC3) comes last. The object adds one level to nested(126), which makes 127
  // and passes, while nested(127) makes 128 and fails.
  const Case cases[] = {
      {"byte-order mark, keys out of order", bom + R"({"b":1,"a":{"d":2,"c":[true,null,"x"]}})", 0, 1,
       "{\n    \"a\": {\n        \"c\": [\n            true,\n            null,\n            \"x\"\n        ],\n"
       "        \"d\": 2\n    },\n    \"b\": 1\n}"},
      {"integer and float apart", R"({"i":1,"f":1.0,"g":-2.5e-7,"u":18446744073709551615,"s":-3})", 0, 1,
       "{\n    \"f\": 1.0,\n    \"g\": -2.5e-7,\n    \"i\": 1,\n    \"s\": -3,\n"
       "    \"u\": 18446744073709551615\n}"},
      {"keys by bytes, prefix first, stable", R"({"b":1,"ab":2,"a":3,"B":4,"é":5})", 0, 1,
       "{\n    \"B\": 4,\n    \"a\": 3,\n    \"ab\": 2,\n    \"b\": 1,\n    \"é\": 5\n}"},
      {"trailing comma", R"({"a":1,})", -3, -3, R"({"a":1,})"},
      {"text after the value", R"({"a":1} x)", -3, -3, R"({"a":1} x)"},
      {"127 levels", "{\"a\":" + nested(126) + "}", 0, 1, ""},
      {"128 levels", "{\"a\":" + nested(127) + "}", -3, -3, "{\"a\":" + nested(127) + "}"},
      {"array at the top", "[1,2]", 0, -3, "[1,2]"},
      {"a repeated key keeps its last value", R"({"a":"first","b":0,"a":[1,2]})", 0, 1,
       "{\n    \"a\": [\n        1,\n        2\n    ],\n    \"b\": 0\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file("Config\\doc.json", c.text);
    EXPECT_EQ(run("jsoncachefile", {s("Config\\doc.json")}), num(c.cache_code));
    // Spelled with another case and slash on purpose: the entry must be found through the folded
    // key.
    EXPECT_EQ(run("jsonisfilecached", {s("config/DOC.json")}), num(c.cache_code == 0 ? 1 : 0));
    // No flag is given, so this works on the file and not on the entry cached just above. No case
    // has a key "zz".
    EXPECT_EQ(run("jsonerasekey", {s("Config\\doc.json"), s("zz")}), num(c.store_code));
    // An empty expectation skips the comparison; the 127-level case uses that instead of spelling
    // out its indented text.
    if (!c.written.empty()) { EXPECT_EQ(file("Config\\doc.json"), c.written); }
    // All cases share one path, so the entry must go before the next round. Otherwise the
    // trailing-comma case would still find the document cached before it.
    run("jsonclosefile", {s("Config\\doc.json"), n(1)});
  }
  EXPECT_EQ(run("jsoncachefile", {s("Config\\missing.json")}), num(-4));
  // A path that climbs out of the game's root answers like a missing file.
  EXPECT_EQ(run("jsoncachefile", {s("..\\outside.json")}), num(-4));
  EXPECT_EQ(run("jsonsetvaluefloat", {s("Config\\missing.json"), s("a"), n(1)}), num(-4));
  EXPECT_EQ(run("jsonsetvaluefloat", {s("Config\\missing.json"), s("a"), n(1), n(1)}), num(-4));
  // Neither set command above created the file: an edit needs an existing document.
  EXPECT_EQ(file("Config\\missing.json"), "<none>");
}

// A key that stands twice is one key with its last value, for every
// command and for the cache and the file alike.
TEST_F(JsonGame, RepeatedKeysAreOneKeyWithTheLastValue) {
  put_file("twice.json", R"({"a":"first","b":0,"a":[1,2]})");
  // Code 2 is an array, the last value; the first one, a string, would give 3.
  EXPECT_EQ(run("jsongetvaluetype", {s("twice.json"), s("a")}), num(2));
  EXPECT_EQ(run("jsonsetvaluefloat", {s("twice.json"), s("a"), n(5)}), num(1));
  // One "a" is left, written as 5.0 because the command stores a double, while the untouched 0
  // stays an integer.
  EXPECT_EQ(file("twice.json"), "{\n    \"a\": 5.0,\n    \"b\": 0\n}");
  EXPECT_EQ(run("jsongetvaluetype", {s("twice.json"), s("a")}), num(5));
  EXPECT_EQ(run("jsoncachefilefromstring", {s(R"({"x":1,"x":{"y":[]},"x":"last"})"), s("s.json")}), num(0));
  EXPECT_EQ(run("jsontostring", {s("s.json")}), str(R"({"x":"last"})"));
}

TEST_F(JsonGame, CacheKeysFoldCaseSlashesAndWhiteSpace) {
  // U+3000 is the ideographic space, so the trimming has to know Unicode white space and not just
  // ASCII.
  EXPECT_EQ(json_cache_key(" Config/Mod.JSON\u3000"), "config\\mod.json");
  EXPECT_EQ(json_cache_key("\xC3\x89t\xC3\xA9/A"), "\xC3\x89t\xC3\xA9\\a");  // only A-Z fold
  EXPECT_EQ(run("jsoncachefilefromstring", {s(R"({"b":2,"a":1})"), s(" Config/Mod.JSON ")}), num(0));
  EXPECT_EQ(run("jsonisfilecached", {s("config\\mod.json")}), num(1));
  EXPECT_EQ(run("jsontostring", {s("CONFIG\\MOD.JSON")}), str(R"({"a":1,"b":2})"));
  // The file is read by the path as given, never by the key.
  put_file("config\\mod.json", R"({"c":3})");
  // The blanks are part of the file path here, so the read fails even though the folded key would
  // name the file just written.
  EXPECT_EQ(run("jsongetvaluetype", {s(" Config/Mod.JSON "), s("c")}), num(-4));
  EXPECT_EQ(run("jsongetvaluetype", {s("config\\mod.json"), s("c")}), num(5));
  // The cached document still holds only "a" and "b": writing the file does not touch the cache.
  EXPECT_EQ(run("jsongetvaluetype", {s("Config/Mod.JSON"), s("c"), n(1)}), num(-2));
  EXPECT_EQ(run("jsoncachefilefromstring", {s("{nope"), s("x.json")}), num(-3));
  // The text that failed to parse left no entry behind.
  EXPECT_EQ(run("jsonisfilecached", {s("x.json")}), num(0));
}

// One command call and the answer it must give.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  CommandResult answer;
};

TEST_F(JsonGame, CommandsOverACachedDocument) {
  const double inf = std::numeric_limits<double>::infinity();
  ASSERT_EQ(run("jsoncachefilefromstring", {s(R"({"n":7,"t":"x","l":[10,20,30],"o":{"k":1}})"), s("d.json")}),
            num(0));
  // The order matters, since each step sees the edits before it. Index 1.9 removes the 20 from
  // "l"; 5 and -0.5 remove nothing but still answer 1. Appending "a" replaces the 7 under "n" with
  // a list, which then takes 2.5 as the text "2.5". "a.b" is one plain key, not a path into an
  // object. Closing without the flag answers -5 and keeps the entry, while NaN counts as a set
  // flag.
  const Step steps[] = {
      {"jsongetvaluetype", {s("d.json"), s("n"), n(1)}, num(5)},
      {"jsongetvaluetype", {s("d.json"), s("o"), n(1)}, num(1)},
      {"jsongetvaluetype", {s("d.json"), s("l"), n(1)}, num(2)},
      {"jsongetvaluetype", {s("d.json"), s("t"), n(1)}, num(3)},
      {"jsongetvaluetype", {s("d.json"), s("N"), n(1)}, num(-2)},
      {"jsongetvaluetype", {s("d.json"), s("n")}, num(-4)},  // no such file
      {"jsonerasearrayelement", {s("d.json"), s("l"), n(1.9), n(1)}, num(1)},
      {"jsonerasearrayelement", {s("d.json"), s("l"), n(5), n(1)}, num(1)},
      {"jsonerasearrayelement", {s("d.json"), s("l"), n(-0.5), n(1)}, num(1)},
      {"jsontostring", {s("d.json")}, str(R"({"l":[10,30],"n":7,"o":{"k":1},"t":"x"})")},
      {"jsonappendvaluestring", {s("d.json"), s("n"), s("a"), n(1)}, num(1)},
      {"jsonappendvaluestring", {s("d.json"), s("n"), n(2.5), n(1)}, num(1)},
      {"jsonappendvaluefloat", {s("d.json"), s("l"), n(5), n(1)}, num(1)},
      {"jsonsetvaluefloat", {s("d.json"), s("inf"), n(inf), n(1)}, num(1)},
      {"jsongetvaluetype", {s("d.json"), s("inf"), n(1)}, num(0)},
      {"jsonclearkey", {s("d.json"), s("t"), n(1)}, num(1)},
      {"jsonclearkey", {s("d.json"), s("o"), n(1)}, num(1)},
      {"jsonsetvaluestring", {s("d.json"), s("a.b"), s("v"), n(1)}, num(1)},
      {"jsonerasekey", {s("d.json"), s("t"), n(1)}, num(1)},
      {"jsontostring", {s("d.json")}, str(R"({"a.b":"v","inf":null,"l":[10,30,5.0],"n":["a","2.5"],"o":{}})")},
      {"jsonclosefile", {s("d.json")}, num(-5)},
      {"jsonisfilecached", {s("d.json")}, num(1)},
      {"jsonclosefile", {s("d.json"), n(std::nan(""))}, num(0)},
      {"jsonisfilecached", {s("d.json")}, num(0)},
      {"jsonclosefile", {s("never.json"), n(1)}, num(0)},
      {"jsontostring", {s("d.json")}, str("")},
      {"jsonfoo", {s("d.json")}, CommandResult{CommandResult::NotMine{}}},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args), step.answer) << step.name;
  // Must equal the number of rows in the command table, so it changes whenever a command is added
  // or removed.
  EXPECT_EQ(NVSE_JSON_NAMES.size(), 14u);
  // A top-level array is no object to edit.
  ASSERT_EQ(run("jsoncachefilefromstring", {s("[1]"), s("a.json")}), num(0));
  EXPECT_EQ(run("jsonsetvaluefloat", {s("a.json"), s("k"), n(1), n(1)}), num(-3));
  // The same document gives -3 to an edit but -2 to a type query, which treats it as lacking the
  // key.
  EXPECT_EQ(run("jsongetvaluetype", {s("a.json"), s("k"), n(1)}), num(-2));
}

TEST_F(JsonGame, ValuesBecomeNewArrays) {
  ASSERT_EQ(run("jsoncachefilefromstring", {s(R"({"v":[1,[2,3],{"x":null}],"o":{"x":[1,2]},"n":4})"), s("c")}),
            num(0));
  // Kept in a variable because its array id is compared with that of a second call below.
  const CommandResult r = run("jsongetvaluearray", {s("c"), s("v"), n(1)});
  const auto& outer = array_of(std::get<ScriptValue>(r.v));
  ASSERT_EQ(outer.kind, script::ArrayKind::List);
  ASSERT_EQ(outer.entries.size(), 3u);
  EXPECT_EQ(outer.entries[0].second, n(1));
  const auto& inner = array_of(outer.entries[1].second);
  EXPECT_EQ(inner.kind, script::ArrayKind::List);
  // List entries carry their index as a double key, starting at 0.0.
  EXPECT_EQ(inner.entries, (std::vector<script::ArrayElement>{{0.0, n(2)}, {1.0, n(3)}}));
  const auto& map = array_of(outer.entries[2].second);
  EXPECT_EQ(map.kind, script::ArrayKind::StringMap);
  // Script values have no null, so JSON null arrives as 0.
  EXPECT_EQ(map.entries, (std::vector<script::ArrayElement>{{"x", n(0)}}));
  const auto& o = array_of(std::get<ScriptValue>(run("jsongetvaluearray", {s("c"), s("o"), n(1)}).v));
  ASSERT_EQ(o.kind, script::ArrayKind::StringMap);
  EXPECT_EQ(array_of(o.entries.at(0).second).entries,
            (std::vector<script::ArrayElement>{{0.0, n(1)}, {1.0, n(2)}}));
  // Fresh arrays every call; a scalar, a missing key or a failed load gives id 0.
  const CommandResult again = run("jsongetvaluearray", {s("c"), s("v"), n(1)});
  EXPECT_NE(std::get<ScriptValue>(again.v), std::get<ScriptValue>(r.v));
  for (const char* key : {"n", "zz"})
    EXPECT_EQ(run("jsongetvaluearray", {s("c"), s(key), n(1)}), CommandResult{ScriptValue::array(0)}) << key;
  // Without the flag the command looks for a file named "c", which this test never writes.
  EXPECT_EQ(run("jsongetvaluearray", {s("c"), s("v")}), CommandResult{ScriptValue::array(0)});
  // The number key argument is taken as its shortest text.
  ASSERT_EQ(run("jsoncachefilefromstring", {s(R"({"5":1,"2.5":2})"), s("k")}), num(0));
  EXPECT_EQ(run("jsongetvaluetype", {s("k"), n(5), n(1)}), num(5));
  EXPECT_EQ(run("jsongetvaluetype", {s("k"), n(2.5), n(1)}), num(5));
}

}  // namespace
}  // namespace ziz::game
