#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId WEAPON = 0x7000, FACTION = 0x7001, BODY = 0x7002, CLONE = 0x7003, PROJECTILE = 0x7004,
                 PROJ_CLONE = 0x7005;

DataParts parts() {
  DataParts p;
  p.add_record(WEAPON, "WEAP",
               {{"DATA", R"({"value":12,"flags":{"value":5,"set":["a","c"]},"half":{"value":3},)"
                         R"("list":[1,2],"deep":{"inner":{"n":2.5}}})"},
                {"DATA", R"({"value":99})"},
                {"WMI1", R"("0x0000ABCD")"},
                {"MODL", R"({"model":"weapons\\pistol.nif"})"},
                {"FULL", R"("Pistol")"},
                {"WNAM", R"("0xZZ")"}});
  p.add_record(FACTION, "FACT",
               {{"FNAM", R"("ignored")"}, {"RNAM", "0"}, {"MNAM", R"("Recruit")"}, {"RNAM", "1"},
                {"FNAM", R"("Sister")"}, {"MNAM", "7"}, {"FNAM", R"("Mother")"}});
  p.add_record(BODY, "BPTD",
               {{"BPTN", R"("Torso")"}, {"BPND", R"({"part_type":0})"}, {"BPNN", R"("head_node")"},
                {"BPND", R"({"part_type":1})"}, {"BPTN", R"("Leg")"}, {"BPNN", R"("leg_node")"},
                {"BPND", R"({"part_type":-2})"}, {"BPND", R"({"part_type":3.0})"}});
  p.add_record(PROJECTILE, "PROJ", {{"DATA", R"({"speed":100})"}});
  p.set_type(CLONE, "WEAP");
  p.set_type(PROJ_CLONE, "PROJ");
  return p;
}

TEST(RecordValues, PathsDescendIntoTheFirstSubrecordOfTheTag) {
  DataGame g(parts());
  const auto& d = g.game.data;
  struct Case {
    const char* tag;
    const char* path;
    std::optional<esm::Value> want;
  };
  const Case cases[] = {
      {"DAT", "", std::nullopt},                      // a tag must have four bytes
      {"DATA", "value", esm::Value(12)},              // the first DATA only
      {"DATA", ".value.", esm::Value(12)},            // empty segments change nothing
      {"DATA", "flags", esm::Value(5)},               // a flags value gives its number
      {"DATA", "half", esm::Value::parse(R"({"value":3})")},  // "value" without "set" stays an object
      {"DATA", "list.0", std::nullopt},               // arrays are never indexed
      {"DATA", "value.x", std::nullopt},              // nothing below a number
      {"DATA", "deep.inner.n", esm::Value(2.5)},
      {"DATA", "missing", std::nullopt},
      {"data", "value", std::nullopt},                // tags compare as raw bytes
      {"FULL", "", esm::Value("Pistol")},
      {"FULL", "...", esm::Value("Pistol")},
  };
  for (const Case& c : cases) {
    const esm::Value* v = record_value(d, WEAPON, c.tag, c.path);
    if (!c.want) {
      EXPECT_EQ(v, nullptr) << c.tag << " " << c.path;
    } else {
      ASSERT_NE(v, nullptr) << c.tag << " " << c.path;
      EXPECT_EQ(*v, *c.want) << c.tag << " " << c.path;
    }
  }
  EXPECT_EQ(record_value(d, 0xDEAD, "DATA", ""), nullptr);
  // The whole first DATA, and the second only among all of them; answers
  // point into the decoded list, which is kept.
  const esm::Value* whole = record_value(d, WEAPON, "DATA", "");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->at("value"), 12);
  const auto all = record_values(d, WEAPON, "DATA");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], whole);
  EXPECT_EQ(all[1]->at("value"), 99);
  EXPECT_TRUE(record_values(d, WEAPON, "DAT").empty());
  EXPECT_EQ(record_value(d, WEAPON, "DATA", ""), whole);
}

