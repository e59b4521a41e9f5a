#include "ziz/base/json.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "testing/json_read.hpp"
#include "ziz/base/json_unique.hpp"
#include "ziz/base/numeric.hpp"

namespace ziz {
namespace ZIZ_FILE_LOCAL {

std::string dbl(double x) {
  std::string out;
  json_append_double(out, x);
  return out;
}

TEST(JsonFloat, LayoutTable) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {100.0, "100.0"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-6, "1e-6"},
      {1.25e-7, "1.25e-7"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {1234567890123456.0, "1234567890123456.0"},
      {0.000123, "0.000123"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(dbl(c.value), c.text) << c.text;
}

// Rebuilds the value from its text's digits and checks them against the
// shortest round-trip digits.
TEST(JsonFloat, RandomBitPatternsUseShortestDigitsAndReadBack) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    double x = std::bit_cast<double>(rng());
    if (!std::isfinite(x)) continue;
    std::string text = dbl(x);
    ASSERT_EQ(nlohmann::json::parse(text).get<double>(), x) << text;
    std::string digits;
    for (char c : text.substr(0, text.find('e')))
      if (c >= '0' && c <= '9') digits.push_back(c);
    auto first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    // Plain notation pads integers with zeros and a ".0".
    auto want = shortest_decimal(x);
    while (digits.size() > want.digits.size() && digits.back() == '0') digits.pop_back();
    ASSERT_EQ(digits, want.digits) << text;
  }
}

TEST(JsonString, Escapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"\"\\\t\x01", R"("\"\\\t\u0001")"},
      {"\b\f\n\r\x1f", R"("\b\f\n\r\u001f")"},
      {"\xC3\xA9/\x7F", "\"\xC3\xA9/\x7F\""},
      {"", R"("")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
  };
  for (const auto& c : cases) {
    std::string out;
    json_append_string(out, c.in);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), c.in);
  }
}

TEST(JsonRead, KeepsNumberKindsOrderAndRepeatedKeys) {
  auto v = ziz::testing::parse_json(R"( {"b":1,"a":-1,"b":1.0,"c":18446744073709551616,"d":[true,null,"s"],"e":-0} )");
  ASSERT_TRUE(v) << v.error().message;
  const auto& o = *v->get_if<JsonObject>();
  ASSERT_EQ(o.size(), 6u);
  EXPECT_EQ(o[5].value, JsonValue(std::uint64_t{0}));
  EXPECT_EQ(o[0].key, "b");
  EXPECT_EQ(o[0].value, JsonValue(std::uint64_t{1}));
  EXPECT_EQ(o[1].value, JsonValue(std::int64_t{-1}));
  EXPECT_EQ(o[2].key, "b");
  EXPECT_EQ(o[2].value, JsonValue(1.0));
  EXPECT_TRUE(o[3].value.get_if<double>());  // beyond 64 bits
  EXPECT_EQ(o[4].value, JsonValue(JsonArray{true, nullptr, "s"}));
}

