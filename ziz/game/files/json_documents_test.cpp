/*
 * Pins down how JSON documents are edited, printed, converted and loaded, mostly with tables of
 * literal input and expected output. The pointer tests edit parsed documents in place and compare
 * both the answer and the text left behind. The conversion tests share one array store between the
 * two directions, because an array value carries just an id that has meaning in that store. The
 * last test loads documents through a game's written files and its cache of parsed ones.
 */
#include "ziz/game/files/json_documents.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/json_read.hpp"
#include "ziz/base/json_pretty.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ArrayKind;
using script::ArrayStore;
using script::ScriptValue;

// A parse failure marks the test as failed but still yields a null value, so the remaining cases
// of a table go on running.
JsonValue json(std::string_view text) {
  Result<JsonValue> v = ziz::testing::parse_json(text);
  EXPECT_TRUE(v) << text;
  return v ? std::move(*v) : JsonValue();
}

std::string compact(const JsonValue& v) { return *to_json_text(v); }

TEST(JsonPointer, PlacesValuesAsTheWalkAllows) {
  struct Case {
    std::string_view document, pointer;
    bool placed;
    std::string_view result;
  };
  // A null root turns into an object before the walk, so the first case fails and still leaves {}.
  // In a list, "-" or an index past the end appends: "007" is 7, past a list of one, so it appends
  // too. Only the last token may create something, hence "/list/0/k" fails on an empty list. "~01"
  // gives "~1" and not "/", because the "~" that comes out of "~0" is not read again with the 1.
  const Case cases[] = {
      {"null", "/a/b", false, "{}"},
      {"{}", "/a", true, "{\"a\":7}"},
      {"{\"a\":1,\"b\":2}", "/a", true, "{\"a\":7,\"b\":2}"},
      {"{\"list\":[1]}", "/list/-", true, "{\"list\":[1,7]}"},
      {"{\"list\":[1]}", "/list/99", true, "{\"list\":[1,7]}"},
      {"{\"list\":[1]}", "/list/0", true, "{\"list\":[7]}"},
      {"{\"list\":[1]}", "/list/+0", true, "{\"list\":[7]}"},
      {"{\"list\":[1]}", "/list/-1", false, "{\"list\":[1]}"},
      {"{\"list\":[1]}", "/list/+", false, "{\"list\":[1]}"},
      {"{\"list\":[1]}", "/list/", false, "{\"list\":[1]}"},
      {"{\"list\":[1]}", "/list/-/x", false, "{\"list\":[1]}"},
      {"{\"list\":[1]}", "/list/007", true, "{\"list\":[1,7]}"},
      {"{\"list\":[1]}", "/list/99999999999999999999", false, "{\"list\":[1]}"},
      {"{\"list\":[{}]}", "/list/0/k", true, "{\"list\":[{\"k\":7}]}"},
      {"{\"list\":[]}", "/list/0/k", false, "{\"list\":[]}"},
      {"{}", "/x~1y", true, "{\"x/y\":7}"},
      {"{}", "/x~0y", true, "{\"x~y\":7}"},
      {"{}", "/~01", true, "{\"~1\":7}"},
      {"{}", "/", true, "{\"\":7}"},
      {"{\"a\":1}", "/a/b", false, "{\"a\":1}"},
      {"{\"a\":{}}", "a", false, "{\"a\":{}}"},
      {"[1]", "", true, "7"},
  };
  for (const Case& c : cases) {
    JsonValue doc = json(c.document);
    // The document is compared after refusals as well, since a false answer alone would not show
    // what the walk changed.
    EXPECT_EQ(json_pointer_set(doc, c.pointer, JsonValue(std::uint64_t{7})), c.placed) << c.document << " " << c.pointer;
    EXPECT_EQ(compact(doc), c.result) << c.document << " " << c.pointer;
  }
}

// Each token opens one level above the value: no placement makes a
// document the reader would refuse.
TEST(JsonPointer, NoPlacementPassesTheReadersDepth) {
  std::string chain;  // 126 levels of objects, each the "" member of the last
  for (int i = 0; i < 125; ++i) chain += "{\"\":";
  chain += "{}" + std::string(125, '}');
  // These are 126 empty tokens: 125 walk down the chain and the last sets the "" member of the
  // innermost object. A "{}" there is level 127 and passes, while "[[]]" would reach level 128 and
  // is refused.
  const std::string slashes(126, '/');
  struct Case {
    std::string_view pointer;
    std::string value;
    bool placed;
  };
  const auto levels = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  const std::string levels128 = levels(128);
  for (const Case& c : {Case{slashes, "{}", true}, Case{slashes, "7", true}, Case{slashes, "[[]]", false},
                        Case{"", levels(127), true}, Case{"/x", levels(126), true}, Case{"/x", levels(127), false},
                        Case{"/x/y", "[]", false}}) {
    JsonValue doc = json(chain);
    // The raised depth lets the parser accept the deep values, so that a refusal comes from the
    // placement under test.
    Result<JsonValue> value = ziz::testing::parse_json(c.value, {.max_depth = 200});
    ASSERT_TRUE(value);
    EXPECT_EQ(json_pointer_set(doc, c.pointer, std::move(*value)), c.placed) << c.pointer.size() << " " << c.value;
    std::string text;
    // This must hold after a refused placement too: the document stays one that the writer
    // accepts.
    EXPECT_EQ(write_json(doc, text).has_value(), true);
  }
  // With an empty pointer there is no walk, so a refusal leaves the null root null instead of
  // making it an object.
  JsonValue doc;
  EXPECT_FALSE(json_pointer_set(doc, "", *ziz::testing::parse_json(levels128, {.max_depth = 200})));
  EXPECT_TRUE(doc.is_null());
}

