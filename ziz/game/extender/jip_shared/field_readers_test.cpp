/*
 * Exercises the field readers on a hand-built set of records: a water with colours, an NPC with
 * references and a spell list, a message, an armour, and an effect with a clone. Most tests read
 * the record's value first, then store an edit or an override and read again, so the order of
 * statements matters. The message and armour tests also cover message_flags and
 * armor_flags_for_class, which give the values that flag edits build on.
 */
#include "ziz/game/extender/jip_shared/field_readers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId WATER = 0x7E00, NPC = 0x7E01, MESSAGE = 0x7E02, ARMOR = 0x7E03, PLAIN = 0x7E04, EFFECT = 0x7E05,
                 CLONE = 0xFF000E00, CATEGORY = 0x7E06, PLACED = 0x7E07, CELL = 0x7E08;

DataParts parts() {
  DataParts p;
  // DNAM mixes a nested colour, a plain text and a form id written as text, one for each way a
  // field can turn into a number.
  p.add_record(WATER, "WATR",
               {{"DNAM", R"({"shallow":{"red":12,"green":34,"blue":56},"name":"x","form":"0x00000010"})"}});
  // The template is a zero reference, which must read as none. Of the six SPLO values three are
  // usable: "0x00000001", the doubly prefixed 2 and "+1F". The bare 7 is no text, "0xSPELL" is no
  // number, and "0x100000000" needs 33 bits.
  p.add_record(NPC, "NPC_",
               {{"INAM", R"("0x00000123")"},
                {"TPLT", R"("0x00000000")"},
                {"SPLO", R"("0x00000001")"},
                {"SPLO", "7"},
                {"SPLO", R"("0x0x00000002")"},
                {"SPLO", R"("0xSPELL")"},
                {"SPLO", R"("+1F")"},
                {"SPLO", R"("0x100000000")"}});
  p.data.messages[MESSAGE] = snap::MessageData{.flag = true};
  snap::BaseRecord armor;
  armor.form_id = ARMOR;
  armor.signature = testing::sig("ARMO");
  // Heavy, non-playable and power armour together give the general flags 0xE0, so a class change
  // has two other bits to preserve.
  armor.data = snap::BaseItem{.kind = snap::ItemKind::Armor, .non_playable = true,
                              .armor_class = snap::ArmorClass::Heavy, .power_armor = true};
  p.sim.bases[ARMOR] = armor;
  p.set_type(ARMOR, "ARMO");
  p.set_type(NPC, "NPC_");
  p.place(PLACED, NPC, "ACHR", CELL);
  // base_effect_script gives form_a, 0x55, as this effect's script.
  p.data.item_records[EFFECT] = snap::ItemData{.kind = 1, .form_a = 0x55};
  p.data.recipe_categories[CATEGORY] = snap::NameFlag{"Food", true};
  return p;
}

class FieldReaders : public ::testing::Test {
 protected:
  FieldReaders() : g(parts()) { g.game.instance_parents[CLONE] = EFFECT; }
  void edit(FormId form, std::string_view key, ScriptValue v) { set_form_field(g.game.field_edits, form, key, v); }
  DataGame g;
};

TEST_F(FieldReaders, NumbersColoursAndForms) {
  // A text gives 0, but the text "0x00000010" counts as a form and gives its id.
  EXPECT_EQ(form_field_as_number(g.game, WATER, "DNAM", "name"), 0);
  EXPECT_EQ(form_field_as_number(g.game, WATER, "DNAM", "form"), 0x10);
  EXPECT_EQ(form_field_as_number(g.game, WATER, "DNAM", "none"), 0);
  // Packs the components into one number, 12 * 1000000 + 34 * 1000 + 56, so a single comparison
  // also catches swapped components.
  const double colour = color_component(g.game, WATER, "shallow", "red") * 1000000 +
                        color_component(g.game, WATER, "shallow", "green") * 1000 +
                        color_component(g.game, WATER, "shallow", "blue");
  EXPECT_EQ(colour, 12034056);
  set_form_field_text(g.game, WATER, "DNAM", "shallow.red", ScriptValue::num(99));
  EXPECT_EQ(color_component(g.game, WATER, "shallow", "red"), 99);
  // The overlay now holds an array, which reads as its id 4 where the record's text gave 0.
  edit(WATER, "DNAM/name", ScriptValue::array(4));
  EXPECT_EQ(form_field_as_number(g.game, WATER, "DNAM", "name"), 4);

  EXPECT_EQ(death_item_of(g.game, NPC), 0x123u);
  EXPECT_EQ(actor_template_of(g.game, NPC), std::nullopt);
  // The key keeps its slash when the path is empty; this is the entry that a read of TPLT with an
  // empty path looks up.
  edit(NPC, "TPLT/", ScriptValue::ref(0x99));
  EXPECT_EQ(actor_template_of(g.game, NPC), 0x99u);
  EXPECT_EQ(death_item_of(g.game, WATER), std::nullopt);
}