// With unique keys both trees keep each key once: its last value, at the
// place where it first stood; short objects and long ones (past the scan)
// alike, at every level.
TEST(JsonRead, UniqueKeysKeepTheLastValueAtTheFirstPlace) {
  std::string many = "{", many_want = "{";
  for (int i = 0; i < 40; ++i) many += fmt::format("\"k{}\":{},", i, i);
  for (int i = 39; i >= 0; i -= 3) many += fmt::format("\"k{}\":\"again{}\",", i, i);
  many += "\"last\":true}";
  for (int i = 0; i < 40; ++i)
    many_want += (i > 0 ? "," : "") + ((39 - i) % 3 == 0 ? fmt::format("\"k{}\":\"again{}\"", i, i) : fmt::format("\"k{}\":{}", i, i));
  many_want += ",\"last\":true}";
  struct Case {
    std::string text, want;
  };
  const std::vector<Case> cases{
      {R"({"a":"first","b":0,"a":[1,2]})", R"({"a":[1,2],"b":0})"},
      {R"({"a":1,"a":2,"a":{"x":0,"x":1}})", R"({"a":{"x":1}})"},
      {R"([{"k":{"n":1},"j":0,"k":2},{"":1,"":2}])", R"([{"k":2,"j":0},{"":2}])"},
      {R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
      {R"({"longer than seven":1,"x":2,"longer than seven":3})", R"({"longer than seven":3,"x":2})"},
      {many, many_want},
  };
  for (const Case& c : cases) {
    const auto value = parse_json_unique_keys(c.text);
    const auto tree = parse_json_tree_unique_keys(c.text);
    ASSERT_TRUE(value && tree) << c.text;
    EXPECT_EQ(*to_json_text(*value), c.want);
    EXPECT_EQ(*to_json_text(tree->root().to_value()), c.want);
  }
  // Without the option every member stays.
  EXPECT_EQ(*to_json_text(*ziz::testing::parse_json(R"({"a":1,"a":2})")), R"({"a":1,"a":2})");
}

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonRead, Refusals) {
  struct Case {
    std::string text;
    std::string message_part;
  };
  const Case cases[] = {
      {"", "line 1 column 1"},
      {"  ", ""},
      {"{} x", "line 1 column 4"},
      {"[1,\n 2,]", "line 2 column 4"},
      {"\xEF\xBB\xBF{}", "byte-order mark"},
      {"{\"a\":1,}", ""},
      {"01", ""},
      {"\"\xC3\"", ""},  // broken UTF-8
      {"/* c */ 1", ""},
      {"[1", ""},
      {nested(128), "deeper than 127 levels at line 1 column 128"},
      // Brackets inside strings open nothing.
      {"{\"a\":\n [\"[{\", " + nested(126) + "]}", "deeper than 127 levels at line 2 column 134"},
      {"{\"a\":" + nested(127) + "}", "deeper than 127"},
  };
  for (const auto& c : cases) {
    auto v = ziz::testing::parse_json(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_NE(v.error().message.find(c.message_part), std::string::npos) << v.error().message;
  }
  EXPECT_TRUE(ziz::testing::parse_json(nested(127)));
  EXPECT_TRUE(ziz::testing::parse_json("{\"a\":[\"[{\"," + nested(125) + "]}"));
  EXPECT_TRUE(ziz::testing::parse_json(" \t\r\n1\n"));
}

// Every refusal of the shared reader, with the byte it names.
TEST(JsonRead, RefusalTextsAndPlaces) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"[1, ", "EOF while parsing a value at line 1 column 5"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1", "EOF while parsing a list at line 1 column 3"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 7"},
      {"tru", "EOF while parsing a value at line 1 column 4"},
      {"trUe", "expected value at line 1 column 3"},
      {"+1", "expected value at line 1 column 1"},
      {"-", "EOF while parsing a value at line 1 column 2"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 3"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e+", "EOF while parsing a value at line 1 column 4"},
      {"[1e400]", "number out of range at line 1 column 2"},
      {"\"ab", "EOF while parsing a string at line 1 column 4"},
      {"\"a\tb\"", "control character in string at line 1 column 3"},
      {"\"a\\qb\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\\uDC00\"", "lone trailing surrogate in hex escape at line 1 column 2"},
      {"\"\\uD800x\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"a\xC3(\"", "invalid UTF-8 in string at line 1 column 3"},
      {"\"\xED\xA0\x80\"", "invalid UTF-8 in string at line 1 column 2"},  // a surrogate
      {"\"\xC0\xAF\"", "invalid UTF-8 in string at line 1 column 2"},      // overlong
      {"01", "trailing characters at line 1 column 2"},
      {"{}\n\n  x", "trailing characters at line 3 column 3"},
      // A NUL byte ends nothing: it is one more byte after the value.
      {std::string("123\0garbage", 11), "trailing characters at line 1 column 4"},
      {std::string("[\"a\0\"]", 6), "control character in string at line 1 column 4"},
      {"\xEF\xBB\xBF{}", "syntax error: byte-order mark before the value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    auto v = ziz::testing::parse_json(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.error().message, c.message) << c.text;
  }
}

