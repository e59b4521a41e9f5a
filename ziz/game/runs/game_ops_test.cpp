/*
 * Tests the shared game operations, and the timing of drinks, by writing state straight into a
 * small built game and checking what the calls answer or leave behind. The menu, conversation and
 * response tests run tables of cases. The menu cases share one game, so each case sets every field
 * that decides whether a menu is shown.
 */
#include "ziz/game/runs/game_ops.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/rules/reference_activation.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

constexpr FormId PUMP_BASE = 0xC101, WATER = 0xC102, PUMP = 0xC011;

TEST(GameOps, OnlyThePlayersDrinkFromWaterIsTimed) {
  testing::DataParts p;
  p.set_type(PUMP_BASE, "ACTI");
  // The water is tied to the base form, and the placed pump reaches it through that base.
  p.data.water_objects.insert_or_assign(PUMP_BASE, WATER);
  p.place(PUMP, PUMP_BASE, "REFR", sample::CELL);
  testing::DataGame d(p);
  Game& g = d.game;
  g.time = 5;
  // Must exist before the first drink, since the count at the end relies on the messages it has
  // captured.
  ziz::testing::CapturingSink sink;
  // The order matters: the two drinks that must leave the time unset come before the player's
  // drink from the pump, which sets it.
  drink_water(g, PLAYER_REF, sample::ROCK_REF);  // no water source
  EXPECT_FALSE(g.last_drink_time);
  drink_water(g, sample::RAIDER_REF, PUMP);
  EXPECT_FALSE(g.last_drink_time);
  drink_water(g, PLAYER_REF, PUMP);
  // The stored time is the game's time of 5 set above.
  EXPECT_EQ(g.last_drink_time, std::optional<double>(5));
  // Both drinks reached the water; neither perks nor an effect were there.
  EXPECT_EQ(sink.events("ziz_game::game", log::Level::info).size(), 2u);
}

TEST(GameOps, ANewAnimationTableForgetsTheReplacedGroups) {
  testing::DataGame d{testing::DataParts{}};
  Game& g = d.game;
  g.object_groups = {{1, {2, "Open"}}};
  // Object 1 has both a current and a replaced group, so the test can tell whether each table was
  // dealt with.
  g.previous_object_anim_groups.insert_or_assign(1, ObjectGroup{3, "Close"});
  replace_object_anim_groups(g, {{7, {4, "Idle"}}});
  // Object 1 is gone, which shows that the new table replaces the old one and is not merged into
  // it.
  EXPECT_EQ(g.object_groups, (std::map<FormId, ObjectGroup>{{7, {4, "Idle"}}}));
  EXPECT_TRUE(g.previous_object_anim_groups.empty());
}

TEST(GameOps, ConversationMembership) {
  testing::DataGame d{testing::DataParts{}};
  Game& g = d.game;
  constexpr FormId SPEAKER = 0xC201, LISTENER = 0xC202, PARTNER = 0xC203, OTHER = 0xC204;
  SpeechLine queued;
  queued.speaker = SPEAKER;
  queued.target = LISTENER;
  // The conversation number is what makes this line count; the plain line below has none, so its
  // speaker is in no conversation.
  queued.conversation = 1;
  SpeechLine plain;  // a line said outside any conversation
  plain.speaker = OTHER;
  g.speech = {queued, plain};
  DialogueState with_player;
  with_player.actor = PARTNER;
  g.dialogue = with_player;
  struct Case {
    FormId actor;
    bool in;
  };
  // The first two actors are found through the queue, PARTNER through the dialogue, and OTHER
  // speaks but is expected to be outside.
  for (const Case& c : {Case{SPEAKER, true}, Case{LISTENER, true}, Case{PARTNER, true}, Case{OTHER, false}}) {
    SCOPED_TRACE(c.actor);
    EXPECT_EQ(in_conversation(g, c.actor), c.in);
  }
  g.dialogue.reset();
  // PARTNER was in a conversation through the dialogue alone, so clearing it is enough to take the
  // actor out.
  EXPECT_FALSE(in_conversation(g, PARTNER));
  EXPECT_TRUE(in_conversation(g, LISTENER));  // no dialogue needed for a queued line
}

TEST(GameOps, AMenusSelectionIsAnsweredOnlyWhileTheMenuIsShown) {
  testing::DataGame d{testing::DataParts{}};
  Game& g = d.game;
  const MenuSelection entry{2, sample::CHEST_REF, sample::PISTOL};
  const MenuSelection topic{0, sample::RAIDER_REF, std::nullopt};
  const MenuSelection vats{1, sample::RAIDER_REF, std::nullopt};
  // Menu 1004 is stored with index -1 and menu 1003 is not stored at all, which covers both ways
  // of having no selection.
  g.menu_selections = {{1, entry}, {1002, entry}, {1009, topic}, {1056, vats}, {1004, {-1, sample::ROCK_REF, {}}}};
  struct Case {
    const char* what;
    std::optional<std::uint16_t> open;
    bool dialogue;
    bool vats;
    std::uint16_t menu;
    std::optional<MenuSelection> answer;
  };
  // Menus 1 and 1002 hold the same entry, so the Pip-Boy rows differ only in which menu is open
  // and which is asked for.
  const Case cases[] = {
      {"nothing shown", std::nullopt, false, false, 1002, std::nullopt},
      {"the open menu", 1002, false, false, 1002, entry},
      {"any Pip-Boy page for menu 1", 1002, false, false, 1, entry},
      {"a menu outside the Pip-Boy pages is no menu 1", 1004, false, false, 1, std::nullopt},
      {"nothing selected in the open menu", 1004, false, false, 1004, std::nullopt},
      {"a conversation shows the dialogue menu", std::nullopt, true, false, 1009, topic},
      {"no conversation, no dialogue menu", std::nullopt, false, false, 1009, std::nullopt},
      {"VATS stands in its menu", std::nullopt, false, true, 1056, vats},
      {"a menu without a selection", 1003, false, false, 1003, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sets all three sources of a shown menu anew, because the game is shared and a value from the
    // row before would carry over.
    g.menu = c.open;
    g.vats_menu = c.vats;
    // Cleared first, so that a row without a conversation does not inherit one.
    g.dialogue.reset();
    if (c.dialogue) g.dialogue = DialogueState{};
    EXPECT_EQ(menu_selected_item(g, c.menu), c.answer);
  }
}

// Responses are said by their response numbers; equal numbers keep the
// order the record stores them in.
TEST(GameOps, ResponsesAreOrderedByTheirNumbersStably) {
  // The order lists stored positions, not response numbers: for 3, 1, 2 the first one said is at
  // position 1, then 2, then 0.
  struct Case {
    std::vector<std::uint8_t> numbers;
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      {{}, {}},
      {{7}, {0}},
      {{3, 1, 2}, {1, 2, 0}},
      {{2, 1, 2, 1}, {1, 3, 0, 2}},
      {{1, 1, 1}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    snap::DialogueInfo info;
    for (std::uint8_t n : c.numbers) info.responses.push_back(snap::DialogueResponse{.byte_b = n});
    // Prints the numbers of a failing case, as the loop has no trace of its own.
    EXPECT_EQ(ordered_response_indices(info), c.order) << ::testing::PrintToString(c.numbers);
  }
}

}  // namespace
}  // namespace ziz::game