TEST_F(FieldReaders, MessageFlagsOverlayNumberElseTheRecord) {
  EXPECT_EQ(message_flags(g.game, MESSAGE), 1u);
  // Stored numbers are cut to whole ones and held within 32 bits: -5 gives 0, 5.7 gives 5, and
  // 1e12 gives 4294967295.
  const std::pair<double, std::uint32_t> cases[] = {{-5, 0}, {5.7, 5}, {1e12, 4294967295u}};
  for (const auto& [stored, flags] : cases) {
    edit(MESSAGE, "DNAM/", ScriptValue::num(stored));
    EXPECT_EQ(message_flags(g.game, MESSAGE), flags) << stored;
  }
  // The text "5" is not parsed as a number, so the record's flag answers again with 1.
  edit(MESSAGE, "DNAM/", ScriptValue::str("5"));
  EXPECT_EQ(message_flags(g.game, MESSAGE), 1u);
  EXPECT_EQ(message_flags(g.game, PLAIN), 0u);
}

TEST_F(FieldReaders, ActorBaseFromTheArgumentElseTheReceiver) {
  const std::vector<ScriptValue> none{}, npc{ScriptValue::ref(NPC)}, armor{ScriptValue::ref(ARMOR)};
  EXPECT_EQ(arg_actor_base(npc, std::nullopt, g.game, 0), (ActorBaseArg{true, NPC}));
  // PLACED is a reference in a cell; the result names its base NPC, not the reference.
  EXPECT_EQ(arg_actor_base(none, PLACED, g.game, 0), (ActorBaseArg{true, NPC}));
  // The armour argument wins over a receiver that would have passed: the receiver stands in for a
  // missing argument, not for an unsuitable one.
  EXPECT_EQ(arg_actor_base(armor, PLACED, g.game, 0).pass, false);
  EXPECT_EQ(arg_actor_base(none, std::nullopt, g.game, 0), (ActorBaseArg{}));
}

TEST_F(FieldReaders, ArmourClassBitsFromTheBaseDataUntilSet) {
  EXPECT_EQ(armor_flags_for_class(g.game, ARMOR), 0x80u | 0x20u | 0x40u);
  EXPECT_EQ(armor_flags_for_class(g.game, PLAIN), 0u);
  // The cases build on each other. Class 3 after 2 shows that the medium bit is cleared, 0x68 to
  // 0xE0, and class 1 after 3 shows the same for the heavy bit, 0xE0 to 0x60. Class 0 counts as
  // light.
  const std::pair<std::int64_t, std::uint32_t> classes[] = {{2, 0x68}, {3, 0xE0}, {1, 0x60}, {0, 0x60}};
  for (const auto& [cls, flags] : classes) {
    set_armor_class(g.game, ARMOR, cls);
    EXPECT_EQ(armor_flags_for_class(g.game, ARMOR), flags) << cls;
  }
  // The class writes carry the other bits through, so the armour is still power armour at the end.
  EXPECT_TRUE(g.game.power_armor.contains(ARMOR));
}

TEST_F(FieldReaders, SmallLookups) {
  EXPECT_EQ(base_effect_script(g.game, EFFECT), 0x55u);
  // An override set on the clone answers for the clone alone; the source keeps the script from its
  // own data.
  g.game.effect_script_overrides[CLONE] = 0x66;
  EXPECT_EQ(base_effect_script(g.game, CLONE), 0x66u);
  EXPECT_EQ(base_effect_script(g.game, EFFECT), 0x55u);
  // The key is the pair of base and faction, and a negative rank is a real value, not a sign of
  // absence.
  g.game.base_faction_ranks[{NPC, 0x300}] = -2;
  EXPECT_EQ(faction_rank_override(g.game, NPC, 0x300), -2);
  EXPECT_EQ(faction_rank_override(g.game, NPC, 0x301), std::nullopt);
  ASSERT_NE(recipe_category_entry(g.game.data, CATEGORY), nullptr);
  EXPECT_TRUE(recipe_category_entry(g.game.data, CATEGORY)->flag);
  EXPECT_EQ(recipe_category_entry(g.game.data, PLAIN), nullptr);
}

TEST_F(FieldReaders, SpellListsFromTheRecordLastFirstUntilAScriptSetsOne) {
  // Texts that are no 32-bit hexadecimal number, and values that are no
  // texts, are skipped.
  EXPECT_EQ(spell_list_ids(g.game, NPC), (std::vector<FormId>{0x1F, 2, 1}));
  EXPECT_EQ(spell_list_count(NPC, g.game), 3u);
  EXPECT_EQ(spell_list_count(std::nullopt, g.game), 0u);
  EXPECT_EQ(spell_list_ids(g.game, PLAIN), std::vector<FormId>{});
  // The override replaces the record's three spells as a whole; it is not merged with them.
  g.game.spell_list_overrides[NPC] = {9};
  g.game.instance_parents[0xFF000E01] = NPC;
  EXPECT_EQ(spell_list_ids(g.game, NPC), std::vector<FormId>{9});
  // A clone has neither its source's list nor its record.
  EXPECT_EQ(spell_list_count(0xFF000E01, g.game), 0u);
}

}  // namespace
}  // namespace ziz::game
