/*
 * Checks the body part, grass and model lookups against a small set of made-up records. The
 * fixture builds a new game from parts() for each test, so edits and overrides made in one test do
 * not reach another. Answers from the plain records are compared with those given after a write to
 * the overlay or to an override map, which shows which source wins.
 */
#include "ziz/game/extender/jip_shared/body_parts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

// NOTHING has no record, for the lookups that must come back empty.
constexpr FormId BODY = 0x7B00, LAND = 0x7B01, BEAST = 0x7B02, SINGLE = 0x7B03, NOTHING = 0x7BFF;

// The BODY record puts the cases of the split side by side: indexes 1 to 3 are the torso, 4 to 7
// the head, then come the arm and the leg. Moving an entry can change which part it falls in.
DataParts parts() {
  DataParts p;
  p.add_record(BODY, "BPTD",
               {{"MODL", R"("body.nif")"},
                // The BPNN after the BPND still belongs to the torso.
                {"BPTN", R"("Torso")"},
                {"BPND", R"({"part_type":0,"limb":{"health":50}})"},
                {"BPNN", R"("torso_node")"},
                // A second BPNN starts the head.
                {"BPNN", R"("Head")"},
                {"BPND", R"({"part_type":1})"},
                {"BPNT", R"("head_target")"},
                {"BPNM", "7"},
                // A float part type matches nothing.
                {"BPTN", R"("Arm")"},
                {"BPND", R"({"part_type":2.0})"},
                {"BPTN", R"("Leg")"},
                {"BPND", R"({"part_type":3})"},
                {"BPNN", R"("leg_node")"}});
  // Two of the four GNAM values count as grasses: 5 is not text and "zz" is no form id, while
  // "0x0x10" is read as 0x10.
  p.add_record(LAND, "LTEX",
               {{"GNAM", R"("0x00001234")"}, {"GNAM", "5"}, {"GNAM", R"("0x0x10")"}, {"GNAM", R"("zz")"}});
  // The empty text in the middle must be dropped without ending the list.
  p.add_record(BEAST, "CREA", {{"NIFZ", R"(["a.nif","","B.NIF"])"}});
  p.add_record(SINGLE, "CREA", {{"NIFZ", R"("c.nif")"}});
  return p;
}

class BodyParts : public ::testing::Test {
 protected:
  BodyParts() : g(parts()) {}
  void edit(std::string_view key, ScriptValue v) { set_form_field(g.game.field_edits, BODY, key, v); }
  DataGame g;
};

