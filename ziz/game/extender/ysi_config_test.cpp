/*
 * Checks the reading of the rule files: comment stripping on its own, then whole configurations
 * built from in-memory files, then the route through the file access layer. load plays the folder
 * and its reader from a map, and reason turns a result into text, so that a case compares one
 * string whether loading worked or not. Failures are compared by their full message, which ties
 * these tests to the wording in read_ysi_config.
 */
#include "ziz/game/extender/ysi_config.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/ysi_tags.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using Files = std::map<std::string, std::string>;  // name -> text

// extra_names are listed without a text behind them, so the reader answers nullopt for a name that
// files does not hold in the same letter case.
Result<YsiConfig> load(const Files& files, std::vector<std::string> extra_names = {}) {
  std::vector<std::string> names = std::move(extra_names);
  for (const auto& [name, text] : files) names.push_back(name);
  std::vector<std::string> paths;
  auto result = read_ysi_config(names, [&](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
    paths.emplace_back(path);
    const std::string_view prefix = "menus\\ySI\\";
    if (!path.starts_with(prefix)) return std::nullopt;
    const auto it = files.find(std::string(path.substr(prefix.size())));
    if (it == files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  });
  return result;
}

// A successful load gives "(loaded)", which equals no expected message, so a case that loads when
// it should fail shows up in the comparison.
std::string reason(const Result<YsiConfig>& r) { return r ? std::string("(loaded)") : r.error().message; }

TEST(YsiConfig, CommentsAndTrailingCommasBecomeSpaces) {
  const std::string text = "{\"a\": \"x//y\", // note\n /* block\r\n more */ \"b\": [1, 2, ], \"c\": {\"d\": 1 ,\n}}";
  const auto stripped = strip_ysi_comments(text);
  ASSERT_TRUE(stripped);
  EXPECT_EQ(stripped->size(), text.size());
  // The seven characters of "// note" and the space before them give eight spaces; the line break
  // inside the block comment stays.
  EXPECT_EQ(*stripped, "{\"a\": \"x//y\",        \n         \r\n         \"b\": [1, 2  ], \"c\": {\"d\": 1  \n}}");
  const auto open = strip_ysi_comments("{} /* open");
  ASSERT_FALSE(open);
  EXPECT_EQ(open.error().message, "unterminated ySI configuration comment");
  // An escaped quote does not end the string.
  EXPECT_EQ(*strip_ysi_comments(R"(["\"//", 1,])"), R"(["\"//", 1 ])");
}

TEST(YsiConfig, RulesFromEveryFileInNameOrder) {
  // The files are taken in the order A.JSON, b.json, empty.json, ysi.json; notes.txt is filtered
  // out before any read. ysi.json counts as the main file, so no second name is added, which this
  // reader could not find. empty.json is blank once stripped and is passed over.
  const auto config = load({
      {"b.json", R"({"tags": [{"tag": "second", "priority": 10}, {"tag": "late", "priority": 5,}],})"},
      {"A.JSON", "\xEF\xBB\xBF// first\n{\"tags\": [{\"tag\": \"first\", \"priority\": 10, \"mod\": \"X.esp\"}]}"},
      {"ysi.json", "{\"icons\": [{\"tag\": \"first\", \"priority\": 1, \"filename\": \"a.dds\"},"
                   " {\"tag\": \"first\", \"priority\": 2, \"filename\": \"b.dds\"},"
                   " {\"tag\": \"tie\", \"priority\": 2, \"filename\": \"a.dds\"},"
                   " {\"tag\": \"tie\", \"priority\": 2, \"filename\": \"b.dds\"},"
                   " {\"tag\": \"same\", \"priority\": 2, \"filename\": \"s.dds\"},"
                   " {\"tag\": \"same\", \"priority\": 2, \"filename\": \"s.dds\"},"
                   " {\"tag\": \"none\", \"priority\": 0, \"filename\": 3}], \"other\": 1}"},
      {"notes.txt", "not json"},
      {"empty.json", "  /* nothing */ \n"},
  });
  ASSERT_TRUE(config) << reason(config);
  std::vector<std::string> tags;
  for (const YsiRule& r : config->tag_rules) tags.push_back(r.tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"first", "second", "late"}));
  // The rule keeps its whole object, keys in file order.
  const auto* object = config->tag_rules[0].conditions.get_if<JsonObject>();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->size(), 3u);
  EXPECT_EQ((*object)[2].key.view(), "mod");

  const auto icon = [&](const std::string& tag) { return config->icon_table.at(tag); };
  // Priority 2 beats 1 for "first", "same" names one file twice, "tie" names two files at one
  // priority, and "none" has a number as its filename.
  EXPECT_EQ(icon("first").filename, "b.dds");
  EXPECT_EQ(icon("same").filename, "s.dds");
  EXPECT_FALSE(icon("tie").filename);
  EXPECT_EQ(icon("tie").reason, "missing or ambiguous ySI icon filename; native defaults/ties remain unqualified");
  EXPECT_EQ(icon("none").reason, "selected ySI icon has no filename string");
}

