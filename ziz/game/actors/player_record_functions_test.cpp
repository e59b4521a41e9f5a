/*
 * Checks the script functions of the player's record, mostly through short console scripts whose
 * answer ends up in ActorsResult. A case may first prepare the game, and may afterwards check the
 * record, the simulation or the event log, or expect an error text. The cost of AddTopic is
 * measured apart, by calling its handler directly, because the exact number of steps matters
 * there.
 */
#include "ziz/game/actors/player_record_functions.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/actors/note_messages.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

// The note is an item of the sample data, so the tests can put it into the inventory as well as
// into the note list.
constexpr FormId NOTE = sample::HOLOTAPE;
constexpr FormId CHALLENGE = 0x6900, CASINO = 0x6901, TOPIC = 0x6902, OTHER_TOPIC = 0x6903, FAME_OF = 0x6904;

class PlayerRecordFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  PlayerRecordFunctions() {
    parts.add_script_library();
    parts.name_sample_items();
    parts.name(NOTE, "Tape", "NOTE");
    // This form alone gets a challenge record. The note has a name but no such record, which is
    // why UnlockChallenge refuses it below.
    parts.data.challenges.insert_or_assign(CHALLENGE, snap::ChallengeData{});
    parts.name(CHALLENGE, "Challenge", "CHAL");
    parts.name(CASINO, "Casino", "CSNO");
    parts.name(TOPIC, "Topic", "DIAL");
    parts.name(OTHER_TOPIC, "OtherTopic", "DIAL");
    parts.name(FAME_OF, "Town", "REPU");
    // The scripts below call these functions by name, so each is declared here with its
    // parameters. Both casino names are listed because both must give the same answer.
    for (const char* f : {"AddNote", "RemoveNote", "GetHasNote", "UnlockChallenge", "GetChallengeCompleted",
                          "RemoveRecurringFromChallenge", "GetCasinoWinningsLevel", "GetCasinoWinningStage", "AddTopic"})
      parts.declare(f, {"form"});
    for (const char* f : {"AddAchievement", "GetPCMiscStat", "IsPlayerTagSkill", "SetInCharGen", "SetHardcore",
                          "SetPCCanUsePowerArmor"})
      parts.declare(f, {"Integer"});
    parts.declare("ModPCMiscStat", {"Integer", "Float"});
    parts.declare("SetPlayerTagSkill", {"Integer", "Integer"});
    parts.declare("GetReputation", {"form", "Integer"});
    parts.declare("SetReputation", {"form", "Integer", "Float"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
};

TEST_F(PlayerRecordFunctions, NotesStatisticsAndChallenges) {
  // A case reads as script, expected ActorsResult, preparation, check and expected error, with the
  // later ones left out where they are not needed.
  const Case cases[] = {
      {"set ActorsResult to GetHasNote Tape", 1, [](Game& g) { g.player.notes.insert(NOTE); }},
      {"set ActorsResult to GetHasNote Tape", 1,
       [](Game& g) { ASSERT_TRUE(sim::add_item(g.sim, PLAYER_REF, NOTE, 2, sim::AddCondition::keep())); }},
      // A note added twice is one entry, one notice and one corner message.
      {"AddNote Tape\nAddNote Tape\nset ActorsResult to GetHasNote Tape", 1, {},
       [](Game& g) {
         EXPECT_EQ(g.player.notes, (std::set<FormId>{NOTE}));
         EXPECT_EQ(g.notes_added, std::vector<FormId>{NOTE});
         EXPECT_EQ(note_messages(g).pending_note_messages, std::vector<std::uint32_t>{NOTE});
       }},
      {"AddNote 0", 0, {}, [](Game& g) { EXPECT_TRUE(g.player.notes.empty()); }, "parameter 1 is not a form"},
      {"RemoveNote Tape\nset ActorsResult to GetHasNote Tape", 0, [](Game& g) {
         // The note starts in the list and twice in the inventory. GetHasNote answers 0 only if
         // the list entry and both copies are gone.
         g.player.notes.insert(NOTE);
         ASSERT_TRUE(sim::add_item(g.sim, PLAYER_REF, NOTE, 2, sim::AddCondition::keep()));
       }},
      {"set ActorsResult to GetPCMiscStat 1", 8, [](Game& g) {
         // Three stored plus the five markers 0x7000 to 0x7004 make the expected 8.
         g.player.misc_stats[1] = 3;
         for (FormId m = 0x7000; m < 0x7005; ++m) g.player.found_markers.insert(m);
       }},
      {"set ActorsResult to GetPCMiscStat 2", 0},
      {"ModPCMiscStat 2 1.5\nModPCMiscStat 2 1\nset ActorsResult to GetPCMiscStat 2", 2.5f},
      {"AddAchievement 5\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.achievements, (std::set<std::int32_t>{5})); }},
      {"AddAchievement 5\nset ActorsResult to 1", 1, [](Game& g) { g.coop_replay = true; },
       [](Game& g) { EXPECT_TRUE(g.player.achievements.empty()); }},
      {"UnlockChallenge Challenge\nRemoveRecurringFromChallenge Challenge\nset ActorsResult to GetChallengeCompleted "
       "Challenge",
       0, {}, [](Game& g) {
         // Both calls must set their flag on the same entry without completing the challenge, so
         // the script's own answer stays 0.
         EXPECT_TRUE(g.player.challenges.at(CHALLENGE).unlocked);
         EXPECT_TRUE(g.player.challenges.at(CHALLENGE).not_recurring);
       }},
      {"set ActorsResult to GetChallengeCompleted Challenge", 1,
       [](Game& g) { g.player.challenges[CHALLENGE].completed = true; }},
      {"UnlockChallenge Tape", 0, {}, {}, "Tape is not a challenge"},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(PlayerRecordFunctions, TagSkills) {
  using Slots = std::map<std::uint8_t, std::uint16_t>;
  // The last two cases show the difference between a wrong slot and none: slot 4 tags nothing,
  // while leaving the slot out tags the skill and fills no slot.
  const Case cases[] = {
      {"SetPlayerTagSkill 40 0\nset ActorsResult to IsPlayerTagSkill 40 + IsPlayerTagSkill 41", 2,
       [](Game& g) {
         // Skill 41 loses slot 0 but still has slot 2, so both skills are tagged and the sum is 2.
         g.player.tag_slots = {{0, 41}, {2, 41}};
         g.player.tag_skills = {41};
       }},
      {"SetPlayerTagSkill 40 0\nset ActorsResult to IsPlayerTagSkill 40 + IsPlayerTagSkill 41", 1,
       [](Game& g) {
         // Here slot 0 was the one place of skill 41, so its tag goes with it and the sum is 1.
         g.player.tag_slots = {{0, 41}};
         g.player.tag_skills = {41};
       },
       [](Game& g) { EXPECT_EQ(g.player.tag_slots, (Slots{{0, 40}})); }},
      {"SetPlayerTagSkill 40 4\nset ActorsResult to IsPlayerTagSkill 40", 0},
      {"SetPlayerTagSkill 40\nset ActorsResult to IsPlayerTagSkill 40", 1, {},
       [](Game& g) { EXPECT_TRUE(g.player.tag_slots.empty()); }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(PlayerRecordFunctions, CasinosTopicsAndReputation) {
  // With the reputation pair {3, 7}, axis 1 reads the 7 and axis 2 reads 0, but SetReputation on
  // axis 2 is an error.
  const Case cases[] = {
      {"set ActorsResult to GetCasinoWinningStage Casino", 4, [](Game& g) { g.player.casino_levels[CASINO] = 4; }},
      {"set ActorsResult to GetCasinoWinningsLevel Casino", 3, [](Game& g) {
         // The stored level is the same 4 as in the case before; the tweak alone makes it read as
         // 3.
         g.player.casino_levels[CASINO] = 4;
         g.tweaks.bNoCasinoBans = true;
       }},
      {"AddTopic Topic\nAddTopic OtherTopic\nAddTopic Topic\nset ActorsResult to 1", 1, {}, [](Game& g) {
         // The newest topic stands first. Adding the older one again neither moves it to the front
         // nor lists it twice.
         EXPECT_EQ(g.player.topics, (FormList{OTHER_TOPIC, TOPIC}));
         std::size_t added = 0;
         // The cast gives null for events of other kinds, so the sum counts the added topics: two
         // for three calls.
         for (const LoggedEvent& e : g.event_log) added += e.event.as<event::TopicAdded>() != nullptr ? 1 : 0;
         EXPECT_EQ(added, 2u);
       }},
      {"set ActorsResult to GetReputation Town 1", 7, [](Game& g) { g.player.reputation[FAME_OF] = {3, 7}; }},
      {"set ActorsResult to GetReputation Town 2", 0, [](Game& g) { g.player.reputation[FAME_OF] = {3, 7}; }},
      {"SetReputation Town 2 5", 0, {}, {}, "reputation axis 2 is not 0 (infamy) or 1 (fame)"},
  };
  for (const Case& c : cases) run(c);
}

// The saved topics list only grows, and AddTopic walks it: inside a run the
// walk is paid from the run's steps, so a loop of AddTopic ends with its
// budget instead of growing with the square of the list.
TEST_F(PlayerRecordFunctions, AddTopicPaysForWalkingTheTopicsList) {
  testing::DataGame g(parts);
  g.game.config.step_limit = 2000;
  // Marks a run as being under way, so that the walk is charged to its steps.
  g.game.nest_depth = 1;
  // Calling the handler directly keeps a script's own steps out of the count, so run_steps shows
  // the price of the walk alone.
  const auto add = [&](FormId topic) {
    const std::vector<script::CallArg> args{testing::ref_arg(topic)};
    return vanilla_function_by_opcode(0x1058)->handler(g.game, testing::call_on(std::nullopt, 0x1058), args);
  };
  // One step pays for 64 entries: 6400 topics cost the 100 steps expected below.
  for (FormId t = 1; t <= 64 * 100; ++t) g.game.player.topics.push_back(0x100000 + t);
  g.game.run_steps = 0;
  ASSERT_TRUE(add(TOPIC));
  EXPECT_EQ(g.game.player.topics.front(), TOPIC);
  EXPECT_EQ(g.game.run_steps, 100u);
  // A list longer than the run has left is not walked: nothing is added and
  // the run ends at its next step.
  for (FormId t = 1; t <= 64 * 2000; ++t) g.game.player.topics.push_back(0x200000 + t);
  const CallResult refused = add(OTHER_TOPIC);
  // Running out of budget is not an error of the call itself.
  ASSERT_TRUE(refused);
  EXPECT_EQ(std::ranges::count(g.game.player.topics, OTHER_TOPIC), 0);
  // The counter stands exactly at the limit, with the remaining steps used up.
  EXPECT_EQ(g.game.run_steps, 2000u);
  g.game.nest_depth = 0;
}

TEST_F(PlayerRecordFunctions, ModesAndPowerArmour) {
  // Turning hardcore on from the start counts as always hardcore, giving 1 + 1. The last case
  // leaves out the amount, the second parameter, which must be the one named in the error.
  const Case cases[] = {
      {"SetInCharGen 1\nset ActorsResult to GetInCharGen", 1},
      {"set ActorsResult to IsHardcore", 0},
      {"SetHardcore 1\nset ActorsResult to IsHardcore + IsAlwaysHardcore", 2},
      {"set ActorsResult to IsHardcore + IsAlwaysHardcore", 1, [](Game& g) {
         // Hardcore is on now but was off at some time, so IsHardcore adds 1 and IsAlwaysHardcore
         // adds 0.
         g.player.hardcore = true;
         g.player.hardcore_was_off = true;
       }},
      {"SetPCCanUsePowerArmor 0\nset ActorsResult to 1", 1, [](Game& g) { g.tweaks.bPowerArmorNeedsNoTraining = true; },
       [](Game& g) {
         // The training is refused in the record while the tweak still allows the armour in the
         // simulation. The next case has no tweak, so the simulation's flag must fall from true to
         // false.
         EXPECT_FALSE(g.player.power_armor);
         EXPECT_TRUE(g.sim.power_armor_training);
       }},
      {"SetPCCanUsePowerArmor 0\nset ActorsResult to 1", 1, [](Game& g) { g.sim.power_armor_training = true; },
       [](Game& g) { EXPECT_FALSE(g.sim.power_armor_training); }},
      {"ModPCMiscStat 2", 0, {}, {}, "parameter 2 is missing"},
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
