/*
 * Checks the form lookups against one small set of game data that the fixture writes and loads
 * anew for each test. The data holds forms of three plugins with and without sort keys, one
 * destructible object and one dialogue info of each kind. Tests then change the game's run-time
 * tables, or the loaded data itself, to show which source wins.
 */
#include "ziz/game/data/form_lookups.hpp"

#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

using testing::sig;

// Forms of a second and a third plugin.
constexpr FormId GUN_B = 0x01000800, GUN_C = 0x02000801, ARMOR_B = 0x01000802, STRAY = 0x05000803;
// The engine ids have a zero top byte and so belong to plugin 0. UNSORTED_GUN is given no sort
// key, which puts it behind the keyed guns.
constexpr FormId ENGINE_GUN = 0x10, OLD_ENGINE_GUN = 0x7FF, UNSORTED_GUN = 0x01000900;
constexpr FormId SPEAKER = 0x4400, OTHER_SPEAKER = 0x4401;
constexpr FormId INFO_OTHER = 0x4500, INFO_GENERIC = 0x4501, INFO_BY_ID = 0x4502, INFO_BY_ID_OTHER = 0x4503,
                 INFO_UNKNOWN = 0x4599;

// Builds the one shape of condition that names a speaker. It relies on a new Condition comparing
// for equality and running on the subject, and sets just the function, the operand and the
// parameter.
snap::Condition get_is_id(FormId ref) {
  snap::Condition c;
  c.function = 72;
  c.operand = 1.0;
  c.params = {snap::ArgValue(snap::Value(std::uint32_t{ref}))};
  return c;
}

class FormLookups : public ::testing::Test {
 protected:
  // Declared before the game made from it, so it is destroyed after it.
  std::unique_ptr<testing::CookedGame> cooked;
  std::optional<Game> g;

  void SetUp() override {
    snap::GameData data = testing::sample_game_data();
    data.plugin_names = {"FalloutNV.esm", "B.esp", "C.esp"};
    for (FormId id : {GUN_B, GUN_C, ENGINE_GUN, OLD_ENGINE_GUN, UNSORTED_GUN}) data.record_types[id] = sig("WEAP");
    data.record_types[ARMOR_B] = sig("ARMO");
    data.record_types[STRAY] = sig("MISC");
    data.plugin_overrides[GUN_C] = {0, 2, 1, 9};  // defined by the master, changed by C then B; 9 is past the load
    // The two keys share their first part and differ in the second, so GUN_C with 2 sorts before
    // GUN_B with 5 although its id is higher.
    data.form_sort_keys[GUN_B] = {1, 5};
    data.form_sort_keys[GUN_C] = {1, 2};
    data.display_names[sample::PISTOL] = "9mm Pistol";
    data.destructibles[sample::ROCK] = snap::DestructionData{100, false, {}};
    // With a health of 100 these stages are reached at 25 and 75 damage: 100 less the health
    // percent.
    data.destructibles[sample::ROCK].stages = {snap::DestructionStage{75, 1}, snap::DestructionStage{25, 3}};

    // `generic` stays as constructed, with neither speaker nor conditions. INFO_UNKNOWN gets no
    // entry below and stands for an id the data does not know.
    snap::DialogueInfo other, generic, by_id, by_id_other;
    other.speaker = OTHER_SPEAKER;
    by_id.conditions = {get_is_id(SPEAKER)};
    by_id_other.conditions = {get_is_id(OTHER_SPEAKER)};
    data.dialogue_entries = {{INFO_OTHER, other}, {INFO_GENERIC, generic}, {INFO_BY_ID, by_id},
                             {INFO_BY_ID_OTHER, by_id_other}};
    // The data must be complete before this call, since the game is made from what is written
    // here.
    cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data);
    g.emplace(cooked->new_game());
  }
};

TEST_F(FormLookups, FullNamesFollowTheCloneChainButNotItsRenamings) {
  constexpr FormId CLONE = 0xFF000010, CLONE_OF_CLONE = 0xFF000011;
  // Two links lead from CLONE_OF_CLONE over CLONE to the pistol, whose display name is the only
  // one in the chain at first.
  g->instance_parents = {{CLONE_OF_CLONE, CLONE}, {CLONE, sample::PISTOL}};
  EXPECT_EQ(form_full_name(*g, CLONE_OF_CLONE), "9mm Pistol");
  g->name_edits[CLONE] = "Renamed clone";  // a name of a form in between is not consulted
  EXPECT_EQ(form_full_name(*g, CLONE_OF_CLONE), "9mm Pistol");
  // The names are added from the weakest source to the strongest, so each expectation shows the
  // new one hiding those before it.
  g->forms.saved_names[CLONE_OF_CLONE] = "Saved name";
  EXPECT_EQ(form_full_name(*g, CLONE_OF_CLONE), "Saved name");
  g->name_edits[CLONE_OF_CLONE] = "Run-time name";
  EXPECT_EQ(form_full_name(*g, CLONE_OF_CLONE), "Run-time name");
  EXPECT_EQ(form_full_name(*g, sample::ROCK), std::nullopt);
  // A loop in the clone map ends.
  g->instance_parents = {{0xFF000020, 0xFF000021}, {0xFF000021, 0xFF000020}};
  EXPECT_EQ(form_full_name(*g, 0xFF000020), std::nullopt);
}

