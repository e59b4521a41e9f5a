/*
 * Checks lookups that combine a game's run-time state with its loaded records: loaded area, menus,
 * sound flags, keywords, quest targets, cell regions, ini numbers and clone edits. The fixture
 * builds a small game from parts(), and a test then changes maps of that game directly to see
 * which source wins. Where a run-time entry and a record both exist, the run-time entry is
 * expected to replace the record's value. Ids that the data doesn't know are tried as well, since
 * their answers differ from lookup to lookup.
 */
#include "ziz/game/runs/game_state_lookups.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId PLAYER = 0x14;
constexpr FormId ROOM = 0x8100, OTHER_ROOM = 0x8101, OUTSIDE = 0x8102, OUTSIDE_NEAR = 0x8103, FAR_AWAY = 0x8104;
constexpr FormId WORLD = 0x8110, OTHER_WORLD = 0x8111, ROCK = 0x8120;
constexpr FormId IN_ROOM = 0x8130, IN_OTHER_ROOM = 0x8131, NEAR = 0x8132, FAR = 0x8133, NO_CELL = 0x8134;
constexpr FormId QUEST = 0x8160;
constexpr FormId SOUND = 0x8140, SOUND_X = 0x8141, SILENT = 0x8142, SOUND_CLONE = 0xFF000140;

// OUTSIDE, OUTSIDE_NEAR and FAR_AWAY get a worldspace here. ROOM and OTHER_ROOM get none, which is
// what makes them interiors for the loaded-area test. NO_CELL is a placed reference left at its
// defaults.
DataParts parts() {
  DataParts p;
  p.place(IN_ROOM, ROCK, "REFR", ROOM);
  p.place(IN_OTHER_ROOM, ROCK, "REFR", OTHER_ROOM);
  p.place(NEAR, ROCK, "REFR", OUTSIDE_NEAR);
  p.place(FAR, ROCK, "REFR", FAR_AWAY);
  p.world.refs.insert_or_assign(NO_CELL, snap::PlacedRef{});
  p.world.cell_worldspaces.insert_or_assign(OUTSIDE, WORLD);
  p.world.cell_worldspaces.insert_or_assign(OUTSIDE_NEAR, WORLD);
  p.world.cell_worldspaces.insert_or_assign(FAR_AWAY, OTHER_WORLD);
  // The three sounds differ in where their flags are: an object with a value under SNDD, a bare
  // number under SNDX, and no flags field at all.
  p.add_record(SOUND, "SOUN", {{"SNDD", R"({"flags":{"value":5,"set":["a"]}})"}});
  p.add_record(SOUND_X, "SOUN", {{"SNDX", R"({"flags":8})"}});
  p.add_record(SILENT, "SOUN", {{"FNAM", R"("x.wav")"}});
  snap::IndexedEntry objective;
  // The middle target keeps its default number, so the objective test can show that such a target
  // is left out of the result.
  objective.targets = {snap::ConditionedTarget{.number = 0x10}, snap::ConditionedTarget{},
                       snap::ConditionedTarget{.number = 0x11}};
  p.data.quests[QUEST].form_id = QUEST;
  p.data.quests[QUEST].objectives[20] = objective;
  p.data.ini_texts = {"[Display]\nfGamma=1.25\niSize=-3\nsName=abc\nsEmpty=\n"};
  return p;
}

class GameStateLookups : public ::testing::Test {
 protected:
  // SOUND_CLONE has no record of its own; this parent link is its one way to SOUND's flags.
  GameStateLookups() : g(parts()) { g.game.instance_parents[SOUND_CLONE] = SOUND; }
  // Replaces the player's whole live state, so a second call in one test moves the player instead
  // of adding to the first.
  void player_in(FormId cell) {
    g.game.sim.live_refs.insert_or_assign(PLAYER, sim::RefState{.base = 7, .cell = cell});
  }
  DataGame g;
};

