/*
 * Checks the actor lookups against a small made-up data set that every test gets fresh through the
 * fixture. The records are chosen as near misses, such as a weapon with armour flags or a person
 * sharing a creature's body data, so that a dropped check changes a result. Tests then edit
 * fields, actor entries or world state in order, and later expectations build on the earlier
 * edits. The last-hit lookups are reached through the gethitnode command instead of direct calls.
 */
#include "ziz/game/extender/jip_shared/actor_lookups.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

constexpr FormId SPELL = 0x8300, ENCHANT = 0x8301, LEVELED = 0x8302, LEVELED_NPC = 0x8303, SPELL_CLONE = 0xFF000300,
                 HELMET = 0x8310, BOOTS = 0x8311, RING = 0x8312, WEAPON = 0x8313, BODY = 0x8320, BEAST = 0x8321,
                 PERSON = 0x8322, CELL = 0x8323, BEAST_REF = 0x8324, PERSON_REF = 0x8325;

// RING has a text where flags belong, and WEAPON has the same flags as BOOTS but is no armour. In
// BODY the "Tail" part has no BPNN, so it exists without a node name.
DataParts parts() {
  DataParts p;
  p.set_type(SPELL, "SPEL");
  p.set_type(ENCHANT, "ENCH");
  p.set_type(LEVELED, "LVLC");
  p.set_type(LEVELED_NPC, "LVLN");
  p.add_record(HELMET, "ARMO", {{"BMDT", R"({"biped_flags":1})"}});
  p.add_record(BOOTS, "ARMO", {{"BMDT", R"({"biped_flags":12})"}});
  p.add_record(RING, "ARMO", {{"BMDT", R"({"biped_flags":"x"})"}});
  p.add_record(WEAPON, "WEAP", {{"BMDT", R"({"biped_flags":12})"}, {"DNAM", R"({"flags1":-3,"flags2":6.9})"}});
  p.add_record(BODY, "BPTD", {{"BPTN", R"("Head")"}, {"BPNN", R"("Bip01 Head")"}, {"BPND", R"({"part_type":1})"},
                              {"BPTN", R"("Tail")"}, {"BPND", R"({"part_type":2})"}});
  p.add_record(BEAST, "CREA", {{"PNAM", R"("0x00008320")"}});
  p.add_record(PERSON, "NPC_", {{"PNAM", R"("0x00008320")"}});
  p.place(BEAST_REF, BEAST, "ACRE", CELL);
  p.place(PERSON_REF, PERSON, "ACHR", CELL);
  p.data.need_stages[3] = {{0x10, 1, 2}, {0x11, 3, 4}};
  p.data.need_stages[9] = {{5, 0x12, 0x13}};
  return p;
}

class ActorLookups : public ::testing::Test {
 protected:
  // The clone gets only a parent link and no record type of its own, which is what separates the
  // resolving type test from the plain one.
  ActorLookups() : g(parts()) { g.game.instance_parents[SPELL_CLONE] = SPELL; }
  DataGame g;
};

TEST_F(ActorLookups, FormValueTests) {
  EXPECT_TRUE(is_spell_form(SPELL_CLONE, g.game));
  EXPECT_FALSE(is_spell_form(ENCHANT, g.game));
  EXPECT_FALSE(is_spell_form(std::nullopt, g.game));
  EXPECT_TRUE(is_spell_or_enchantment(ENCHANT, g.game));
  EXPECT_FALSE(is_spell_or_enchantment(SPELL_CLONE, g.game));  // no clone followed
  EXPECT_TRUE(is_leveled_actor_list(LEVELED, g.game));
  EXPECT_TRUE(is_leveled_actor_list(LEVELED_NPC, g.game));
  EXPECT_FALSE(is_leveled_actor_list(SPELL, g.game));
}

TEST_F(ActorLookups, FieldsAsWholeNumbers) {
  // The record holds -3, which is held to 0; 6.9 on the next line is cut to 6, not rounded to 7.
  EXPECT_EQ(record_field_u64(g.game, WEAPON, "DNAM", "flags1"), 0u);
  EXPECT_EQ(record_field_u64(g.game, WEAPON, "DNAM", "flags2"), 6u);
  EXPECT_EQ(record_field_u64(g.game, WEAPON, "DNAM", "none"), 0u);
  // Each edit replaces the one before it on the same field. 1e30 is far above 2^64-1, so the
  // result is the largest value, with all bits set.
  set_form_field(g.game.field_edits, WEAPON, "DNAM/flags1", ScriptValue::num(1e30));
  EXPECT_EQ(record_field_u64(g.game, WEAPON, "DNAM", "flags1"), ~std::uint64_t{0});
  set_form_field(g.game.field_edits, WEAPON, "DNAM/flags1", ScriptValue::ref(0x44));
  EXPECT_EQ(record_field_u64(g.game, WEAPON, "DNAM", "flags1"), 0x44u);
  // A text is not parsed, even when it spells a number: "9" gives 0.
  set_form_field(g.game.field_edits, WEAPON, "DNAM/flags1", ScriptValue::str("9"));
  EXPECT_EQ(record_field_u64(g.game, WEAPON, "DNAM", "flags1"), 0u);
}

