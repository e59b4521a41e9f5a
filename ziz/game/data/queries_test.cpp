/*
 * Exercises the state queries, speech cutting, script error reports and the co-op sort on a small
 * cooked sample game. The fixture builds a new game for each test, so edits to instances, names or
 * speech do not carry over. The query cases write to the game's state directly and then read it
 * back through the query; the speech and error cases look at the event log. Owner order, co-op
 * slots and actor entry defaults are plain tests without a game.
 */
#include "ziz/game/data/queries.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/game_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/load_ops.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::game_sample;
namespace sample = testing::sample;

// The cooked game is declared before g because members are initialised in that order and g is made
// from it; it is also destroyed after g.
class GameQueries : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
};

TEST_F(GameQueries, ScriptVariablesByOwner) {
  // Both owners share id 0x10 and index 3 but hold different values, so the reads below show that
  // the owner's kind is part of the key.
  g.instances[InstanceOwner::held_item(0x10, 0x20)].vars[3] = ScriptVarValue::num(2.5);
  g.instances[InstanceOwner::ref(0x10)].vars[3] = ScriptVarValue::ref(0x14);
  EXPECT_EQ(find_script_var(g, InstanceOwner::held_item(0x10, 0x20), 3), ScriptVarValue::num(2.5));
  EXPECT_EQ(find_script_var(g, InstanceOwner::ref(0x10), 3), ScriptVarValue::ref(0x14));
  // An item owner needs both ids; a missing variable or owner reads 0.
  EXPECT_EQ(find_script_var(g, InstanceOwner::held_item(0x10, 0x21), 3), ScriptVarValue::num(0));
  EXPECT_EQ(find_script_var(g, InstanceOwner::ref(0x10), 4), ScriptVarValue::num(0));
  EXPECT_EQ(find_script_var(g, InstanceOwner::quest(0x10), 3), ScriptVarValue::num(0));
}

TEST(InstanceOwner, OrdersByKindThenIds) {
  // Saved owners keep the game's order of kinds: reference, quest, item,
  // effect, challenge.
  const std::vector<InstanceOwner> ascending{
      InstanceOwner::ref(9),          InstanceOwner::quest(0),  InstanceOwner::quest(1),
      InstanceOwner::held_item(1, 9), InstanceOwner::held_item(2, 1), InstanceOwner::effect(0),
      InstanceOwner::challenge(1),
  };
  // Neighbours suffice to check the order. Item (2, 1) before effect 0 shows that the kind weighs
  // more than the ids, and item (1, 9) before (2, 1) that the first id weighs more than the
  // second.
  for (std::size_t i = 1; i < ascending.size(); ++i) EXPECT_LT(ascending[i - 1], ascending[i]) << i;
}

TEST_F(GameQueries, EnabledReferences) {
  EXPECT_TRUE(ref_is_enabled(g, sample::ROCK_REF));
  EXPECT_FALSE(ref_is_enabled(g, 0x123456));  // neither placed nor live
  auto rock = sim::ref_mut(g.sim, sample::ROCK_REF);
  ASSERT_TRUE(rock);
  (*rock)->deleted = true;  // still enabled, but deleted
  // Deletion leaves the enabled flag set, so only the separate deleted check in ref_is_enabled can
  // turn the answer to false.
  EXPECT_TRUE((*rock)->enabled);
  EXPECT_FALSE(ref_is_enabled(g, sample::ROCK_REF));
}

TEST_F(GameQueries, DisplayNames) {
  EXPECT_EQ(form_display_name(g, sample::PISTOL_REF), "9mm Pistol");  // a reference by its base
  EXPECT_EQ(form_display_name(g, sample::ROCK_REF), "<no name>");     // a nameless static
  EXPECT_EQ(form_display_name(g, sample::CHEST_REF), "");
  g.instance_parents[0xFF000100] = sample::PISTOL;  // a copy of a named form
  EXPECT_EQ(form_display_name(g, 0xFF000100), "9mm Pistol");
  g.forms.saved_names[sample::PISTOL] = "Maria";
  EXPECT_EQ(form_display_name(g, sample::PISTOL_REF), "Maria");
  // Both names are now present: "Lucky" wins by precedence, not by replacing "Maria", which stays
  // in saved_names.
  g.name_edits[sample::PISTOL] = "Lucky";
  EXPECT_EQ(form_display_name(g, sample::PISTOL_REF), "Lucky");
  // A loop of copies ends.
  g.instance_parents[0xFF000200] = 0xFF000201;
  // Each copy names the other as its parent, so the walk along the parents has to stop by itself;
  // it finds no name and the result is empty.
  g.instance_parents[0xFF000201] = 0xFF000200;
  EXPECT_EQ(form_display_name(g, 0xFF000200), "");
}

