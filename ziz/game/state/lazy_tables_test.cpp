/*
 * Checks the opcode catalogue's maps, the karma title parser and lookup, and the filing of tag
 * rules. Inputs are small texts written in the tests, except that the first test reads the
 * embedded catalogue. Most inputs mix accepted entries with ones to be passed over, and comparing
 * whole maps shows that nothing extra got in.
 */
#include "ziz/game/state/lazy_tables.hpp"

#include <gtest/gtest.h>

#include "testing/json_read.hpp"
#include "ziz/game/extender/ysi_config.hpp"
#include "ziz/game/functions/opcodes.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(OpcodeCatalogue, EmbeddedTextHasTheFormat) {
  auto root = ziz::testing::parse_json(opcode_catalogue_text());
  ASSERT_TRUE(root);
  const JsonObject& obj = *root->get_if<JsonObject>();
  ASSERT_EQ(obj.size(), 3u);
  EXPECT_EQ(obj[0].key, "format");
  EXPECT_EQ(obj[0].value, JsonValue("ziz.script.opcodes/1"));
  EXPECT_EQ(obj[1].key, "source");
  EXPECT_EQ(obj[2].key, "opcodes");
  // Each system command must be found by name in the catalogue with the same opcode, so the two
  // lists cannot drift apart.
  for (const CommandOpcode& c : system_command_opcodes()) EXPECT_EQ(opcode_by_name(c.name), c.opcode);
}

// Of the numbers, -1, 1.5 and 4294967296 are left out, while 4294967295, the largest 32-bit value,
// is kept.
TEST(OpcodeCatalogue, MapsOfACatalogue) {
  const std::string text = R"({"format":"ziz.script.opcodes/1","source":"x","opcodes":{
      "GetNumericIniSetting":5276,"Call":5445,"GetNumericINISetting":5276,"Bad":-1,"Big":4294967296,"F":1.5,
      "Top":4294967295,"Again":1,"again":2}})";
  using ByName = std::unordered_map<std::string, std::uint32_t>;
  using ByOpcode = std::unordered_map<std::uint32_t, std::vector<std::string>>;
  // Names are keyed in lower case, so "Again" and "again" are one key and the later value, 2,
  // holds.
  EXPECT_EQ(catalogue_opcodes_by_name(text),
            (ByName{{"getnumericinisetting", 5276}, {"call", 5445}, {"top", 4294967295u}, {"again", 2}}));
  // This map keeps the spellings as written, in text order, so one opcode can carry two of them.
  EXPECT_EQ(catalogue_names_by_opcode(text),
            (ByOpcode{{5276, {"GetNumericIniSetting", "GetNumericINISetting"}},
                      {5445, {"Call"}},
                      {4294967295u, {"Top"}},
                      {1, {"Again"}},
                      {2, {"again"}}}));
  struct Case {
    const char* text;
    ByName by_name;
  };
  const Case cases[] = {
      {"not json", {}},
      {"[1]", {}},
      {R"({"opcodes":[]})", {}},
      // Of repeated "opcodes" members the last one holds, whatever it is.
      {R"({"opcodes":[],"opcodes":{"Call":1}})", {{"call", 1}}},
      {R"({"opcodes":{"Call":1},"opcodes":[]})", {}},
  };
  // Comparing sizes is enough for the second map, as no case has more than one name.
  for (const Case& c : cases) {
    EXPECT_EQ(catalogue_opcodes_by_name(c.text), c.by_name) << c.text;
    EXPECT_EQ(catalogue_names_by_opcode(c.text).size(), c.by_name.size()) << c.text;
  }
}