TEST_F(ActorLookups, FirstArmourOnTheSlots) {
  const std::vector<FormId> worn{WEAPON, RING, HELMET, BOOTS};
  // Mask 4 passes over WEAPON for its type, RING for its text flags and HELMET because 1 & 4 is 0;
  // BOOTS match with 12 & 4 = 4.
  EXPECT_EQ(first_armor_with_slots(worn, g.game, 4), (ArmorOnSlots{BOOTS, 12}));
  // HELMET and BOOTS both share a bit with 5, so the order of the list decides.
  EXPECT_EQ(first_armor_with_slots(worn, g.game, 5), (ArmorOnSlots{HELMET, 1}));
  EXPECT_EQ(first_armor_with_slots(worn, g.game, 16), std::nullopt);
}

TEST_F(ActorLookups, ArraysAndMaps) {
  EXPECT_EQ(refs_to_array(g.game, {}), ScriptValue::array(0));
  const FormId refs[] = {BEAST_REF, PERSON_REF};
  const ScriptValue array = refs_to_array(g.game, refs);
  ASSERT_NE(array.as_array(), nullptr);
  EXPECT_NE(array.as_array()->id, 0u);
  EXPECT_TRUE(any_value_above(1, {{5, 0.5f}, {2, 1.5f}}));
  // 1.5 is exact as a float, so this tests equality with the largest value and not a rounding
  // effect.
  EXPECT_FALSE(any_value_above(1.5, {{5, 0.5f}, {2, 1.5f}}));
  EXPECT_FALSE(any_value_above(0, {}));
}

// GetHitNode reads the last hit the actor's entry keeps (as a loaded game
// has it), and names its body part on creatures only.
TEST_F(ActorLookups, GetHitNodeNamesTheLastHitPartOfACreature) {
  // A result that holds no text becomes "(no text)", so it cannot pass for the command's own
  // "NULL".
  const auto node = [&](FormId on) {
    const script::CommandResult r = testing::call_command(g.game, "gethitnode", {}, on);
    const auto* v = std::get_if<ScriptValue>(&r.v);
    return v != nullptr && v->as_str() != nullptr ? v->as_str()->text : std::string("(no text)");
  };
  EXPECT_EQ(node(BEAST_REF), "NULL");  // no hit yet
  // Part 1 has a node name, part 2 exists without one, and part 7 is not in the body data.
  const std::pair<std::int32_t, const char*> cases[] = {{1, "Bip01 Head"}, {2, "NULL"}, {7, "NULL"}};
  for (const auto& [part, name] : cases) {
    actor_entry_mut(g.game, BEAST_REF).last_hit = HitRecord{.location = part};
    EXPECT_EQ(node(BEAST_REF), name) << part;
  }
  // This person's base points to the same body data, where part 1 is named, so only the base's
  // record type can give "NULL".
  actor_entry_mut(g.game, PERSON_REF).last_hit = HitRecord{.location = 1};
  EXPECT_EQ(node(PERSON_REF), "NULL");
  // No reference is placed under this id, so it has neither a hit nor a base.
  EXPECT_EQ(node(0x83FF), "NULL");
}

TEST_F(ActorLookups, ListedByTheFirstNumberOfATriple) {
  // 0x11 opens the second triple of its list and 5 sits in another list, so the search must go
  // past the first row and the first list. 0x12 and 0x13 appear only as second and third numbers.
  for (const auto& [form, listed] : {std::pair<std::optional<FormId>, bool>{0x10, true}, {0x11, true}, {5, true},
                                     {0x12, false}, {0x13, false}, {std::nullopt, false}})
    EXPECT_EQ(listed_in_game_data_lists(form, g.game), listed) << form.value_or(0);
}

TEST_F(ActorLookups, NotDisabledUnlessAnActorEntryIsDisabled) {
  EXPECT_TRUE(reference_not_disabled(1, BEAST_REF, g.game));  // no entry
  EXPECT_FALSE(reference_not_disabled(0, BEAST_REF, g.game));
  // Called only to create the actor entry; from here on the enabled state of the reference counts.
  actor_entry_mut(g.game, BEAST_REF);
  EXPECT_TRUE(reference_not_disabled(1, BEAST_REF, g.game));
  g.game.sim.live_refs.insert_or_assign(BEAST_REF, sim::RefState{.base = BEAST, .cell = CELL, .enabled = false});
  EXPECT_FALSE(reference_not_disabled(1, BEAST_REF, g.game));
  // Without an entry the world's flag is not asked.
  g.game.sim.live_refs.insert_or_assign(PERSON_REF, sim::RefState{.base = PERSON, .cell = CELL, .enabled = false});
  EXPECT_TRUE(reference_not_disabled(1, PERSON_REF, g.game));
}

}  // namespace
}  // namespace ziz::game