TEST(JsonPointer, TokensUnescapeOnce) {
  // Three slashes separate four tokens, so the trailing pair gives two empty ones rather than
  // ending the split early.
  JsonPointerSplitter sp("a~1b/~0~1//");
  std::vector<std::string> tokens;
  while (auto t = json_pointer_token(sp)) tokens.push_back(*t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"a/b", "~/", "", ""}));
}

TEST(JsonPretty, TwoSpacesALevel) {
  std::string out;
  ASSERT_TRUE(write_json_pretty(json(R"({"a":[1,2.5,{}],"b":{"c":[]},"d":"x"})"), out));
  EXPECT_EQ(out, "{\n  \"a\": [\n    1,\n    2.5,\n    {}\n  ],\n  \"b\": {\n    \"c\": []\n  },\n  \"d\": \"x\"\n}");
  // Null wrapped three times is [[[null]]], one level more than the limit of 2 passed below; the
  // refusal must leave no partial text.
  JsonValue deep;
  for (int i = 0; i < 3; ++i) deep = JsonValue(JsonArray{deep});
  std::string refused;
  EXPECT_FALSE(write_json_pretty(deep, refused, 2));
  EXPECT_TRUE(refused.empty());
}

class JsonValuesTest : public ::testing::Test {
 protected:
  ArrayStore arrays;
  // The order matters: a plugin's position is the top byte of a reference, so Mod.esp at 1 owns
  // 0x01000000 to 0x01FFFFFF.
  std::vector<std::string> plugins = {"FalloutNV.esm", "Mod.esp", "Other.esp"};
  ScriptValue in(std::string_view text) { return json_to_script_value(arrays, plugins, json(text)); }
  std::string out(const ScriptValue& v) { return compact(script_value_to_json(arrays, plugins, v)); }
};

TEST_F(JsonValuesTest, ReferencesTravelAsPluginAndId) {
  // The id is hexadecimal and only its low 24 bits count: 12345678 in Mod.esp becomes 0x01345678.
  // Leading zeros are free, but nine significant digits are too many. A malformed id leaves the
  // whole text a string, whereas a well-formed one with an unlisted plugin becomes reference 0.
  const std::pair<std::string_view, ScriptValue> cases[] = {
      {"\"@FalloutNV.esm:00000F\"", ScriptValue::ref(0xF)},
      {"\"@falloutnv.ESM:+1a\"", ScriptValue::ref(0x1A)},
      {"\"@ Mod.esp : 12345678 \"", ScriptValue::ref(0x01345678)},
      {"\"@Mod.esp:0000000000FF\"", ScriptValue::ref(0x010000FF)},
      {"\"@Gone.esp:10\"", ScriptValue::ref(0)},
      {"\"@a:b:Other.esp:1\"", ScriptValue::ref(0)},
      {"\"@x:\"", ScriptValue::str("@x:")},
      {"\"@x:-\"", ScriptValue::str("@x:-")},
      {"\"@x:zz\"", ScriptValue::str("@x:zz")},
      {"\"@x:123456789\"", ScriptValue::str("@x:123456789")},
      {"\"@x\"", ScriptValue::str("@x")},
      {"\"x:1\"", ScriptValue::str("x:1")},
      {"null", ScriptValue::num(0)},
      {"true", ScriptValue::num(1)},
      {"-3", ScriptValue::num(-3)},
      {"2.5", ScriptValue::num(2.5)},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(in(text), value) << text;
  EXPECT_EQ(out(ScriptValue::ref(0xF)), "\"@FalloutNV.esm:0000000F\"");
  EXPECT_EQ(out(ScriptValue::ref(0x02ABCDEF)), "\"@Other.esp:00ABCDEF\"");
  // Position 5 has no plugin in a list of three, so there is no name to write and the result is
  // null.
  EXPECT_EQ(out(ScriptValue::ref(0x05000001)), "null");
  EXPECT_EQ(out(ScriptValue::ref(0)), "null");
  EXPECT_EQ(out(ScriptValue::num(5)), "5.0");
  EXPECT_EQ(out(ScriptValue::num(NAN)), "null");
  EXPECT_EQ(out(ScriptValue::num(-INFINITY)), "null");
  EXPECT_EQ(out(ScriptValue::array(999)), "null");
}

TEST_F(JsonValuesTest, ArraysAndObjectsBecomeExtenderArrays) {
  const ScriptValue list = in("[1, [2]]");
  const script::ArrayEntry* outer = script::array_get(arrays, list.as_array()->id);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->kind, ArrayKind::List);
  ASSERT_EQ(outer->entries.size(), 2u);
  const std::uint32_t inner = outer->entries[1].second.as_array()->id;
  EXPECT_LT(inner, list.as_array()->id);  // inner arrays are made first
  EXPECT_EQ(out(list), "[1.0,[2.0]]");

  const ScriptValue map = in(R"({"b": "x", "a": {"c": true}})");
  EXPECT_EQ(script::array_get(arrays, map.as_array()->id)->kind, ArrayKind::StringMap);
  EXPECT_EQ(out(map), R"({"a":{"c":1.0},"b":"x"})");

  // The keys come out in numeric order; sorted as text, "10" would precede "2". Whole keys lose
  // their fraction, although whole values keep ".0".
  const std::uint32_t numbered = script::new_array(
      arrays, ArrayKind::Map, {{10.0, ScriptValue::num(1)}, {2.0, ScriptValue::str("s")}, {0.5, ScriptValue::num(3)}});
  EXPECT_EQ(out(ScriptValue::array(numbered)), R"({"0.5":3.0,"2":"s","10":1.0})");
}