// The reader looks at a string's bytes sixteen and eight at a time: each
// byte that ends a plain run is found wherever it stands in its block, when
// more than a block of text follows it and when the text ends a few bytes
// later; and the plain run before it is copied whole, of any length.
TEST(JsonRead, StringBytesFoundAtEveryPlaceInAWord) {
  struct Case {
    std::string bytes;  // as they stand in the text
    std::string value;  // read, or empty where refused
    const char* refusal;
  };
  const Case cases[] = {
      {"", "", nullptr},
      {"\\n", "\n", nullptr},
      {"\\\"", "\"", nullptr},
      {"\xC3\xA9", "\xC3\xA9", nullptr},
      {"\x01", "", "control character in string"},
      {"\x1F", "", "control character in string"},
      {" ", " ", nullptr},
      {"\x7F", "\x7F", nullptr},
      {"\xFF", "", "invalid UTF-8 in string"},
  };
  const std::string tails[] = {"bb", "bb" + std::string(40, 'c')};
  for (std::size_t at = 0; at < 40; ++at) {
    const std::string plain(at, 'a');
    for (const std::string& tail : tails)
      for (const Case& c : cases) {
        auto v = ziz::testing::parse_json("\"" + plain + c.bytes + tail + "\"");
        if (c.refusal == nullptr) {
          ASSERT_TRUE(v) << at << ": " << v.error().message;
          EXPECT_EQ(*v, JsonValue(plain + c.value + tail)) << at;
        } else {
          ASSERT_FALSE(v) << at;
          EXPECT_EQ(v.error().message, fmt::format("{} at line 1 column {}", c.refusal, at + 2)) << at;
        }
      }
    EXPECT_EQ(ziz::testing::parse_json("[\"" + plain + "\"]").value(), JsonValue(JsonArray{plain})) << at;
    EXPECT_EQ(ziz::testing::parse_json("{\"" + plain + "\":[]}").value(), JsonValue(JsonObject{{plain, JsonArray{}}}))
        << at;
    EXPECT_EQ(ziz::testing::parse_json("\"" + plain).error().message, fmt::format("EOF while parsing a string at line 1 column {}", at + 2));
  }
}

TEST(JsonRead, StringsAndNumbersAsWritten) {
  auto v = ziz::testing::parse_json(std::string(R"(["a\"\\\/\b\f\n\r\t", "\u00e9\ud83d\ude00", ")") + "\xC3\xA9\xF0\x9F\x98\x80" +
                      R"(", -9223372036854775808, -9223372036854775809, 18446744073709551615, 1e-400, -1E2, 0.5])");
  ASSERT_TRUE(v) << v.error().message;
  const JsonArray want{"a\"\\/\b\f\n\r\t",
                       "\xC3\xA9\xF0\x9F\x98\x80",
                       "\xC3\xA9\xF0\x9F\x98\x80",
                       std::int64_t{INT64_MIN},
                       -9223372036854775809.0,
                       std::uint64_t{UINT64_MAX},
                       0.0,
                       -100.0,
                       0.5};
  EXPECT_EQ(*v, JsonValue(want));
}

// Integers read to the same kind and value on either side of 64 bits: up
// to nineteen digits, which always fit, and past them, as a whole text
// that ends with the number and inside a list.
TEST(JsonRead, IntegersAtTheEdgeOf64Bits) {
  struct Case {
    const char* text;
    JsonValue value;
  };
  const Case cases[] = {
      {"0", std::uint64_t{0}},
      {"-0", std::uint64_t{0}},
      {"7", std::uint64_t{7}},
      {"1234567890123456789", std::uint64_t{1234567890123456789u}},
      {"9999999999999999999", std::uint64_t{9999999999999999999u}},
      {"10000000000000000000", std::uint64_t{10000000000000000000u}},
      {"18446744073709551615", std::uint64_t{UINT64_MAX}},
      {"18446744073709551616", 18446744073709551616.0},
      {"99999999999999999999", 99999999999999999999.0},
      {"184467440737095516150", 184467440737095516150.0},
      {"-9223372036854775808", std::int64_t{INT64_MIN}},
      {"-9223372036854775809", -9223372036854775809.0},
      {"-18446744073709551616", -18446744073709551616.0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"12345678901234567890.5", 12345678901234567890.5},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(ziz::testing::parse_json(text).value(), c.value) << text;
    EXPECT_EQ(ziz::testing::parse_json("[" + text + "," + text + "]").value(), JsonValue(JsonArray{c.value, c.value}))
        << text;
  }
}