TEST_F(GameQueries, CutSpeech) {
  testing::FakeRuns* fake = &testing::install_fake_runs(g);
  SpeechLine farewell{.speaker = 0x50, .target = PLAYER_REF, .topic = 1, .info = 2, .farewell = true};
  SpeechLine talk{.speaker = 0x60, .target = 0x61, .topic = 3, .info = 4, .conversation = 7};
  SpeechLine bark{.speaker = 0x70, .topic = 5, .info = 6, .conversation = 8};
  g.speech = {farewell, talk, bark};

  cut_speech(g, 0x99);  // no line
  EXPECT_EQ(g.speech.size(), 3u);
  EXPECT_TRUE(g.event_log.empty());

  cut_speech(g, 0x50);  // a farewell to the player goes to its conversation
  EXPECT_EQ(g.speech.size(), 3u);
  // The fake run machinery holds one call with 0, the farewell's place in the list. The line
  // itself stays and nothing is logged.
  EXPECT_EQ(fake->conversations, std::vector<std::size_t>{0});
  EXPECT_TRUE(g.event_log.empty());

  // A line between two speakers is removed at once and leaves two events in order: the drop, then
  // the end carrying conversation number 7.
  cut_speech(g, 0x60);
  ASSERT_EQ(g.speech.size(), 2u);
  EXPECT_EQ(g.speech[1].speaker, 0x70u);
  ASSERT_EQ(g.event_log.size(), 2u);
  EXPECT_EQ(g.event_log[0].event, GameEvent(event::ConversationDropped{0x60, 4, true}));
  EXPECT_EQ(g.event_log[1].event, GameEvent(event::ConversationEnded{"cut", 0x60, 0x61, 7}));

  cut_speech(g, 0x70);  // a conversation line without a target ends quietly
  // The log grows by one event here, against two for the line that had a target.
  EXPECT_EQ(g.event_log.size(), 3u);
}

TEST_F(GameQueries, SomeScriptErrorsAreReportedOnce) {
  report_script_error(g, "Unit", "0x00001234 is not a function script");
  report_script_error(g, "Unit", "0x00001234 is not a function script");
  report_script_error(g, "Other", "0x00001234 is not a function script");
  report_script_error(g, "Unit", "Quest has no Function block");
  report_script_error(g, "Unit", "Quest has no Function block");
  report_script_error(g, "Unit", "division by zero");
  report_script_error(g, "Unit", "division by zero");
  // Seven reports leave five entries. The two repeated script-shape messages under "Unit" are
  // dropped, while the same text under "Other" and both divisions by zero are kept.
  ASSERT_EQ(g.event_log.size(), 5u);
  EXPECT_EQ(g.event_log[0].event, GameEvent(event::ScriptFailure{"Unit", "0x00001234 is not a function script"}));
  EXPECT_EQ(g.event_log[4].event, GameEvent(event::ScriptFailure{"Unit", "division by zero"}));
}

TEST(CoopPlayers, SortedBySlotWithinTheirRange) {
  auto partners = [](std::initializer_list<int> slots) {
    std::vector<CoopPartner> out;
    for (int s : slots) out.push_back(CoopPartner{.slot = static_cast<std::uint8_t>(s)});
    return out;
  };
  auto slots = [](const std::vector<CoopPartner>& list) {
    std::vector<int> out;
    for (const CoopPartner& p : list) out.push_back(p.slot);
    return out;
  };
  struct Case {
    std::initializer_list<int> in;
    std::vector<int> sorted;
    std::string error;
  };
  // {3, 1} reports slot 1 because sorting puts it first, and {4, 3, 4} finds its duplicate only
  // once sorting has brought the two fours together.
  const Case cases[] = {
      {{}, {}, ""},
      {{4}, {4}, ""},
      {{3, 2}, {2, 3}, ""},
      {{4, 2, 3}, {2, 3, 4}, ""},
      {{2, 2}, {}, "co-op player slot 2 given twice"},
      {{5}, {}, "co-op player slot 5: slots are 2 to 4"},
      {{3, 1}, {}, "co-op player slot 1: slots are 2 to 4"},
      {{4, 3, 4}, {}, "co-op player slot 4 given twice"},
  };
  for (const Case& c : cases) {
    auto r = sort_coop_players(partners(c.in));
    if (c.error.empty()) {
      ASSERT_TRUE(r);
      EXPECT_EQ(slots(*r), c.sorted);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(check_coop_slots(r.error()), c.error);
    }
  }
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(ActorEntry, DefaultAndItsSavedPart) {
  ActorEntry e;
  EXPECT_TRUE(actor_entry_is_default(e));
  e.level = 0;  // present, though 0
  EXPECT_FALSE(actor_entry_is_default(e));
  e.level.reset();
  // NaN is neither below nor above 0, so a default check made of such comparisons would miss it.
  e.player_damage = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(actor_entry_is_default(e));
  // The damage goes back to its default first, so that only the two fields set next make the entry
  // differ.
  e.player_damage = 0;
  e.used_item = 0x10;
  e.ai_procedure = 3;
  EXPECT_FALSE(actor_entry_is_default(e));
  EXPECT_TRUE(actor_entry_is_default(e.saved_part()));  // runtime fields are not saved
}

}  // namespace
}  // namespace ziz::game
