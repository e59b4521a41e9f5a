/*
 * Runs the conversion from schema bytes to JSON file on schemas built in memory, and checks the
 * exact text or error that comes back. The fixture puts each schema in a temporary folder and
 * reads the result from a "cooked" folder beside it. Tables of cases vary one achievement or
 * damage the schema in one place, while the last two tests call the reader and the file search
 * directly.
 */
#include "kzr/cooker/achievements.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kzr/cooker/testing/key_values_writer.hpp"
#include "kzr/cooker/testing/programs.hpp"
#include "testing/temp_dir.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace testing;

// The whole JSON object expected for A01; the argument goes in unquoted, as a JSON boolean.
std::string a01(const std::string& hidden = "false") {
  return R"({"key":"A01","names":{"english":"Name A01","german":"Titel A01"},)"
         R"("descriptions":{"english":"Desc A01"},"hidden":)" +
         hidden + "}";
}

class Achievements : public ::testing::Test {
 protected:
  // Can be called repeatedly in one test: the schema is written anew and create_directories
  // accepts a folder that exists.
  Result<std::string> write(const std::string& bytes) {
    write_bytes(t / "schema.bin", bytes);
    fs::create_directories(t / "cooked");
    return achievements::write(t / "schema.bin", t / "cooked");
  }
  std::string json() { return read_bytes(t / "cooked/achievements.json"); }
  TempDir t;
};

TEST_F(Achievements, WritesSeventyFiveInNumberOrder) {
  auto r = write(achievement_schema());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "75 achievements -> " + (t / "cooked" / "achievements.json").string());
  std::string text = json();
  // Matching up to the key of entry 2 shows that A02 follows A01 directly, with one comma and no
  // space.
  EXPECT_TRUE(text.starts_with("{\"1\":" + a01() + ",\"2\":{\"key\":\"A02\"")) << text.substr(0, 300);
  EXPECT_TRUE(text.ends_with("\"75\":{\"key\":\"A75\",\"names\":{\"english\":\"Name A75\",\"german\":\"Titel A75\"},"
                             "\"descriptions\":{\"english\":\"Desc A75\"},\"hidden\":false}}"));
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // A second run replaces the file whole.
  write_bytes(t / "cooked/achievements.json", std::string(100000, ' '));
  // The filler of 100,000 spaces is longer than the JSON, so a write that did not truncate would
  // leave spaces at the end and fail the comparison.
  ASSERT_TRUE(write(achievement_schema()));
  EXPECT_EQ(json(), text);
}

TEST_F(Achievements, HiddenLanguagesAndEscapes) {
  struct Case {
    const char* what;
    // Fills in the display section of A01; whatever it leaves out must come out as an empty object
    // or false.
    std::function<void(KvWriter&)> display;
    std::string want;
  };
  const Case cases[] = {
      {"hidden text 1", [](KvWriter& w) { w.text("hidden", "1"); }, R"("names":{},"descriptions":{},"hidden":true)"},
      {"hidden integer 1", [](KvWriter& w) { w.integer("hidden", 1); }, R"("names":{},"descriptions":{},"hidden":true)"},
      {"hidden text 0", [](KvWriter& w) { w.text("hidden", "0"); }, R"("names":{},"descriptions":{},"hidden":false)"},
      {"hidden section", [](KvWriter& w) { w.section("hidden").end(); }, R"("names":{},"descriptions":{},"hidden":false)"},
      {"languages that are no texts, and the token",
       [](KvWriter& w) {
         // Three of the four entries must vanish: an integer and a section are no texts, and
         // "token" is a text but is skipped by its name.
         w.section("name").integer("english", 5).section("french").end().text("token", "t").text("polish", "P").end();
       },
       R"("names":{"polish":"P"},"descriptions":{},"hidden":false)"},
      {"escapes",
       [](KvWriter& w) { w.section("desc").text("english", "q\" b\\ t\t n\n r\r c\x01 \x7f caf\xC3\xA9 /").end(); },
       "\"names\":{},\"descriptions\":{\"english\":\"q\\\" b\\\\ t\\t n\\n r\\r c\\u0001 \x7f caf\xC3\xA9 /\"},"
       "\"hidden\":false"},
      {"bad UTF-8 becomes U+FFFD", [](KvWriter& w) { w.section("name").text("english", "a\xff").end(); },
       "\"names\":{\"english\":\"a\xEF\xBF\xBD\"},\"descriptions\":{},\"hidden\":false"},
  };
  for (const auto& c : cases) {
    // The second argument of achievement_schema leaves out the regular A01, so this one, under the
    // entry "zz", takes its place without counting as a duplicate.
    auto bits = [&](KvWriter& w) {
      w.section("zz").text("name", "A01").section("display");
      c.display(w);
      w.end().end();
    };
    ASSERT_TRUE(write(achievement_schema(bits, 1))) << c.what;
    // The search finds the brace that closes entry 1, and the + 1 keeps it, so the object is
    // compared whole without the 74 after it.
    EXPECT_EQ(json().substr(0, json().find("},\"2\":") + 1), "{\"1\":{\"key\":\"A01\"," + c.want + "}") << c.what;
  }
}