// The first eight digits of a number are read at once: integers of every
// length to past 64 bits, as a whole text, followed by space, inside a list
// or an object, negative, and followed by a fraction, an exponent or a byte
// that is no part of a number, read to what their digits give.
TEST(JsonRead, IntegersOfEveryLengthWhateverFollows) {
  const std::string digits = "98172635409182736450123";  // no digit next to its like
  struct Around {
    const char* before;
    const char* after;
    JsonValue (*wrap)(JsonValue);
  };
  const Around around[] = {
      {"", "", [](JsonValue v) { return v; }},
      {"", " \n ", [](JsonValue v) { return v; }},
      {"[", "]", [](JsonValue v) { return JsonValue(JsonArray{std::move(v)}); }},
      {"[", ",7]", [](JsonValue v) { return JsonValue(JsonArray{std::move(v), std::uint64_t{7}}); }},
      {"{\"k\":", "}", [](JsonValue v) { return JsonValue(JsonObject{{"k", std::move(v)}}); }},
  };
  __extension__ typedef unsigned __int128 Wide;
  __extension__ typedef __int128 SignedWide;
  for (std::size_t n = 1; n <= digits.size(); ++n) {
    const std::string number = digits.substr(0, n);
    Wide exact = 0;
    for (const char c : number) exact = exact * 10 + static_cast<unsigned>(c - '0');
    for (const bool negative : {false, true}) {
      const std::string written = (negative ? "-" : "") + number;
      JsonValue want(std::strtod(written.c_str(), nullptr));
      if (!negative && exact <= UINT64_MAX) want = JsonValue(static_cast<std::uint64_t>(exact));
      if (negative && exact <= static_cast<Wide>(INT64_MAX) + 1)
        want = JsonValue(static_cast<std::int64_t>(-static_cast<SignedWide>(exact)));
      for (const Around& a : around) {
        const std::string text = a.before + written + a.after;
        auto v = ziz::testing::parse_json(text);
        ASSERT_TRUE(v) << text << ": " << v.error().message;
        EXPECT_EQ(*v, a.wrap(want)) << text;
      }
      for (const char* tail : {".5", "e2", "E-3"}) {
        const std::string text = written + tail;
        EXPECT_EQ(ziz::testing::parse_json(text).value(), JsonValue(std::strtod(text.c_str(), nullptr))) << text;
      }
      EXPECT_EQ(ziz::testing::parse_json(written + "x").error().message,
                fmt::format("trailing characters at line 1 column {}", written.size() + 1));
      // The bytes just below '0' and just above '9' end the digits.
      for (const char* stray : {"/", ":"})
        EXPECT_EQ(ziz::testing::parse_json("[" + written + stray + "]").error().message,
                  fmt::format("expected `,` or `]` at line 1 column {}", written.size() + 2));
    }
  }
}

TEST(JsonWrite, CompactAndDepthLimited) {
  JsonValue v(JsonObject{{"k", JsonArray{std::uint64_t{1}, std::int64_t{-2}, 0.5, nullptr}},
                         {"k", JsonObject{}}});
  EXPECT_EQ(to_json_text(v).value(), R"({"k":[1,-2,0.5,null],"k":{}})");

  JsonValue deep = JsonArray{};
  for (int i = 1; i < 127; ++i) deep = JsonArray{deep};
  auto text = to_json_text(deep);
  ASSERT_TRUE(text);
  EXPECT_TRUE(ziz::testing::parse_json(*text));
  deep = JsonArray{deep};
  EXPECT_FALSE(to_json_text(deep));
}

// ---- the owning tree ------------------------------------------------------------

TEST(JsonOwningTree, EntriesMayComeFromTheTreeTheyEnter) {
  // Growing past the capacity moves the old entries: the new one is made
  // from an old one before that.
  JsonArray a{"first entry, long enough to be its own block"};
  for (int i = 0; i < 40; ++i) a.push_back(a[0]);
  ASSERT_EQ(a.size(), 41u);
  for (const JsonValue& e : a) EXPECT_EQ(e, JsonValue("first entry, long enough to be its own block"));

  JsonObject o{{"k", JsonArray{1.5}}};
  for (int i = 0; i < 9; ++i) o.push_back(o.back());
  EXPECT_EQ(o.size(), 10u);
  EXPECT_EQ(o[9], (JsonMember{"k", JsonArray{1.5}}));

  // A tree replaced by one of its own entries, by move and by copy.
  JsonValue v = JsonObject{{"inner", JsonArray{"a", JsonObject{{"b", nullptr}}}}};
  v = std::move((*v.get_if<JsonObject>())[0].value);
  EXPECT_EQ(v, JsonValue(JsonArray{"a", JsonObject{{"b", nullptr}}}));
  v = (*v.get_if<JsonArray>())[1];
  EXPECT_EQ(v, JsonValue(JsonObject{{"b", nullptr}}));

  JsonArray nested{JsonArray{"x", "y"}, "z"};
  nested = std::move(*nested[0].get_if<JsonArray>());
  EXPECT_EQ(nested, (JsonArray{"x", "y"}));
}