TEST(KarmaTitles, TheSectionAndItsKeys) {
  const KarmaTitles t = parse_karma_titles(
      "\xEF\xBB\xBF[Other]\nsKarmicTitleGood5=Wrong\n"
      "[ Karma Titles ]\r\n"
      "; a comment\n"
      "sKarmicTitleGood5 = Hero\n"
      "sKarmicTitleGood0=Zero\n"
      "sKarmicTitleGood-3=Minus\n"
      "SKARMICTITLEEVIL2 = \"Wanderer\" ; note\n"
      "sKarmicTitleNeutral7=\n"
      "sKarmicTitleNeutral8=Vagabond\n"
      "sKarmicTitleNeutral8=Drifter\n");
  // Only level 5 remains: the first entry stands in another section, and 0 and -3 are no levels.
  EXPECT_EQ(t.good, (std::map<std::uint32_t, std::string>{{5, "Hero"}}));
  EXPECT_EQ(t.evil, (std::map<std::uint32_t, std::string>{{2, "Wanderer"}}));
  // The empty title at 7 is skipped, and the second title at 8 replaces the first.
  EXPECT_EQ(t.neutral, (std::map<std::uint32_t, std::string>{{8, "Drifter"}}));
  EXPECT_EQ(karma_titles_table(std::nullopt), KarmaTitles{});
}

TEST(KarmaTitles, TitleByBandAndLevel) {
  KarmaTitles t;
  t.good = {{1, "Scout"}, {30, "Paragon"}};
  EXPECT_EQ(karma_title(t, 31, "Good"), "Paragon");
  EXPECT_EQ(karma_title(t, 30, "Very Good"), "Paragon");
  // Level 29 lies between the two titles, and a lower title does not stand in below level 31.
  EXPECT_EQ(karma_title(t, 29, "Good"), std::nullopt);
  EXPECT_EQ(karma_title(t, 0, "Good"), "Scout");  // clamped to 1
  EXPECT_EQ(karma_title(t, 5, "good"), std::nullopt);  // another text: neutral, empty
}

TEST(YsiRuleIndex, RulesByFormByTypeAndGeneral) {
  const std::vector<std::string> plugins{"FalloutNV.esm", "Mod.esp"};
  auto rules = ziz::testing::parse_json(R"({
      "a":{"mod":"mod.ESP","form":"0x00ABCD"},
      "b":{"mod":"Missing.esp","form":"1"},
      "c":{"formType":40},
      "d":{"formType":70000},
      "e":{"formType":"text"},
      "f":{"mod":"FalloutNV.esm","form":["+12","0X13"]},
      "g":{"mod":"FalloutNV.esm","form":[]},
      "h":{"mod":"FalloutNV.esm","form":["x"],"formType":[40,70000,41]},
      "i":{"formlist":1,"mod":"FalloutNV.esm","form":"12"},
      "j":{"formType":[70000]}})");
  ASSERT_TRUE(rules);
  std::vector<YsiRule> listed;
  // A rule's position is its letter's place in the text: a is 0 and j is 9.
  for (const JsonMember& m : *rules->get_if<JsonObject>()) listed.push_back(YsiRule{m.key.str(), 0, m.value});
  const YsiRuleIndex idx = build_ysi_rule_index(listed, plugins);
  EXPECT_EQ(idx.plugin_positions.at("mod.esp"), 1u);
  EXPECT_EQ(idx.by_form.at(0x0100ABCD), std::vector<std::size_t>{0});
  // Form texts are hexadecimal, and a plus sign or an upper-case 0X prefix is accepted.
  EXPECT_EQ(idx.by_form.at(0x12), std::vector<std::size_t>{5});
  EXPECT_EQ(idx.by_form.at(0x13), std::vector<std::size_t>{5});
  // The three keys come from a and f; b names a plugin that is not listed, g has an empty list,
  // and i has a formlist.
  EXPECT_EQ(idx.by_form.size(), 3u);
  // Rule h, at 7, is filed by type because "x" is no form id; its 70000 is skipped while 40 and 41
  // stay.
  EXPECT_EQ(idx.by_form_type.at(40), (std::vector<std::size_t>{2, 7}));
  EXPECT_EQ(idx.by_form_type.at(41), std::vector<std::size_t>{7});
  // Rule e has a text as its form type. Rule i may not use its form and names no type, so it is
  // general too.
  EXPECT_EQ(idx.general, (std::vector<std::size_t>{4, 8}));
}

}  // namespace
}  // namespace ziz::game