TEST_F(GameStateLookups, ReferencesInTheLoadedArea) {
  player_in(ROOM);
  EXPECT_TRUE(ref_in_loaded_area(g.game, PLAYER));
  EXPECT_TRUE(ref_in_loaded_area(g.game, IN_ROOM));
  EXPECT_FALSE(ref_in_loaded_area(g.game, IN_OTHER_ROOM));  // another interior
  // A reference whose cell isn't known counts as loaded, and so does an id that the data has no
  // reference for.
  EXPECT_TRUE(ref_in_loaded_area(g.game, NO_CELL));
  EXPECT_TRUE(ref_in_loaded_area(g.game, 0x81FF));
  player_in(OUTSIDE);
  EXPECT_TRUE(ref_in_loaded_area(g.game, NEAR));   // the same worldspace
  EXPECT_FALSE(ref_in_loaded_area(g.game, FAR));
  // The player is now outdoors, so a reference in an interior is out of the area even though
  // nothing moved it.
  EXPECT_FALSE(ref_in_loaded_area(g.game, IN_ROOM));
  // A live reference moved out of its placed cell is where it is now.
  g.game.sim.live_refs.insert_or_assign(FAR, sim::RefState{.base = ROCK, .cell = OUTSIDE_NEAR});
  EXPECT_TRUE(ref_in_loaded_area(g.game, FAR));
  // The loaded cells, when known, decide alone.
  g.game.loaded_cells = {OTHER_ROOM};
  EXPECT_TRUE(ref_in_loaded_area(g.game, IN_OTHER_ROOM));
  EXPECT_FALSE(ref_in_loaded_area(g.game, NEAR));
}

TEST_F(GameStateLookups, ReceiversThatAreReferences) {
  // The form comes back in the result even when the test fails. A first argument of 0 fails it for
  // a form that would pass with 1, and a base form such as ROCK fails it with 1.
  EXPECT_EQ(receiver_is_reference(1, PLAYER, g.game), (FormTest{true, PLAYER}));
  EXPECT_EQ(receiver_is_reference(1, NEAR, g.game), (FormTest{true, NEAR}));
  EXPECT_EQ(receiver_is_reference(0, NEAR, g.game), (FormTest{false, NEAR}));
  EXPECT_EQ(receiver_is_reference(1, ROCK, g.game), (FormTest{false, ROCK}));
  // No placed record exists for this id; its live state alone makes it a reference.
  g.game.sim.live_refs.insert_or_assign(0xFF300000, sim::RefState{.base = ROCK});
  EXPECT_TRUE(receiver_is_reference(1, 0xFF300000, g.game).is);
}

TEST_F(GameStateLookups, CharacterGenerationMenus) {
  struct Case {
    std::optional<std::uint16_t> open, under, base;
    bool moving;
    std::uint8_t vats;
    bool in_chargen;
  };
  // Columns are open, under, base, moving, vats, expected. 1048 and 1074 count as the open menu
  // even while moving, but a base menu of either number doesn't count then. 1084 as the base menu
  // fails with vats 1 and passes with vats 4, while as the menu under it passes with vats 1 too.
  // The last row holds three numbers that don't count in any position.
  const Case cases[] = {
      {1048, {}, {}, true, 1, true},     {{}, 1048, {}, false, 0, true},  {{}, {}, 1048, false, 0, true},
      {{}, {}, 1048, true, 0, false},    {1074, {}, {}, true, 0, true},   {{}, {}, 1074, true, 0, false},
      {{}, {}, 1084, false, 1, false},   {{}, 1084, {}, false, 1, true},  {{}, {}, 1084, false, 4, true},
      {1002, 1003, 1013, false, 0, false},
  };
  for (const Case& c : cases) {
    g.game.menu = c.open;
    g.game.menu_under = c.under;
    g.game.base_menu = c.base;
    g.game.moving_into_new_space = c.moving;
    g.game.vats_mode = c.vats;
    EXPECT_EQ(menu_mode_input_flags(g.game), c.in_chargen)
        << c.open.value_or(0) << " " << c.under.value_or(0) << " " << c.base.value_or(0) << " " << c.moving;
  }
}

