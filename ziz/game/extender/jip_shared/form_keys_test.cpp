/*
 * Tests the faction member order, the interior flag of cells and the skill magazine check, each on
 * just the data it needs. The sort test fills a GameData directly, while the other two build a
 * DataGame, because they also depend on script edits and clone links.
 */
#include "ziz/game/extender/jip_shared/form_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

// LOOSE is left out of both tables and NPC_NONE only out of the member table, so the two kinds of
// missing data are told apart.
constexpr FormId NPC_A = 0x8200, NPC_B = 0x8201, CREATURE = 0x8202, LOOSE = 0x8203, NPC_NONE = 0x8204;

TEST(FactionMemberSortKey, NpcsFirstThenGroupOrderAndId) {
  snap::GameData data;
  data.actor_bases[NPC_A].signature = esm::make_signature("NPC_");
  data.actor_bases[NPC_B].signature = esm::make_signature("NPC_");
  data.actor_bases[NPC_NONE].signature = esm::make_signature("NPC_");
  data.actor_bases[CREATURE].signature = esm::make_signature("CREA");
  data.npc_sort_keys[NPC_A] = {3, 7};
  // The same group as NPC_A, so the order number decides; 4294967294 is one below the default and
  // must still sort before forms without an entry.
  data.npc_sort_keys[NPC_B] = {3, 4294967294u};
  // The lowest group and order possible, yet the creature must come last, because the kind is
  // compared first.
  data.npc_sort_keys[CREATURE] = {0, 0};
  std::vector<FormId> members{CREATURE, NPC_NONE, LOOSE, NPC_B, NPC_A};
  std::ranges::sort(members, {}, [&](FormId id) { return faction_member_sort_key(data, id); });
  // A form the actor table lacks counts as an NPC; without an entry in the
  // member table it goes after those that have one.
  EXPECT_EQ(members, (std::vector<FormId>{NPC_A, NPC_B, LOOSE, NPC_NONE, CREATURE}));
}

constexpr FormId CELL = 0x8210, MAGAZINE = 0x8220, BOOK = 0x8221, OTHER_PERK = 0x8222, RETENTION = 0x8223,
                 TARGET_ONLY = 0x8224;

// The function number can be changed, so that a test can keep the right perk but ask a different
// question about it.
snap::Condition has_perk(FormId perk, std::uint16_t function = 449) {
  snap::Condition c;
  c.function = function;
  c.params.push_back(snap::Value{std::uint32_t{perk}});
  return c;
}

TEST(CellIsInterior, BitZeroOfTheDataFlags) {
  DataParts p;
  p.add_record(CELL, "CELL", {{"DATA", "1"}});
  DataGame g(p);
  EXPECT_TRUE(cell_is_interior(g.game, CELL));
  // 3 has bit 0 set and 2 does not. The text "1" is no number, -1 becomes 0, and 1e30 is held at
  // the largest word, whose bit 0 is set.
  const std::pair<ScriptValue, bool> cases[] = {{ScriptValue::num(3), true},  {ScriptValue::num(2), false},
                                                {ScriptValue::str("1"), false}, {ScriptValue::num(-1), false},
                                                {ScriptValue::num(1e30), true}};
  for (const auto& [v, interior] : cases) {
    set_form_field(g.game.field_edits, CELL, "DATA/", v);
    EXPECT_EQ(cell_is_interior(g.game, CELL), interior);
  }
  // A cell without a record or an edit is not interior.
  EXPECT_FALSE(cell_is_interior(g.game, 0x82FF));
}

TEST(IsSkillMagazine, AnEffectConditionedOnEitherPerk) {
  DataParts p;
  p.data.editor_ids[RETENTION] = "Retention";
  // The lookup key is in lower case although the editor id is not. Comprehension is not registered
  // at all, so one known perk must be enough.
  p.data.forms_by_editor_id["retention"] = RETENTION;
  // The matching condition stands second, so the search has to go on past a HasPerk for another
  // perk.
  p.data.effect_lists[MAGAZINE] = {snap::EffectItem{.conditions = {has_perk(OTHER_PERK), has_perk(RETENTION)}}};
  p.data.effect_lists[BOOK] = {snap::EffectItem{.conditions = {has_perk(OTHER_PERK)}}};
  // The right perk under function 448 must not count.
  p.data.effect_lists[TARGET_ONLY] = {snap::EffectItem{.conditions = {has_perk(RETENTION, 448)}}};
  DataGame g(p);
  EXPECT_TRUE(is_skill_magazine(g.game, MAGAZINE));
  EXPECT_FALSE(is_skill_magazine(g.game, BOOK));
  EXPECT_FALSE(is_skill_magazine(g.game, TARGET_ONLY));
  EXPECT_FALSE(is_skill_magazine(g.game, 0x82FF));
  // A clone made by a script is a magazine as its source is.
  constexpr FormId CLONE = 0xFF000801, CLONE_OF_CLONE = 0xFF000802;
  g.game.instance_parents.insert_or_assign(CLONE, MAGAZINE);
  // A clone of a clone must be followed through both links to reach the magazine's effects.
  g.game.instance_parents.insert_or_assign(CLONE_OF_CLONE, CLONE);
  EXPECT_TRUE(is_skill_magazine(g.game, CLONE));
  EXPECT_TRUE(is_skill_magazine(g.game, CLONE_OF_CLONE));
}

}  // namespace
}  // namespace ziz::game