TEST(YsiConfig, EveryProblemMakesItUnavailable) {
  const std::string ok = R"({"tags": []})";
  struct Case {
    Files files;
    std::string reason;
  };
  // The priority 9223372036854775808 is one above the signed 64-bit maximum. big.json alone fills
  // the byte bound of 4194304 exactly and is still allowed; ySI.json, read after it, adds 12 bytes
  // and exceeds the bound.
  const std::vector<Case> cases{
      {{}, "ySI filename configuration unavailable: ySI.json"},
      {{{"ySI.json", "// only a comment"}}, "invalid ySI commented configuration"},
      {{{"ySI.json", "\xFF"}}, "ySI configuration is not UTF-8"},
      {{{"ySI.json", "/* open"}}, "unterminated ySI configuration comment"},
      {{{"ySI.json", "[]"}}, "ySI configuration must be an object"},
      {{{"ySI.json", R"({"tags": {}})"}}, "ySI rule section must be an array"},
      {{{"ySI.json", R"({"icons": [1]})"}}, "ySI rule must be an object"},
      {{{"ySI.json", R"({"tags": [{"tag": "t", "priority": 1.5}]})"}}, "ySI rule priority must be an integer"},
      {{{"ySI.json", R"({"tags": [{"tag": "t", "priority": "1"}]})"}}, "ySI rule priority must be an integer"},
      {{{"ySI.json", R"({"tags": [{"tag": "t"}]})"}}, "ySI rule priority must be an integer"},
      {{{"ySI.json", R"({"tags": [{"tag": "t", "priority": 9223372036854775808}]})"}},
       "ySI rule priority must be an integer"},
      {{{"ySI.json", R"({"tags": [{"priority": 1}]})"}}, "ySI rule tag must be a string"},
      {{{"ySI.json", ok}, {"big.json", std::string(YSI_MAX_BYTES, ' ')}},
       "ySI filename configuration exceeds the mapped byte bound"},
  };
  for (const Case& c : cases) EXPECT_EQ(reason(load(c.files)), c.reason) << c.reason;

  // A file the folder lists but the reader cannot give.
  EXPECT_EQ(reason(load({{"ySI.json", ok}}, {"gone.json"})), "ySI filename configuration unavailable: gone.json");

  // 128 files load; one more does not.
  Files many{{"ySI.json", ok}};
  for (int i = 0; i < 127; ++i) many[fmt::format("f{:03}.json", i)] = ok;
  EXPECT_TRUE(load(many));
  many["z.json"] = ok;
  EXPECT_EQ(reason(load(many)), "ySI filename configuration exceeds the mapped file bound");

  // 20000 rules load; one more does not.
  std::string rules = R"({"tags": [)";
  // Each rule text is 28 bytes, so 20000 of them take 560000 and stay far below the byte bound.
  // The comma left after the last one is removed by the stripping.
  for (std::size_t i = 0; i < YSI_MAX_RULES; ++i) rules += R"({"tag": "t", "priority": 0},)";
  EXPECT_TRUE(load({{"ySI.json", rules + "]}"}}));
  // The 20000 tag rules and the one icon rule share a single count, which makes 20001.
  EXPECT_EQ(reason(load({{"ySI.json", rules + R"(], "icons": [{"tag": "t", "priority": 0}]})"}})),
            "ySI filename configuration exceeds the mapped rule bound");
  // The bound is looked at once a file is through: a bad rule past it gives
  // its own reason.
  EXPECT_EQ(reason(load({{"ySI.json", rules + R"({"tag": "t"}]})"}})), "ySI rule priority must be an integer");
  // The count carries over from a.json: the icon rule is number 20001 and is not kept, but the 5
  // after it is still checked and fails first.
  EXPECT_EQ(reason(load({{"a.json", rules + "]}"}, {"ySI.json", R"({"icons": [{"tag": "t", "priority": 0}, 5]})"}})),
            "ySI rule must be an object");
}

// A key that stands twice in a rule is one key with its last value.
TEST(YsiConfig, RepeatedKeysKeepTheirLastValue) {
  const auto config = load({{"ySI.json", R"({"tags": [{"tag": "a", "priority": 9, "tag": "b", "priority": 1}],)"
                                         R"( "icons": [{"tag": "b", "priority": 1, "filename": "x.dds", "filename": "y.dds"}],)"
                                         R"( "tags": [{"tag": "c", "priority": 3}]})"}});
  ASSERT_TRUE(config) << reason(config);
  // The second "tags" array replaces the first one whole, so the rule of the first array is gone.
  ASSERT_EQ(config->tag_rules.size(), 1u);
  EXPECT_EQ(config->tag_rules[0].tag, "c");
  EXPECT_EQ(config->icon_table.at("b").filename, "y.dds");
}

TEST(YsiConfig, LoadsThroughTheFileAccessLayer) {
  const FileSettings before = file_settings();
  set_file_settings({});
  EXPECT_EQ(reason(load_ysi_config()), "ySI filename configuration unavailable: ySI.json");

  FileSettings host;
  std::vector<std::string> asked;
  host.read_hook = std::make_shared<const ReadHook>(
      [&](std::string_view path) -> std::optional<FileBytes> {
        asked.emplace_back(path);
        const std::string text = R"({"tags": [{"tag": "Aid", "priority": 1}]})";
        return FileBytes(text.begin(), text.end());
      });
  set_file_settings(host);
  const auto config = load_ysi_config();
  // Restored before the assertions: a failing ASSERT_TRUE returns at once and would otherwise
  // leave a hook in place that refers to this test's local vector.
  set_file_settings(before);
  ASSERT_TRUE(config) << reason(config);
  EXPECT_EQ(config->tag_rules.at(0).tag, "Aid");
  // The hook answers for any path, so a single entry shows that nothing but the main file was
  // requested.
  EXPECT_EQ(asked, (std::vector<std::string>{"menus\\ySI\\ySI.json"}));
}

}  // namespace
}  // namespace ziz::game