TEST_F(GameStateLookups, SoundFlagsFromTheOverrideThenTheRecord) {
  EXPECT_EQ(sound_flags(g.game, SOUND), 5u);
  EXPECT_EQ(sound_flags(g.game, SOUND_CLONE), 5u);
  EXPECT_EQ(sound_flags(g.game, SOUND_X), 8u);
  // A sound without a flags field reads as 0, whereas a form that is no sound has no value at all.
  EXPECT_EQ(sound_flags(g.game, SILENT), 0u);
  EXPECT_EQ(sound_flags(g.game, ROCK), std::nullopt);
  // Setting bit 1 of the inherited 5 (binary 101) gives 7 (binary 111). The result is stored under
  // the clone's id, so the parent still reads 5.
  EXPECT_TRUE(set_sound_flag(g.game, SOUND_CLONE, 1, true));
  EXPECT_EQ(sound_flags(g.game, SOUND_CLONE), 7u);
  EXPECT_EQ(sound_flags(g.game, SOUND), 5u);
  // Clearing bit 0 of 5 leaves 4.
  EXPECT_TRUE(set_sound_flag(g.game, SOUND, 0, false));
  EXPECT_EQ(sound_flags(g.game, SOUND), 4u);
  // The flags are 32 bits wide, so 31 is the last bit and 32 is refused. A refused form must not
  // leave an override behind either, or it would read as a sound afterwards.
  EXPECT_FALSE(set_sound_flag(g.game, SOUND, 32, true));
  EXPECT_FALSE(set_sound_flag(g.game, ROCK, 0, true));
  EXPECT_FALSE(g.game.sound_flag_overrides.contains(ROCK));
}

constexpr FormId ARMOR = 0x8150, ARMOR_CLONE = 0xFF000150, WORN = 0x8151, REGIONED = 0x8170;

TEST_F(GameStateLookups, KeywordsOfTheBaseAndOfTheFormItWasClonedFrom) {
  g.game.instance_parents[ARMOR_CLONE] = ARMOR;
  // WORN reaches its keywords in two steps: its live base is ARMOR_CLONE, whose parent is ARMOR.
  g.game.sim.live_refs.insert_or_assign(WORN, sim::RefState{.base = ARMOR_CLONE});
  EXPECT_FALSE(form_has_keyword(g.game, ARMOR, "heavy"));  // no keywords at all
  g.game.form_keywords[ARMOR] = {"heavy"};
  g.game.form_keywords[ARMOR_CLONE] = {"painted"};
  struct Case {
    FormId form;
    const char* keyword;
    bool has;
  };
  // Keywords match in either case. They pass from the parent to the clone but not back, so ARMOR
  // isn't "painted". An empty keyword matches nothing, and an unknown form has none.
  for (const Case& c : {Case{ARMOR, "HEAVY", true}, Case{ARMOR_CLONE, "Heavy", true}, Case{ARMOR_CLONE, "painted", true},
                        Case{WORN, "heavy", true}, Case{WORN, "painted", true}, Case{ARMOR, "painted", false},
                        Case{ARMOR, "", false}, Case{0x81FF, "heavy", false}})
    EXPECT_EQ(form_has_keyword(g.game, c.form, c.keyword), c.has) << std::hex << c.form << " " << c.keyword;
}

TEST_F(GameStateLookups, ObjectiveTargetsAndCellRegionsScriptsFirst) {
  EXPECT_EQ(quest_objectives_of(g.game, QUEST, 20), (std::vector<FormId>{0x10, 0x11}));
  // An objective the quest lacks and a quest the data lacks both give an empty list, not an error.
  EXPECT_EQ(quest_objectives_of(g.game, QUEST, 30), std::vector<FormId>{});
  EXPECT_EQ(quest_objectives_of(g.game, 0x81FF, 20), std::vector<FormId>{});
  // The script's list replaces the record's two targets; it isn't merged with them.
  g.game.objective_targets[{QUEST, 20}] = {0x12};
  EXPECT_EQ(quest_objectives_of(g.game, QUEST, 20), std::vector<FormId>{0x12});

  EXPECT_EQ(cell_regions(g.game, OUTSIDE), std::vector<FormId>{});
  g.game.cell_region_overrides[OUTSIDE] = {5, 6};
  EXPECT_EQ(cell_regions(g.game, OUTSIDE), (std::vector<FormId>{5, 6}));
}