// A large text as the reader takes it in, and the same tree made by code:
// strings on both sides of seven bytes and of the size past which a block
// is a heap block of its own, lists on both sides of that size too, enough
// of them to fill many blocks of the reader's own memory.
struct ReadAndBuilt {
  std::string text;
  JsonValue built;
};
ReadAndBuilt large_text() {
  const std::size_t string_lengths[] = {0, 7, 8, 40, 2031, 2040, 2041, 2100};
  const std::size_t list_lengths[] = {0, 1, 3, 84, 85, 127, 128, 300};
  JsonArray entries;
  for (std::size_t i = 0; i < 9000; ++i) {
    const std::size_t n = string_lengths[i % std::size(string_lengths)];
    std::string bytes(n, static_cast<char>('a' + i % 26));
    if (n > 0) bytes[n / 2] = '"';
    JsonArray numbers;
    for (std::size_t k = 0; k < list_lengths[i / 8 % std::size(list_lengths)]; ++k)
      numbers.push_back(std::uint64_t{i + k});
    JsonObject members{{fmt::format("entry {} of the list", i), std::move(bytes)},
                       {"n", std::move(numbers)},
                       {"", std::int64_t{-1} - static_cast<std::int64_t>(i)}};
    entries.push_back(std::move(members));
  }
  JsonValue built(std::move(entries));
  return {to_json_text(built).value(), std::move(built)};
}

JsonArray& elements(JsonValue& v) { return *v.get_if<JsonArray>(); }
JsonObject& members(JsonValue& v) { return *v.get_if<JsonObject>(); }

// Parts of a tree read from text go on in other trees, or are edited in
// place, after the rest of it is freed; what code built stays beside them.
TEST(JsonOwningTree, PartsOfAReadTreeOutliveIt) {
  const ReadAndBuilt want = large_text();
  JsonValue read = parse_json_unique_keys(want.text).value();
  ASSERT_EQ(read, want.built);
  EXPECT_EQ(to_json_text(read).value(), want.text);

  JsonValue expect = want.built;
  JsonArray kept;
  for (std::size_t i = 0; i < elements(read).size(); i += 7) {
    kept.push_back(std::move(elements(read)[i]));
    kept.push_back(elements(read)[i + 1]);
  }
  // Edits: a read list grows past its room, a read string is written over,
  // an entry takes the place of the tree it stood in, a built tree goes in.
  JsonValue& edited = members(elements(read)[24])[1].value;
  for (std::uint64_t k = 0; k < 5; ++k) elements(edited).push_back(k);
  members(elements(read)[27])[0].value = "written over a string the reader made";
  JsonValue& inner = elements(read)[26];
  inner = std::move(members(inner)[0].value);
  members(elements(read)[30])[1].value = JsonArray{"built by code", JsonObject{{"key past seven bytes", 1.5}}};
  JsonValue grown = std::move(elements(read)[24]);
  JsonValue written = std::move(elements(read)[27]);
  JsonValue replaced = std::move(elements(read)[26]);
  JsonValue placed = std::move(elements(read)[30]);
  read = nullptr;

  for (std::uint64_t k = 0; k < 5; ++k) elements(members(elements(expect)[24])[1].value).push_back(k);
  members(elements(expect)[27])[0].value = "written over a string the reader made";
  members(elements(expect)[30])[1].value = JsonArray{"built by code", JsonObject{{"key past seven bytes", 1.5}}};
  EXPECT_EQ(grown, elements(expect)[24]);
  EXPECT_EQ(written, elements(expect)[27]);
  EXPECT_EQ(replaced, members(elements(expect)[26])[0].value);
  EXPECT_EQ(placed, elements(expect)[30]);
  std::size_t at = 0;
  for (std::size_t i = 0; i < elements(expect).size(); i += 7) {
    EXPECT_EQ(kept[at++], elements(expect)[i]) << i;
    EXPECT_EQ(kept[at++], elements(expect)[i + 1]) << i;
  }
}

