#include "ziz/base/json_tree.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/json_unique.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Each key once, the arena tree holds what the owning tree's reader reads.
TEST(JsonTree, HoldsWhatTheValueTreeHolds) {
  const std::string texts[] = {
      "null",
      " true ",
      "[false,null]",
      R"({"b":1,"a":-1,"b":1.0,"c":18446744073709551616,"d":[true,null,"s"],"e":-0})",
      "[-9223372036854775808,-9223372036854775809,18446744073709551615,1e-400,-1E2,0.5]",
      R"(["a\"\\\/\b\f\n\r\t","\u00e9\ud83d\ude00","",{}])",
      "\"\xC3\xA9\xF0\x9F\x98\x80 plain bytes past eight at a time\"",
      R"({"":{"":[[],{}]},"k":[{"x":"y"},[1,[2,[3]]]]})",
      nested(127),
  };
  for (const std::string& t : texts) {
    auto value = parse_json_unique_keys(t);
    auto tree = parse_json_tree_unique_keys(t);
    ASSERT_TRUE(value) << t;
    ASSERT_TRUE(tree) << t << ": " << tree.error().message;
    EXPECT_EQ(tree->root().to_value(), *value) << t;
  }
}

TEST(JsonTree, NumberKindsAndComparison) {
  auto tree = parse_json_tree(R"([1,-1,1.0,-0,"1",18446744073709551616])");
  ASSERT_TRUE(tree);
  const auto e = tree->root().elements();
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].kind(), JsonKind::uint);
  EXPECT_EQ(e[1].kind(), JsonKind::sint);
  EXPECT_EQ(e[1].sint(), -1);
  EXPECT_EQ(e[2].kind(), JsonKind::real);
  EXPECT_EQ(e[3].kind(), JsonKind::uint);  // "-0" is no negative integer
  EXPECT_EQ(e[4].string(), "1");
  EXPECT_EQ(e[5].kind(), JsonKind::real);
  // An integer is not equal to the float of the same value, nor to its text.
  EXPECT_FALSE(e[0] == e[2]);
  EXPECT_FALSE(e[0] == e[4]);
  EXPECT_FALSE(e[0] == e[3]);
  auto again = parse_json_tree(R"([1,-1,1.0,-0,"1",18446744073709551616])");
  EXPECT_TRUE(tree->root() == again->root());
}

// The same refusals, with the same places, as the owning tree's reader.
TEST(JsonTree, RefusesAsTheValueTreeDoes) {
  const std::string texts[] = {
      "",
      "[1 2]",
      "{\"a\" 1}",
      "{1:2}",
      "[1e400]",
      "\"\\uD800x\"",
      "\"a\xC3(\"",
      std::string("123\0garbage", 11),
      "\xEF\xBB\xBF{}",
      nested(128),
      "{\"a\":[\"x\"," + nested(126) + "]}",
  };
  for (const std::string& t : texts) {
    auto value = parse_json_unique_keys(t);
    auto tree = parse_json_tree(t);
    ASSERT_FALSE(value) << t;
    ASSERT_FALSE(tree) << t;
    EXPECT_EQ(tree.error().message, value.error().message) << t;
  }
  EXPECT_EQ(parse_json_tree(nested(4), {.max_depth = 3}).error().message,
            "nesting deeper than 3 levels at line 1 column 4");
}

// A tree larger than its first block, strings among the containers, and a
// moved tree whose nodes still read.
TEST(JsonTree, SpansBlocksAndSurvivesMoves) {
  std::string text = "[";
  JsonArray want;
  for (int i = 0; i < 5000; ++i) {
    if (i) text += ',';
    const std::string s = "string number " + std::to_string(i);
    text += "{\"k\":[\"" + s + "\"," + std::to_string(i) + "]}";
    want.push_back(JsonObject{{"k", JsonArray{s, std::uint64_t(i)}}});
  }
  text += "]";
  auto tree = parse_json_tree(text);
  ASSERT_TRUE(tree);
  JsonTree moved = std::move(*tree);
  JsonTree assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.root().to_value(), JsonValue(want));
  // A single array larger than any block so far gets a block of its own.
  std::string zeros = "[0";
  for (int i = 1; i < 100000; ++i) zeros += ",0";
  zeros += "]";
  auto big = parse_json_tree(zeros);
  ASSERT_TRUE(big);
  ASSERT_EQ(big->root().size(), 100000u);
  EXPECT_EQ(big->root().elements().back().uint(), 0u);
}