TEST(RecordValues, FactionRanksAndBodyPartNames) {
  DataGame g(parts());
  const auto& d = g.game.data;
  using Ranks = std::vector<std::pair<std::string, std::string>>;
  // An FNAM before the first rank is ignored, a non-text title is empty,
  // and a later title of the same rank replaces the earlier.
  EXPECT_EQ(faction_rank_titles(d, FACTION), (Ranks{{"Recruit", ""}, {"", "Mother"}}));
  EXPECT_TRUE(faction_rank_titles(d, 0xDEAD).empty());

  EXPECT_EQ(record_body_part_name(d, BODY, 0), "Torso");
  // The second part starts with a node name and no part name of its own.
  EXPECT_EQ(record_body_part_name(d, BODY, 1), "");
  EXPECT_EQ(record_body_part_name(d, BODY, -2), "Leg");
  EXPECT_EQ(record_body_part_name(d, BODY, 3), std::nullopt);  // a float type never matches
  EXPECT_EQ(record_body_part_name(d, BODY, 9), std::nullopt);
}

TEST(FieldEdits, ModelKeysAndReplacedValues) {
  FieldEdits edits;
  struct Case {
    const char* key;
    bool model;
  };
  const Case cases[] = {{"MODL/", true},  {"WNAM/", true},  {"WNM1/", true},   {"WNM7/", true},
                        {"MWD3/", true},  {"WNM8/", false}, {"MWD0/", false},  {"MODL/model", false},
                        {"MODL", false},  {"modl/", false}, {"DATA/value", false}};
  for (const Case& c : cases) EXPECT_EQ(is_model_path_key(c.key), c.model) << c.key;

  EXPECT_EQ(set_form_field(edits, WEAPON, "DATA/value", ScriptValue::num(1)), std::nullopt);
  EXPECT_FALSE(edits.models_changed);
  EXPECT_EQ(set_form_field(edits, WEAPON, "DATA/value", ScriptValue::num(2)), ScriptValue::num(1));
  EXPECT_EQ(*edits.find(WEAPON, "DATA/value"), ScriptValue::num(2));
  set_form_field(edits, WEAPON, "MODL/", ScriptValue::str("a.nif"));
  set_form_field(edits, WEAPON, "MODL/", ScriptValue::str("b.nif"));
  EXPECT_TRUE(edits.models_changed);
  EXPECT_EQ(edits.model_keys, (std::set<FieldKey>{{WEAPON, "MODL/"}}));
}

TEST(FormFields, OverlayFirstThenCloneSourceThenRecord) {
  DataGame g(parts());
  Game& game = g.game;
  game.instance_parents = {{CLONE, WEAPON}, {PROJ_CLONE, PROJECTILE}};

  // From the record: numbers as script floats, "0x" texts as references,
  // other texts as they are, anything else none.
  EXPECT_EQ(get_form_field(game, WEAPON, "DATA", "value"), ScriptValue::num(12));
  EXPECT_EQ(get_form_field(game, WEAPON, "WMI1", ""), ScriptValue::ref(0xABCD));
  EXPECT_EQ(get_form_field(game, WEAPON, "WNAM", ""), std::nullopt);  // not hexadecimal
  EXPECT_EQ(get_form_field(game, WEAPON, "FULL", ""), ScriptValue::str("Pistol"));
  EXPECT_EQ(get_form_field(game, WEAPON, "DATA", "deep"), std::nullopt);
  EXPECT_EQ(get_form_field(game, CLONE, "DATA", "value"), ScriptValue::num(12));

  set_form_field(game.field_edits, WEAPON, "DATA/value", ScriptValue::num(40));
  set_form_field(game.field_edits, WEAPON, "MODL/model", ScriptValue::str("edited.nif"));
  set_form_field(game.field_edits, PROJECTILE, "DATA/speed", ScriptValue::num(7));
  EXPECT_EQ(get_form_field(game, WEAPON, "DATA", "value"), ScriptValue::num(40));
  EXPECT_EQ(get_form_field(game, CLONE, "DATA", "value"), ScriptValue::num(40));  // inherited
  // The model of a clone and a projectile clone never inherit edits.
  EXPECT_EQ(get_form_field(game, CLONE, "MODL", "model"), ScriptValue::str("weapons\\pistol.nif"));
  EXPECT_EQ(get_form_field(game, PROJ_CLONE, "DATA", "speed"), ScriptValue::num(100));
  // The clone's own edit wins over all.
  set_form_field(game.field_edits, CLONE, "DATA/value", ScriptValue::num(3));
  EXPECT_EQ(get_form_field(game, CLONE, "DATA", "value"), ScriptValue::num(3));
  EXPECT_EQ(get_form_field(game, WEAPON, "DATA", "value"), ScriptValue::num(40));
}

}  // namespace
}  // namespace ziz::game