TEST_F(Achievements, SchemaFaults) {
  auto extra_bit = [](std::string entry, std::string name, bool display = true) {
    // Captures by copy, since the returned function runs after the parameters are gone.
    return [=](KvWriter& w) { achievement_bit(w, entry, name, display); };
  };
  std::string cut_top = achievement_schema();
  cut_top.pop_back();  // no end byte of the top section: still whole
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> error;
  };
  // No error means that the conversion must succeed. Bytes with a zero inside are given with their
  // length, which a plain literal would lose. In the last case the section takes bytes 0 to 6,
  // type 7 is byte 7, "key" is 8 to 10, and its zero byte is the reported 11.
  const Case cases[] = {
      {"top section without its end byte", cut_top, std::nullopt},
      {"bytes after the end are ignored", achievement_schema() + "\x07junk", std::nullopt},
      {"A+5 beside A05", achievement_schema(extra_bit("zz", "A+5")), "A+5 twice"},
      {"names of other shapes are ignored",
       achievement_schema([](KvWriter& w) {
         // These names fail by length, by first letter or by the minus sign; "x5" is no section
         // and "x6" has a name that is no text. None may raise the count above 75.
         achievement_bit(w, "x1", "A7");
         achievement_bit(w, "x2", "A100");
         achievement_bit(w, "x3", "B01");
         achievement_bit(w, "x4", "A-1");
         w.integer("x5", 3);
         w.section("x6").integer("name", 1).end();
       }),
       std::nullopt},
      {"A00 makes 76", achievement_schema(extra_bit("zz", "A00")), "expected A01 to A75, found 76 entries"},
      {"one missing", achievement_schema({}, 40), "expected A01 to A75, found 74 entries"},
      {"no display", achievement_schema(extra_bit("zz", "A40", false), 40), "A40 has no display"},
      {"no stats", KvWriter().section("22380").section("other").end().end().end().bytes(), "no stats in the schema"},
      {"stats not a section", KvWriter().section("22380").text("stats", "x").end().end().bytes(),
       "no stats in the schema"},
      {"nested section cut off", KvWriter().section("22380").section("stats").bytes(), "a cut section"},
      {"cut integer", KvWriter().section("22380").raw(std::string("\x02n\0\1\2\3", 6)).bytes(), "a cut integer"},
      {"unended string", KvWriter().section("22380").raw("\x01name").bytes(), "an unended string"},
      {"unknown type", KvWriter().section("22380").raw(std::string("\x07key\0", 5)).bytes(),
       "an unknown KeyValues type 7 at 11"},
  };
  for (const auto& c : cases) {
    auto r = write(c.bytes);
    if (c.error) {
      EXPECT_EQ(r, std::unexpected(*c.error)) << c.what << ": " << (r ? *r : r.error());
    } else {
      // The message is evaluated only when the check fails, so error() is not called on a result
      // that holds a value.
      EXPECT_TRUE(r) << c.what << ": " << r.error();
    }
  }
}

TEST(KeyValues, LaterEntryOfOneNameWinsAndNestingIsBounded) {
  // No end byte is written, which the reader accepts here because top is true.
  std::string bytes = KvWriter().text("a", "1").integer("a", 2).bytes();
  size_t pos = 0;
  auto top = achievements::read_key_values(bytes, pos, true);
  ASSERT_TRUE(top);
  EXPECT_EQ(std::get<int32_t>(top->at("a").value), 2);

  // Far deeper than the limit: the reader must stop at the 65th nested section instead of
  // recursing until the stack runs out.
  KvWriter deep;
  for (int i = 0; i < 100000; ++i) deep.section("s");
  // The read above moved the position, so it goes back to the start for the new bytes.
  pos = 0;
  EXPECT_EQ(achievements::read_key_values(deep.bytes(), pos, true),
            std::unexpected(std::string("sections nested deeper than 64")));
}

TEST(SchemaFile, FirstSteamFolderHoldingItWins) {
  TempDir t;
  const char* file = "appcache/stats/UserGameStatsSchema_22380.bin";
  write_bytes(t / "B" / file, "b");
  write_bytes(t / "C" / file, "c");
  // "A" exists but holds no schema, so the search must pass over it; "B" then wins over "C" by its
  // place in the list.
  fs::create_directories(t / "A");
  EXPECT_EQ(achievements::schema_file({t / "A", t / "B", t / "C"}), t / "B" / file);
  EXPECT_EQ(achievements::schema_file({t / "A"}), std::nullopt);
}

}  // namespace
}  // namespace kzr::cooker
