/*
 * Checks that a number edit wins over the plugin's flags and counts only for the id it was made
 * on, with one form each for spell, ingestible and enchantment. The steps share one game, so an
 * edit stays in force for the steps after it.
 */
#include "ziz/game/rules/magic_item_flags.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;

constexpr FormId SPELL = 0x9a00, CLONE = 0xFF000123, POTION = 0x9a01, ENCHANTMENT = 0x9a02, WEAPON = 0x100;

testing::DataParts flag_parts() {
  testing::DataParts p;
  p.set_type(SPELL, "SPEL");
  p.data.spell_flags.insert_or_assign(SPELL, 0x12);
  p.set_type(POTION, "ALCH");
  snap::IngestibleData potion;
  potion.flags = 0x04;
  p.data.ingestibles.insert_or_assign(POTION, potion);
  p.add_record(ENCHANTMENT, "ENCH", {{"ENIT", R"({"flags":5})"}});
  return p;
}

TEST(MagicItemFlags, EditsFirstThenThePluginRecordOfTheCloneSource) {
  testing::DataGame g(flag_parts());
  Game& game = g.game;
  game.instance_parents[CLONE] = SPELL;
  EXPECT_EQ(spell_flags(game, SPELL), 0x12);
  EXPECT_EQ(spell_flags(game, CLONE), 0x12);
  EXPECT_EQ(magic_item_flags(game, CLONE), 0x12);
  set_form_field(game.field_edits, CLONE, "SPIT/flags", ScriptValue::num(1));
  EXPECT_EQ(magic_item_flags(game, CLONE), 1);
  EXPECT_EQ(magic_item_flags(game, SPELL), 0x12);  // edits count under the id as given

  EXPECT_EQ(magic_item_flags(game, POTION), 0x04);
  // The potion has flags, but it is no spell, so the spell lookup ignores them.
  EXPECT_EQ(spell_flags(game, POTION), 0);
  EXPECT_EQ(magic_item_flags(game, ENCHANTMENT), 5);
  struct Case {
    ScriptValue edit;
    std::uint8_t flags;
  };
  // The record itself says 5. Number edits are cut and held to a byte, while the string is no
  // number edit, so the record's 5 shows again.
  const Case edits[] = {{ScriptValue::num(300), 255}, {ScriptValue::num(-2), 0}, {ScriptValue::num(7.8), 7},
                        {ScriptValue::num(NAN), 0},   {ScriptValue::str("9"), 5}};
  for (const Case& c : edits) {
    set_form_field(game.field_edits, ENCHANTMENT, "ENIT/flags", c.edit);
    EXPECT_EQ(magic_item_flags(game, ENCHANTMENT), c.flags) << ::testing::PrintToString(c.edit);
  }
  // Ids that are no magic item answer 0 from both lookups.
  for (FormId other : {WEAPON, FormId{0x1003}, FormId{0x7777777}}) {
    EXPECT_EQ(magic_item_flags(game, other), 0) << other;
    EXPECT_EQ(spell_flags(game, other), 0) << other;
  }
}

}  // namespace
}  // namespace ziz::game