// A read tree's parts may be freed on several threads at once, each its
// own share, while the reading thread frees the rest and reads again.
TEST(JsonOwningTree, PartsOfAReadTreeFreedOnManyThreads) {
  const ReadAndBuilt want = large_text();
  for (int round = 0; round < 2; ++round) {
    JsonValue read = parse_json_unique_keys(want.text).value();
    std::vector<JsonArray> shares(4);
    for (std::size_t i = 0; i < elements(read).size(); ++i)
      if (i % 5 < shares.size()) shares[i % 5].push_back(std::move(elements(read)[i]));
    std::vector<std::thread> threads;
    for (JsonArray& share : shares) threads.emplace_back([&share] { share = JsonArray{}; });
    read = nullptr;
    const JsonValue again = parse_json_unique_keys(want.text).value();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(again, want.built);
  }
}

// Short texts whose trees take many times their own bytes: long lists of
// one-byte numbers, deep nesting, keys just past seven bytes, and a string
// as long as the whole text; each reads as the arena reader reads it.
TEST(JsonOwningTree, ShortTextsWhoseTreesOutgrowTheirText) {
  std::string zeros = "[0";
  for (int i = 0; i < 99; ++i) zeros += ",0";
  zeros += "]";
  std::string keys = "{";
  for (int i = 0; i < 60; ++i) keys += fmt::format(R"({}"k{:07}":[[{}]])", i > 0 ? "," : "", i, i);
  keys += "}";
  const std::string texts[] = {
      "[]",
      R"("eight by")",
      zeros,
      "[" + zeros + "," + zeros + "," + zeros + "]",
      nested(100),
      keys,
      "\"" + std::string(1500, 'x') + "\"",
      R"([")" + std::string(2100, 'y') + R"(",{"longer key":")" + std::string(2040, 'z') + R"("}])",
  };
  for (const std::string& text : texts) {
    const auto read = parse_json_unique_keys(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(*read, ziz::testing::parse_json(text).value()) << text;
    EXPECT_EQ(to_json_text(*read).value(), text);
  }
}

// A text refused part way leaves nothing of what was read before the fault,
// nor of the members its repeated keys dropped.
TEST(JsonOwningTree, RefusedAndFoldedReadsFreeWhatTheyMade) {
  std::string text = "[";
  for (int i = 0; i < 3000; ++i)
    text += fmt::format(R"({{"a key past seven":"string number {} of many","a key past seven":[{}]}},)", i, i);
  EXPECT_EQ(*to_json_text(parse_json_unique_keys(text + "[]]").value().get_if<JsonArray>()->at(2999)),
            R"({"a key past seven":[2999]})");
  EXPECT_FALSE(parse_json_unique_keys(text + "]"));
  EXPECT_FALSE(parse_json_unique_keys(text + R"({"unclosed":"string of some length)"));
}

// A length whose block would wrap is refused before any block is taken.
TEST(JsonOwningTree, ListsRefuseRoomPastTheirLimit) {
  for (const std::size_t n : {std::size_t{1} << 63, (std::size_t{1} << 63) / sizeof(JsonValue), ~std::size_t{0}}) {
    JsonArray a{"kept through the refusal"};
    EXPECT_THROW(a.reserve(n), std::length_error) << n;
    EXPECT_EQ(a, (JsonArray{"kept through the refusal"}));
  }
}

TEST(JsonOwningTree, CopiesAreDeepAndMovesLeaveNothing) {
  const JsonValue original = JsonObject{{"list", JsonArray{"one", std::uint64_t{2}}}, {"", ""}};
  JsonValue copy = original;
  EXPECT_EQ(copy, original);
  (*(*copy.get_if<JsonObject>())[0].value.get_if<JsonArray>())[0] = "changed";
  EXPECT_NE(copy, original);
  EXPECT_EQ(to_json_text(original).value(), R"({"list":["one",2],"":""})");

  JsonValue moved = std::move(copy);
  EXPECT_TRUE(copy.is_null());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(to_json_text(moved).value(), R"({"list":["changed",2],"":""})");

  JsonArray list{"a"};
  JsonArray taken = std::move(list);
  EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(taken.size(), 1u);

  // An empty string holds no block, yet gives bytes that can be copied.
  const JsonString empty;
  ASSERT_NE(empty.data(), nullptr);
  EXPECT_EQ(empty.data()[0], '\0');
  EXPECT_EQ(empty, "");
  EXPECT_EQ(JsonString(std::string()), empty);
}

TEST(JsonOwningTree, StringsCompareAsTheirBytes) {
  const JsonString s("key");
  EXPECT_EQ(s, "key");
  EXPECT_EQ(s, std::string("key"));
  EXPECT_EQ(s, std::string_view("key"));
  EXPECT_EQ("key", s);
  EXPECT_NE(s, "keys");
  EXPECT_NE(s, JsonString("ke"));
  EXPECT_LT(JsonString("ke"), s);
  EXPECT_LT(s, JsonString("kez"));
  EXPECT_EQ(JsonString(std::string_view("a\0b", 3)).size(), 3u);
  EXPECT_EQ(fmt::format("[{}]", s), "[key]");

  // Short strings stand in the value itself, longer ones in a block: every
  // length on both sides of the line keeps its bytes through copies, moves
  // and writing, NUL bytes and escapes included.
  for (std::size_t n = 0; n <= 17; ++n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back("a\0\"\n\xC3\xA9z"[i % 7]);
    const JsonString made(bytes);
    JsonString copied = made;
    JsonString moved = std::move(copied);
    JsonString assigned;
    assigned = moved;
    EXPECT_EQ(made.size(), n);
    EXPECT_EQ(made.view(), bytes);
    EXPECT_EQ(moved, made);
    EXPECT_EQ(assigned.view(), bytes);
    EXPECT_EQ(made.empty(), n == 0);
    std::string want;
    json_append_string(want, bytes);
    EXPECT_EQ(to_json_text(JsonValue(JsonArray{made})).value(), "[" + want + "]") << n;
  }
}

TEST(JsonOwningTree, KindsStayApart) {
  struct Case {
    JsonValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {JsonValue(std::uint64_t{1}), JsonValue(std::int64_t{1}), false},
      {JsonValue(std::uint64_t{1}), JsonValue(1.0), false},
      {JsonValue(std::uint64_t{1}), JsonValue(true), false},
      {JsonValue(nullptr), JsonValue(false), false},
      {JsonValue(""), JsonValue(nullptr), false},
      {JsonValue(JsonArray{}), JsonValue(JsonObject{}), false},
      {JsonValue(std::nan("")), JsonValue(std::nan("")), false},
      {JsonValue(-0.0), JsonValue(0.0), true},
      {JsonValue(JsonArray{"a"}), JsonValue(JsonArray{"a", "a"}), false},
      {JsonValue(JsonObject{{"a", 1.0}}), JsonValue(JsonObject{{"b", 1.0}}), false},
      {JsonValue(JsonObject{{"a", 1.0}}), JsonValue(JsonObject{{"a", 1.0}}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << to_json_text(c.a).value();

  const JsonValue kinds[] = {nullptr, true, std::uint64_t{1}, std::int64_t{-1}, 0.5, "s", JsonArray{}, JsonObject{}};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kinds[i].kind()), i);
    const std::size_t seen = kinds[i].visit([]<class T>(const T&) -> std::size_t {
      if constexpr (std::is_same_v<T, std::nullptr_t>) return 0;
      else if constexpr (std::is_same_v<T, bool>) return 1;
      else if constexpr (std::is_same_v<T, std::uint64_t>) return 2;
      else if constexpr (std::is_same_v<T, std::int64_t>) return 3;
      else if constexpr (std::is_same_v<T, double>) return 4;
      else if constexpr (std::is_same_v<T, JsonString>) return 5;
      else if constexpr (std::is_same_v<T, JsonArray>) return 6;
      else return 7;
    });
    EXPECT_EQ(seen, i);
  }
}

}  // namespace
}  // namespace ziz