TEST_F(FormLookups, PluginsInLoadOrderFromTheOverridesOrTheIdsTopByte) {
  const snap::GameData& d = g->data;
  EXPECT_EQ(form_plugins(d, GUN_C), (std::vector<std::string>{"FalloutNV.esm", "C.esp", "B.esp"}));
  EXPECT_EQ(form_plugins(d, GUN_B), (std::vector<std::string>{"B.esp"}));
  EXPECT_EQ(form_plugins(d, STRAY), std::vector<std::string>{});        // its top byte is past the load
  EXPECT_EQ(form_plugins(d, 0x01001234), std::vector<std::string>{});   // unknown form
}

// Engine forms come first, with 0x7FF ahead of 0x10, then the forms with sort keys, then the one
// without.
TEST_F(FormLookups, SortedFormsOfAType) {
  const snap::GameData& d = g->data;
  // The sample pistol is an engine form too.
  const std::vector<FormId> want{OLD_ENGINE_GUN, sample::PISTOL, ENGINE_GUN, GUN_C, GUN_B, UNSORTED_GUN};
  EXPECT_EQ(sorted_form_ids(d, 40), want);
  EXPECT_EQ(sorted_form_ids(d, 40), want);  // the second time from the cache
  // Reading the cache directly shows that the list was stored, which equal results from two calls
  // would not prove.
  EXPECT_EQ(d.sorted_list_cache.find(40), want);
  EXPECT_EQ(sorted_form_ids(d, 24), (std::vector<FormId>{ARMOR_B}));
  EXPECT_EQ(sorted_form_ids(d, 7), std::vector<FormId>{});  // a type with no number
}

TEST_F(FormLookups, DestructionStagesReachedByDamage) {
  EXPECT_EQ(destruction_stage(*g, sample::ROCK_REF), std::nullopt);  // no damage recorded
  struct Case {
    double damage;
    std::uint8_t stage;
  };
  // 24.999999 falls short of 25 by a millionth, far more than the allowance of about 1.8e-13 at
  // this health, so it stays at stage 0. 80 passes both thresholds and gives the higher index.
  const Case cases[] = {{0, 0}, {24, 0}, {24.999999, 0}, {25, 1}, {74, 1}, {80, 3}, {1000, 3}};
  for (const Case& c : cases) {
    actor_entry_mut(*g, sample::ROCK_REF).damage = c.damage;
    EXPECT_EQ(destruction_stage(*g, sample::ROCK_REF), c.stage) << c.damage;
  }
  EXPECT_EQ(destruction_stage(*g, sample::PISTOL_REF), std::nullopt);  // its base has no destruction data
  EXPECT_EQ(destruction_stage(*g, 0x0BADF00D), std::nullopt);
}

// The damage is set to 0 and not left out, because without recorded damage there would be no stage
// to compare. An edit of the base takes the place of its game data, and index 4 wins by size, not
// by its place in the list.
TEST_F(FormLookups, ObjectsWithoutDestructionHealthAreAtTheirLastStage) {
  g->destruction_edits[sample::ROCK] = snap::DestructionData{0, false, {}};
  actor_entry_mut(*g, sample::ROCK_REF).damage = 0;
  EXPECT_EQ(destruction_stage(*g, sample::ROCK_REF), 0);
  g->destruction_edits[sample::ROCK].stages = {snap::DestructionStage{50, 4}, snap::DestructionStage{10, 2}};
  EXPECT_EQ(destruction_stage(*g, sample::ROCK_REF), 4);
}

TEST_F(FormLookups, InfosForASpeaker) {
  struct Case {
    std::vector<FormId> candidates;
    FormId speaker;
    std::optional<FormId> want;
  };
  // In the first case INFO_BY_ID stands last and still beats the generic info before it. In the
  // fourth, the unknown id is passed over and both others belong to another speaker, so the first
  // of them answers.
  const Case cases[] = {
      {{INFO_OTHER, INFO_GENERIC, INFO_BY_ID}, SPEAKER, INFO_BY_ID},          // named by a condition
      {{INFO_OTHER, INFO_GENERIC, INFO_BY_ID}, OTHER_SPEAKER, INFO_OTHER},    // named as the speaker
      {{INFO_BY_ID_OTHER, INFO_OTHER, INFO_GENERIC}, SPEAKER, INFO_GENERIC},  // else the generic one
      {{INFO_UNKNOWN, INFO_BY_ID_OTHER, INFO_OTHER}, SPEAKER, INFO_BY_ID_OTHER},  // else the first known
      {{INFO_UNKNOWN}, SPEAKER, std::nullopt},
      {{}, SPEAKER, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(info_for_speaker(c.candidates, g->data, c.speaker), c.want);
}

TEST_F(FormLookups, OnlyAPlainGetIsIdConditionNamesASpeaker) {
  // Compared with something else than "equal to 1", the condition names no one.
  snap::GameData& data = cooked->data;
  // Each of the three conditions departs from the plain form in one point: the comparison, the
  // operand, or whom it runs on.
  snap::DialogueInfo not_equal, other_value, on_target;
  not_equal.conditions = {get_is_id(SPEAKER)};
  not_equal.conditions[0].cmp = snap::Cmp::NotEqual;
  other_value.conditions = {get_is_id(SPEAKER)};
  other_value.conditions[0].operand = 0.0;
  on_target.conditions = {get_is_id(SPEAKER)};
  on_target.conditions[0].run_on = snap::RunOnTarget{};
  data.dialogue_entries = {{0x4600, not_equal}, {0x4601, other_value}, {0x4602, on_target}};
  const std::vector<FormId> candidates{0x4600, 0x4601, 0x4602};
  // None names the speaker, and none is generic either: the first known one.
  EXPECT_EQ(info_for_speaker(candidates, data, SPEAKER), 0x4600);
}

}  // namespace
}  // namespace ziz::game