// A large tree's blocks go to the next large text once the tree is gone: a
// tree read into blocks another tree filled before holds its own values,
// one that needs more than the kept blocks give reads as well, and a tree
// alive while others are read and dropped keeps its own.
TEST(JsonTree, LargeTreesTakeTheBlocksOfThoseGone) {
  const auto text_of = [](int seed, int entries) {
    std::string text = "[";
    for (int i = 0; i < entries; ++i) {
      if (i) text += ',';
      text += fmt::format(R"({{"k{}":"text {} of {}","n":[{},{}]}})", i % 7, i, seed, seed, i);
    }
    return text + "]";
  };
  const auto same_as_owning = [](const Result<JsonTree>& tree, const std::string& text) {
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->root().to_value() == parse_json_unique_keys(text).value());
  };
  const std::string kept_text = text_of(1, 100'000), small = text_of(2, 100'000), large = text_of(3, 250'000),
                    again = text_of(4, 100'000), last = text_of(5, 100'000);
  ASSERT_GT(small.size(), std::size_t{3} << 20);  // its first block is of huge pages
  const auto kept = parse_json_tree(kept_text);
  parse_json_tree(small).value();
  auto grown = parse_json_tree(large);
  const auto beside = parse_json_tree(again);
  same_as_owning(grown, large);
  grown = parse_json_tree("[]");
  const auto after = parse_json_tree(last);
  same_as_owning(kept, kept_text);
  same_as_owning(beside, again);
  same_as_owning(after, last);
}

// A short string is copied into the tree as one 16-byte word where the text
// and the arena's block have that room after it. Strings of every length
// near the end of the text, read from a buffer of exactly its size (a read
// past it is a fault the address checker sees); and lists of short strings
// whose copies fill the first block, each list ending it at another place
// (a write past it is one too), read as written.
TEST(JsonTree, ShortStringsNearTheEndOfTheTextAndOfTheBlock) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (std::size_t length = 0; length <= 20; ++length)
    for (std::size_t trailing = 0; trailing <= 17; ++trailing) {
      const std::string s = letters.substr(0, length);
      for (const std::string& text : {"[\"" + s + "\"]", "{\"" + s + "\":\"" + s + "\"}", "\"" + s + "\""}) {
        const std::string padded = text + std::string(trailing, ' ');
        const auto exact = std::make_unique<char[]>(padded.size());
        std::memcpy(exact.get(), padded.data(), padded.size());
        auto tree = parse_json_tree(std::string_view(exact.get(), padded.size()));
        ASSERT_TRUE(tree) << padded;
        const JsonNode& root = tree->root();
        if (root.is_array()) {
          EXPECT_EQ(root.elements()[0].string(), s) << padded;
        } else if (root.is_object()) {
          EXPECT_EQ(root.members()[0].key, s) << padded;
          EXPECT_EQ(root.members()[0].value.string(), s) << padded;
        } else {
          EXPECT_EQ(root.string(), s) << padded;
        }
      }
    }
  for (int count = 1; count <= 300; ++count) {
    std::string text = "[";
    std::vector<std::string> want;
    for (int i = 0; i < count; ++i) {
      // Mostly one byte (eight in the arena for four of text), now and then
      // up to seventeen, each of its own letters.
      const auto length = static_cast<std::size_t>(i % 5 == 4 ? 1 + i % 17 : 1);
      want.push_back(std::string(length, letters[static_cast<std::size_t>(i) % letters.size()]));
      text += (i ? ",\"" : "\"") + want.back() + "\"";
    }
    text += "]";
    auto tree = parse_json_tree(text);
    ASSERT_TRUE(tree) << count;
    const auto e = tree->root().elements();
    ASSERT_EQ(e.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(e[i].string(), want[i]) << count << " " << i;
  }
}

// The writer appends a tree's text to what the string holds, through many
// growths of the buffer, with nesting limits below and above the usual one.
TEST(JsonTree, TheWriterAppendsAfterWhatStands) {
  std::string big = "[";
  for (int i = 0; i < 60000; ++i) {
    if (i) big += ',';
    big += R"({"k\n":["t\"ext\u0001 plain bytes",-)" + std::to_string(i + 1) + R"(,0.5,true,null,{},[]]})";
  }
  big += "]";
  ASSERT_GT(big.size(), std::size_t{2} << 20);
  // An object of more members, of every kind, than the writer looks ahead.
  const char* const kinds[] = {"[1,{}]", R"("long text of more than sixteen bytes")", R"({"x":[]})", "2.5"};
  std::string wide = "{";
  for (int i = 0; i < 20; ++i) wide += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + kinds[i % 4];
  wide += "}";
  struct Case {
    std::string text;
    int max_depth;
    const char* refusal;  // nullptr: written whole
  };
  const Case cases[] = {
      {big, 127, nullptr},
      {wide, 127, nullptr},
      {"[" + wide + "," + wide + "]", 127, nullptr},
      {nested(200), 200, nullptr},
      {nested(200), 199, "nesting deeper than 199 levels"},
      {"[[1],{\"a\":[2]}]", 1, "nesting deeper than 1 levels"},
      {"[]", 0, "nesting deeper than 0 levels"},
      {"\"s\"", 0, nullptr},
  };
  for (const Case& c : cases) {
    auto value = parse_json_unique_keys(c.text, {.max_depth = 300});
    ASSERT_TRUE(value) << c.text.substr(0, 40);
    std::string from_value = "prefix";
    auto a = write_json(*value, from_value, c.max_depth);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(a) << c.text.substr(0, 40);
      EXPECT_TRUE(from_value == "prefix" + c.text) << c.text.substr(0, 40);
    } else {
      ASSERT_FALSE(a) << c.text.substr(0, 40);
      EXPECT_EQ(a.error().message, c.refusal);
    }
  }
}

}  // namespace
}  // namespace ziz