TEST(CellRegions, NumbersAndHexadecimalTextsOfTheRecord) {
  DataParts p;
  // Kept are the number 16 and the two well-formed texts, 0x11 and 0x14. Dropped are "12" for its
  // missing 0x prefix, "0xZZ" for its digits, -1 as negative, and "0x+13" because a sign may not
  // follow the prefix. One bad entry doesn't spoil the rest.
  p.add_record(REGIONED, "CELL", {{"XCLR", R"([16, "0x00000011", "12", "0xZZ", -1, "0x+13", "0x00000014"])"}});
  DataGame g(p);
  EXPECT_EQ(cell_regions(g.game, REGIONED), (std::vector<FormId>{16, 0x11, 0x14}));
}

TEST_F(GameStateLookups, IniSettingNumbersByTheirIndexName) {
  // The key is the setting's name, a colon and the section, in lower case. Text and empty values
  // give no number, and neither does a name without its section.
  EXPECT_EQ(name_value_lookup(g.game, "fgamma:display"), 1.25);
  EXPECT_EQ(name_value_lookup(g.game, "isize:display"), -3);
  EXPECT_EQ(name_value_lookup(g.game, "sname:display"), std::nullopt);
  EXPECT_EQ(name_value_lookup(g.game, "sempty:display"), std::nullopt);
  EXPECT_EQ(name_value_lookup(g.game, "fGamma:Display"), std::nullopt);  // the index's own spelling only
  EXPECT_EQ(name_value_lookup(g.game, "fgamma"), std::nullopt);
}

TEST_F(GameStateLookups, AClonesEffectEditsAreCopiedUnderItsId) {
  constexpr FormId ITEM = 0x8180, OTHER = 0x8181, CLONE = 0xFF000180;
  AddedEffectLists lists;
  lists.front = {snap::EffectItem{.effect = 1}};
  g.game.added_effects[ITEM] = lists;
  g.game.removed_effects[ITEM] = {0, 2};
  // The form id is the first part of the key, so copying has to find all keys that start with ITEM
  // and leave OTHER's alone.
  g.game.base_effect_overrides[{ITEM, 0, 1}] = 5;
  g.game.base_effect_overrides[{OTHER, 0, 1}] = 6;
  g.game.added_effect_overrides[{ITEM, 1, 0}] = {1, 2, 3};
  copy_form_edits_to_clone(g.game, ITEM, CLONE);
  EXPECT_EQ(g.game.added_effects.at(CLONE), lists);
  EXPECT_EQ(g.game.removed_effects.at(CLONE), (std::set<std::uint32_t>{0, 2}));
  // Three entries: ITEM's, OTHER's and the new one for CLONE.
  EXPECT_EQ(g.game.base_effect_overrides.size(), 3u);
  EXPECT_EQ((g.game.base_effect_overrides.at({CLONE, 0, 1})), 5);
  EXPECT_EQ((g.game.added_effect_overrides.at({CLONE, 1, 0})), (std::array<double, 3>{1, 2, 3}));
  // The source keeps its own, and a form without edits gives the clone none.
  EXPECT_EQ(g.game.added_effects.count(ITEM), 1u);
  // OTHER has a base effect override but no added effects, so its clone gets the first and no
  // empty entry for the second.
  copy_form_edits_to_clone(g.game, OTHER, 0xFF000181);
  EXPECT_FALSE(g.game.added_effects.contains(0xFF000181));
  EXPECT_EQ((g.game.base_effect_overrides.at({0xFF000181, 0, 1})), 6);
}

// The lookup needs both a nonzero first argument and an id that is a key of the table.
TEST(IdInTable, ACallingReferenceThatIsAKey) {
  const HashMap<FormId, int> table{{5, 1}};
  EXPECT_TRUE(id_in_table(1, 5, table));
  EXPECT_FALSE(id_in_table(0, 5, table));
  EXPECT_FALSE(id_in_table(1, 6, table));
}

}  // namespace
}  // namespace ziz::game
