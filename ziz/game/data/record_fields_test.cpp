/*
 * Builds small in-memory game data and checks how record fields read once script edits, clone
 * links and overrides are laid over it. Each test makes its own DataGame from parts(), so edits
 * made in one test cannot reach another. Within a test the steps share that game and run in order:
 * later expectations rest on the edits, overrides and instance_parents links set above them. The
 * values sit at clamping limits and on flag bits, so a wrong order of sources or a lost bit
 * changes the result.
 */
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

// NPC_CLONE and ALCH_CLONE get no data in parts(); they resolve to a source only after a test
// links them through instance_parents.
constexpr FormId WEAPON = 0x7000, CELL_REC = 0x7001, CREATURE = 0x7002, NPC = 0x7003, NPC_CLONE = 0x7004;
constexpr FormId ARMOR = 0x7010, BARE_ARMOR = 0x7011, ALCH = 0x7020, ALCH_CLONE = 0x7021, MISC = 0x7022;
constexpr FormId ETYP_ALCH = 0x7023;

DataParts parts() {
  DataParts p;
  // The fraction in flags2 shows truncation, and 70000 needs more than 16 bits, so a narrower read
  // would show.
  p.add_record(WEAPON, "WEAP", {{"DATA", R"({"flags1":7,"flags2":70000.7})"}, {"WMI1", R"("0x00000ABC")"}});
  // The cell has a DATA field but no XCLC, which is what makes its grid read as 0, 0.
  p.add_record(CELL_REC, "CELL", {{"DATA", "1"}});
  // A flags value in its decoded form: readers must take the number 200 out of the object before
  // changing bits.
  p.add_record(ARMOR, "ARMO", {{"BMDT", R"({"general_flags":{"value":200,"set":[]}})"}});
  p.set_type(BARE_ARMOR, "ARMO");
  snap::ActorBaseData creature;
  creature.signature = snap::CREA_SIGNATURE;
  // Set although the record is a creature, so the flags test can show that bit 0 stays clear for
  // it.
  creature.female = true;
  creature.essential = true;
  creature.flies = true;
  p.data.actor_bases.emplace(CREATURE, creature);
  snap::ActorBaseData npc;
  npc.signature = snap::NPC_SIGNATURE;
  npc.female = true;
  npc.flies = true;  // creature only
  npc.respawn = true;
  p.data.actor_bases.emplace(NPC, npc);
  p.set_type(ALCH, "ALCH");
  p.set_type(ETYP_ALCH, "ALCH");
  p.set_type(MISC, "MISC");
  snap::IngestibleData drink;
  drink.value = 5;
  drink.flags = 2;
  drink.addiction_chance = 0.25f;
  drink.withdrawal_effect = 0x99;
  drink.equip_type = 10;
  p.data.ingestibles.emplace(ALCH, drink);
  // MISC has ingestible data but not the ALCH type, so a refusal can only come from the type
  // check.
  p.data.ingestibles.emplace(MISC, drink);
  p.add_record(ETYP_ALCH, "ALCH", {{"ETYP", "13"}});
  return p;
}

TEST(RecordFields, ReadersApplyTheOverlayFirst) {
  DataGame g(parts());
  Game& game = g.game;
  EXPECT_EQ(read_form_wmi1(game, WEAPON), 0xABCu);
  // An edit of the wrong kind still hides the record: the answer is none, not the record's 0xABC.
  set_form_field(game.field_edits, WEAPON, "WMI1/", ScriptValue::str("text"));
  EXPECT_EQ(read_form_wmi1(game, WEAPON), std::nullopt);
  set_form_field(game.field_edits, WEAPON, "WMI1/", ScriptValue::ref(0));
  EXPECT_EQ(read_form_wmi1(game, WEAPON), std::nullopt);
  EXPECT_EQ(read_form_rnam(game, WEAPON), std::nullopt);
  EXPECT_EQ(read_cell_grid(game, CELL_REC), (std::pair<double, double>{0, 0}));

  EXPECT_EQ(form_field_u32(game, WEAPON, "flags1"), 7u);
  EXPECT_EQ(form_field_u32(game, WEAPON, "flags2"), 70000u);
  struct Case {
    ScriptValue edit;
    std::uint32_t want;
  };
  // Both ends clamp instead of wrapping, NaN becomes 0, references and arrays give their ids, and
  // the text "9" is not parsed as a number.
  const Case cases[] = {{ScriptValue::num(-5), 0},          {ScriptValue::num(1e10), 4294967295u},
                        {ScriptValue::num(NAN), 0},          {ScriptValue::ref(0x77), 0x77},
                        {ScriptValue::array(3), 3},          {ScriptValue::str("9"), 0}};
  for (const Case& c : cases) {
    set_form_field(game.field_edits, WEAPON, "DATA/flags1", c.edit);
    EXPECT_EQ(form_field_u32(game, WEAPON, "flags1"), c.want);
  }
  EXPECT_EQ(form_field_u32(game, WEAPON, "missing"), 0u);
}