TEST_F(JsonValuesTest, NestingAndSelfReferenceAreBounded) {
  std::uint32_t id = script::new_array(arrays, ArrayKind::List, {{0.0, ScriptValue::num(1)}});
  // Together with the innermost list this makes 71 nested arrays, enough to pass the depth bound.
  for (int i = 0; i < 70; ++i) id = script::new_array(arrays, ArrayKind::List, {{0.0, ScriptValue::array(id)}});
  std::string text = out(ScriptValue::array(id));
  // 64 levels of arrays (depths 0 to 63) and then null.
  EXPECT_EQ(std::ranges::count(text, '['), 64);
  EXPECT_NE(text.find("[null]"), std::string::npos);

  // An array that holds itself twice.
  const std::uint32_t self = script::new_array(arrays, ArrayKind::List, {});
  // The entries are filled in afterwards because they need the array's own id. Each level doubles
  // the work, so depth alone would still allow 2^63 arrays at the deepest level; the conversion
  // needs another bound to finish.
  script::array_get(arrays, self)->entries = {{0.0, ScriptValue::array(self)}, {1.0, ScriptValue::array(self)}};
  const JsonValue bounded = script_value_to_json(arrays, plugins, ScriptValue::array(self));
  EXPECT_TRUE(bounded.is_array());

  // A document of more values than one conversion makes: the last ones read
  // as null does and make no arrays.
  std::string many = "[";
  // Each "[1]" counts as two values, the array and its number. With a limit of 10 this would be 6
  // elements, or 12 values besides the outer array.
  for (std::size_t i = 0; i < JSON_CONVERSION_VALUE_LIMIT / 2 + 1; ++i) many += i == 0 ? "[1]" : ",[1]";
  many += "]";
  // Earlier parts of this test left arrays in the store, so only the growth is measured.
  const std::size_t before = arrays.arrays.size();
  const ScriptValue converted = in(many);
  const script::ArrayEntry* outer = script::array_get(arrays, converted.as_array()->id);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->entries.back().second, ScriptValue::num(0));
  EXPECT_LE(arrays.arrays.size() - before, JSON_CONVERSION_VALUE_LIMIT / 2 + 1);
}

TEST(JsonDocuments, LoadFromTheCacheOrTheGameRoot) {
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  // Two byte-order marks precede the text, and the document must load all the same.
  ASSERT_TRUE(write_game_root_text(g.mod_files, "My/Doc.json", "\xEF\xBB\xBF\xEF\xBB\xBF{\"a\": 1}", FileEncoding::utf8));
  ASSERT_TRUE(write_game_root_text(g.mod_files, "bad.json", "{", FileEncoding::utf8));
  EXPECT_EQ(load_mod_json_document(g, "my\\doc.JSON", false), json("{\"a\": 1}"));
  // Text that does not parse is reported just like a missing file.
  EXPECT_EQ(load_mod_json_document(g, "bad.json", true), std::unexpected(JsonLoadFailure::absent));
  EXPECT_EQ(load_mod_json_document(g, "missing.json", true), std::unexpected(JsonLoadFailure::absent));
  // The cache now disagrees with the file, which shows what the last argument does: true finds the
  // cached value, false passes it by and meets the broken text again. The key is in lower case, as
  // the lookup of "BAD.json" needs.
  g.mod_files.json_documents.insert_or_assign("bad.json", json("[true]"));
  EXPECT_EQ(load_mod_json_document(g, "BAD.json", true), json("[true]"));
  EXPECT_EQ(load_mod_json_document(g, "bad.json", false), std::unexpected(JsonLoadFailure::absent));
}

}  // namespace
}  // namespace ziz::game