TEST_F(BodyParts, PartsSplitAtBptnAndAtLaterBpnn) {
  struct Case {
    std::int64_t part;
    std::string_view tag;
    std::optional<std::string> text;
  };
  // An empty text and no text mean different things here. Part 1 exists, but it has no BPTN, its
  // BPNM is a number, and tags of three or five letters fit no subrecord. Parts 2 and 9 are not
  // found at all.
  const Case cases[] = {
      {0, "BPTN", "Torso"}, {0, "BPNN", "torso_node"}, {1, "BPNN", "Head"},    {1, "BPNT", "head_target"},
      {1, "BPTN", ""},      {1, "BPNM", ""},           {1, "BPN", ""},         {1, "BPNNX", ""},
      {2, "BPTN", std::nullopt}, {3, "BPNN", "leg_node"}, {9, "BPTN", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(body_part_field(g.game, BODY, c.part, c.tag), c.text) << c.part << c.tag;
  // The four are BPNN, BPND, BPNT and BPNM; the arm's BPTN ends the run.
  EXPECT_EQ(body_part_fields(g.game.data, BODY, 1)->size(), 4u);
  EXPECT_EQ(body_part_fields(g.game.data, NOTHING, 0), std::nullopt);
}

TEST_F(BodyParts, OverlayTextsNeedThePart) {
  edit("BPTD#0/BPTN", ScriptValue::str("Chest"));
  edit("BPTD#1/BPNT", ScriptValue::num(4));  // no text: the record answers
  // The record has no part 9, so this text must stay unseen.
  edit("BPTD#9/BPTN", ScriptValue::str("Tail"));
  EXPECT_EQ(body_part_field(g.game, BODY, 0, "BPTN"), "Chest");
  EXPECT_EQ(body_part_field(g.game, BODY, 1, "BPNT"), "head_target");
  EXPECT_EQ(body_part_field(g.game, BODY, 9, "BPTN"), std::nullopt);
}

TEST_F(BodyParts, PartDataByPathWithTheOverlayConverted) {
  EXPECT_EQ(body_part_data_field(g.game, BODY, 0, "limb.health"), esm::Value(50));
  EXPECT_EQ(body_part_data_field(g.game, BODY, 3, "part_type"), esm::Value(3));
  EXPECT_EQ(body_part_data_field(g.game, BODY, 0, "limb.speed"), std::nullopt);
  EXPECT_EQ(body_part_data_field(g.game, BODY, 0, "part_type.x"), std::nullopt);
  // The arm's 2.0 is a float, so no BPND counts as part 2.
  EXPECT_EQ(body_part_data_field(g.game, BODY, 2, "part_type"), std::nullopt);
  edit("BPND#0/limb.health", ScriptValue::ref(0x1F));
  // The record has no fields a, b or c, so their answers can come from the overlay alone.
  edit("BPND#0/a", ScriptValue::num(2));
  edit("BPND#0/b", ScriptValue::num(NAN));
  edit("BPND#0/c", ScriptValue::str("x"));
  EXPECT_EQ(body_part_data_field(g.game, BODY, 0, "limb.health"), esm::Value("0x0000001F"));
  EXPECT_EQ(body_part_data_field(g.game, BODY, 0, "a"), esm::Value(2.0));
  // The JSON library holds 2 and 2.0 equal, so the kind of number needs its own check.
  EXPECT_TRUE(body_part_data_field(g.game, BODY, 0, "a")->is_number_float());
  // This is a null value, not an absent one: the edit exists, but NaN is not passed on as a
  // number.
  EXPECT_EQ(body_part_data_field(g.game, BODY, 0, "b"), esm::Value(nullptr));
  EXPECT_EQ(body_part_data_field(g.game, BODY, 0, "c"), esm::Value("x"));
}

TEST_F(BodyParts, GrassesAndModelsFromTheRecordUntilAScriptRewritesThem) {
  EXPECT_EQ(land_texture_grasses(g.game, LAND), (std::vector<FormId>{0x1234, 0x10}));
  EXPECT_TRUE(land_texture_grasses(g.game, NOTHING).empty());
  g.game.grass_overrides[LAND] = {7};
  EXPECT_EQ(land_texture_grasses(g.game, LAND), (std::vector<FormId>{7}));

  EXPECT_EQ(creature_model_list(g.game, BEAST),
            (std::vector<CreatureModel>{{"a.nif", true}, {"B.NIF", true}}));
  EXPECT_EQ(creature_model_list(g.game, SINGLE), (std::vector<CreatureModel>{{"c.nif", true}}));
  EXPECT_TRUE(creature_has_model(g.game, "b.nif", BEAST));
  // The trailing space makes it another name; nothing is trimmed.
  EXPECT_FALSE(creature_has_model(g.game, "b.nif ", BEAST));
  // The new list replaces the record's. a.nif is still in it but disabled, so it no longer counts
  // as a model.
  g.game.creature_model_overrides[BEAST] = {{"a.nif", false}, {"d.nif", true}};
  EXPECT_FALSE(creature_has_model(g.game, "a.nif", BEAST));
  EXPECT_TRUE(creature_has_model(g.game, "D.nif", BEAST));
  EXPECT_FALSE(creature_has_model(g.game, "a.nif", NOTHING));
}

}  // namespace
}  // namespace ziz::game