TEST(RecordFields, ActorBaseFlagsByTheRecordsKind) {
  DataGame g(parts());
  Game& game = g.game;
  // Bit 0 (female) is for NPCs only, bit 5 for creatures only.
  EXPECT_EQ(actor_base_flags(game, CREATURE), 0x2u | 0x20u);
  EXPECT_EQ(actor_base_flags(game, NPC), 0x1u | 0x8u);
  // The clone has no base data of its own, so 0x1 | 0x8 = 0x9 must come from NPC.
  game.instance_parents[NPC_CLONE] = NPC;
  EXPECT_EQ(actor_base_flags(game, NPC_CLONE), 0x9u);
  // The edit replaces the whole word; the data's 0x9 is not merged into it.
  set_form_field(game.field_edits, NPC, "ACBS/flags", ScriptValue::num(0x40));
  EXPECT_EQ(actor_base_flags(game, NPC), 0x40u);
  set_form_field(game.field_edits, NPC, "ACBS/flags", ScriptValue::str("x"));  // not a number: the data's
  EXPECT_EQ(actor_base_flags(game, NPC), 0x9u);
  game.base_flags_overrides[NPC] = 0x100;  // the override by the clone's source
  EXPECT_EQ(actor_base_flags(game, NPC_CLONE), 0x100u);
  EXPECT_EQ(actor_base_flags(game, 0xDEAD), 0u);
}

TEST(RecordFields, ArmourPlayabilityGoesThroughItsGeneralFlags) {
  DataGame g(parts());
  Game& game = g.game;
  // 0xC8 has 0x40 set; making it playable clears the bit (200 = 0xC8).
  set_form_playable(game, ARMOR, true);
  // 0xC8 & ~0x40 = 0x88: the other bits of the record's byte survive.
  EXPECT_EQ(*game.field_edits.find(ARMOR, "BMDT/general_flags"), ScriptValue::num(0x88));
  EXPECT_EQ(game.playable.at(ARMOR), true);
  // The next call must start from this edit, not from the record's 200: 0x08 | 0x40 = 0x48.
  set_form_field(game.field_edits, ARMOR, "BMDT/general_flags", ScriptValue::num(0x08));
  set_form_playable(game, ARMOR, false);
  EXPECT_EQ(*game.field_edits.find(ARMOR, "BMDT/general_flags"), ScriptValue::num(0x48));
  EXPECT_EQ(game.playable.at(ARMOR), false);
  EXPECT_FALSE(game.power_armor.contains(ARMOR));
  // This writes the edit alone and leaves the power_armor set as it was; the set_form_playable
  // call below brings the set in step with bit 0x20.
  set_form_field(game.field_edits, ARMOR, "BMDT/general_flags", ScriptValue::num(0x20));
  set_form_playable(game, ARMOR, true);
  EXPECT_TRUE(game.power_armor.contains(ARMOR));
  // An armour without a record or a world record starts from 0.
  set_form_playable(game, BARE_ARMOR, false);
  EXPECT_EQ(*game.field_edits.find(BARE_ARMOR, "BMDT/general_flags"), ScriptValue::num(0x40));
  // Anything else goes into the playable map and the world's base record.
  set_form_playable(game, WEAPON, false);
  // The two stores have opposite senses: playable holds false where non_playable holds true.
  EXPECT_EQ(game.playable.at(WEAPON), false);
  EXPECT_EQ(game.sim.base_overrides.at(WEAPON).non_playable, true);
  set_form_playable(game, WEAPON, true);
  EXPECT_EQ(game.sim.base_overrides.at(WEAPON).non_playable, false);
  EXPECT_EQ(game.field_edits.find(WEAPON, "BMDT/general_flags"), nullptr);
}

TEST(RecordFields, IngestiblesTakeTheCloneSourcesDataAndTheirOwnEdits) {
  DataGame g(parts());
  Game& game = g.game;
  EXPECT_EQ(ingestible_data(game, MISC), std::nullopt);  // not an ALCH record
  EXPECT_EQ(ingestible_data(game, 0xDEAD), std::nullopt);
  EXPECT_EQ(ingestible_data(game, ETYP_ALCH)->equip_type, 13);  // no entry: the ETYP value
  EXPECT_EQ(ingestible_data(game, ETYP_ALCH)->value, 0);
  game.instance_parents[ALCH_CLONE] = ALCH;
  // Out-of-range numbers clamp to the width of their field: 1e12 to the 32-bit maximum, 300 to 255
  // and -1e300 to the 64-bit minimum.
  set_form_field(game.field_edits, ALCH_CLONE, "ENIT/value", ScriptValue::num(1e12));
  set_form_field(game.field_edits, ALCH_CLONE, "ENIT/flags", ScriptValue::num(300));
  // A plain number in a reference field does not fall back to the source's 0x99.
  set_form_field(game.field_edits, ALCH_CLONE, "ENIT/withdrawal_effect", ScriptValue::num(5));
  set_form_field(game.field_edits, ALCH_CLONE, "ENIT/sound_consume", ScriptValue::ref(0x42));
  set_form_field(game.field_edits, ALCH_CLONE, "ETYP/", ScriptValue::num(-1e300));
  const snap::IngestibleData clone = *ingestible_data(game, ALCH_CLONE);
  EXPECT_EQ(clone.value, 2147483647);
  EXPECT_EQ(clone.flags, 255);
  EXPECT_EQ(clone.withdrawal_effect, std::nullopt);  // not a reference: cleared
  EXPECT_EQ(clone.sound_consume, 0x42u);
  EXPECT_EQ(clone.equip_type, INT64_MIN);
  EXPECT_EQ(clone.addiction_chance, 0.25f);  // the source's
  EXPECT_EQ(ingestible_data(game, ALCH)->value, 5);  // the source keeps its own
}

}  // namespace
}  // namespace ziz::game
