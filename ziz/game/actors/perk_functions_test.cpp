/*
 * Runs the AddPerk, RemovePerk and HasPerk script functions against a small set of sample perks.
 * The simpler rules are written as console scripts in a table of cases. Rules that depend on the
 * calling reference, the unit name or a co-op flag call the handler directly by its opcode. Either
 * way the test then looks into the game state to see whether the player's perks, the teammates'
 * perks or another actor's entry took the change.
 */
#include "ziz/game/actors/perk_functions.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;

constexpr FormId TOUGH = 0x6600;   // three ranks; rank 2 sets stage 10 of the quest
constexpr FormId TRAIT = 0x6601;   // a trait of one rank
constexpr FormId BARE = 0x6602;    // no record
constexpr FormId QUEST = 0x6603;
constexpr std::uint16_t ADD_PERK = 0x1176, REMOVE_PERK = 0x11a8, HAS_PERK = 0x11c1;

class PerkFunctions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  PerkFunctions() {
    parts.add_script_library();
    snap::PerkData tough;
    tough.ranks = 3;
    // This entry belongs to the second rank: adding the perk once leaves the quest untouched,
    // adding it twice sets stage 10.
    tough.entries.push_back(snap::PerkEntry{1, 0, snap::PerkEffectIdByte{QUEST, 10}, 0});
    parts.data.perks.insert_or_assign(TOUGH, tough);
    snap::PerkData trait;
    trait.is_trait = true;
    parts.data.perks.insert_or_assign(TRAIT, trait);
    snap::QuestData q;
    q.form_id = QUEST;
    q.stages[10] = {snap::QuestStageEntry{}};
    parts.data.quests.insert_or_assign(QUEST, q);
    parts.name(TOUGH, "Tough", "PERK");
    parts.name(TRAIT, "Quirk", "PERK");
    parts.name(BARE, "Bare", "PERK");
    // The Integer picks the teammates' perks when it is 1. Scripts that leave it out act on the
    // player.
    for (const char* f : {"AddPerk", "RemovePerk", "HasPerk"}) parts.declare(f, {"form", "Integer"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
  // The call is taken by value, so setting the opcode here does not change the caller's copy. No
  // script is compiled, which lets a test choose the calling reference and the unit name itself.
  static CallResult call(Game& g, std::uint16_t opcode, ScriptCall c, std::vector<script::CallArg> args) {
    c.opcode = opcode;
    return vanilla_function_by_opcode(opcode)->handler(g, c, args);
  }
};

TEST_F(PerkFunctions, ThePlayersPerks) {
  // The number after a script is the value expected in ActorsResult, followed by the preparation
  // of the game and the check afterwards. The sum "HasPerk Tough 1 + 10 * HasPerk Tough" packs two
  // answers into one number: 1 means the teammates alone have the perk, 10 the player alone, 11
  // both.
  const Case cases[] = {
      {"AddPerk Tough\nAddPerk Tough\nset ActorsResult to HasPerk Tough", 1, {}, [](Game& g) {
         EXPECT_EQ(g.player.perks.at(TOUGH), 2);
         // The second add raises the rank and must not list the perk a second time.
         EXPECT_EQ(g.player.perk_order, (FormList{TOUGH}));
         EXPECT_TRUE(g.quests.at(QUEST).stages_done.contains(10));  // rank 2's stage
       }},
      {"AddPerk Tough\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_FALSE(g.quests.contains(QUEST)); }},
      {"AddPerk Bare\nAddPerk Bare\nset ActorsResult to HasPerk Bare", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.perks.at(BARE), 1); }},
      {"AddPerk Tough 1\nset ActorsResult to HasPerk Tough 1 + 10 * HasPerk Tough", 1, {},
       [](Game& g) { EXPECT_TRUE(g.player.perks.empty()); }},
      {"AddPerk Tough\nRemovePerk Tough\nset ActorsResult to HasPerk Tough", 0, {},
       [](Game& g) { EXPECT_TRUE(g.player.perk_order.empty()); }},
      {"RemovePerk Tough 1\nset ActorsResult to HasPerk Tough 1 + 10 * HasPerk Tough", 10,
       [](Game& g) {
         // Both sides start with the perk. Removing it with 1 takes the teammates' perk and leaves
         // the player's, so the sum is 0 + 10 * 1 = 10.
         g.player.perks[TOUGH] = 1;
         g.player.teammate_perks.insert(TOUGH);
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(PerkFunctions, AnotherActorCountsRanksUpToTheLimit) {
  testing::DataGame g(parts);
  ziz::testing::CapturingSink sink;
  // The perk has three ranks, so the fourth call is one too many. It must still succeed as a call.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(call(g.game, ADD_PERK, testing::call_on(SETTLER_REF), {testing::ref_arg(TOUGH)}));
  EXPECT_EQ(actor_entry(g.game, SETTLER_REF)->perks.at(TOUGH), 3);
  // Four calls give three messages: the add beyond the last rank logs nothing.
  EXPECT_EQ(sink.events("ziz_game::functions::player", log::Level::info).size(), 3u);
  EXPECT_TRUE(g.game.player.perks.empty());
  EXPECT_EQ(call(g.game, HAS_PERK, testing::call_on(SETTLER_REF), {testing::ref_arg(TOUGH)}), CallValue::num(1));

  // Taking a perk from an actor without an entry makes none.
  ASSERT_TRUE(call(g.game, REMOVE_PERK, testing::call_on(DOG_REF), {testing::ref_arg(TOUGH)}));
  EXPECT_EQ(actor_entry(g.game, DOG_REF), nullptr);
  ASSERT_TRUE(call(g.game, REMOVE_PERK, testing::call_on(SETTLER_REF), {testing::ref_arg(TOUGH)}));
  // One removal was enough to take away all three ranks; it does not step down from 3 to 2.
  EXPECT_EQ(call(g.game, HAS_PERK, testing::call_on(SETTLER_REF), {testing::ref_arg(TOUGH)}), CallValue::num(0));
}

TEST_F(PerkFunctions, TheRevisionScriptKeepsPerksButNotTraits) {
  testing::DataGame g(parts);
  g.game.player.perks = {{TOUGH, 1}, {TRAIT, 1}};
  ScriptCall revision;
  // The unit name is what marks the call as coming from this script, so it is set by hand and no
  // script needs to run.
  revision.unit_name = std::make_shared<const std::string>("Revision|scpt 0x001164a4");
  ASSERT_TRUE(call(g.game, REMOVE_PERK, revision, {testing::ref_arg(TOUGH)}));
  ASSERT_TRUE(call(g.game, REMOVE_PERK, revision, {testing::ref_arg(TRAIT)}));
  // Both removals reported success, yet the perk keeps its rank and the trait alone is gone.
  EXPECT_EQ(g.game.player.perks, (std::map<FormId, std::uint8_t>{{TOUGH, 1}}));
}

TEST_F(PerkFunctions, TheCoopStoryKeepsTheRankBeforeItsFirstChange) {
  struct Row {
    const char* unit;
    std::uint8_t story_byte;
    bool recorded;
  };
  // With the story byte at 0 a console change is not recorded but a script's is; with the byte at
  // 1 the console's is recorded too.
  for (const Row& c : {Row{"console", 0, false}, Row{"console", 1, true}, Row{"SCPT 0x00001234", 0, true}}) {
    SCOPED_TRACE(c.unit);
    testing::DataGame g(parts);
    g.game.coop_guest = true;
    g.game.coop_story_byte = c.story_byte;
    ScriptCall from;
    from.unit_name = std::make_shared<const std::string>(c.unit);
    ASSERT_TRUE(call(g.game, ADD_PERK, from, {testing::ref_arg(TOUGH)}));
    // Before this second add the rank is 1. If it replaced the record, the map below would hold 1
    // and not 0.
    ASSERT_TRUE(call(g.game, ADD_PERK, from, {testing::ref_arg(TOUGH)}));
    EXPECT_EQ(g.game.player.perks.at(TOUGH), 2);
    // The rank before the story's first change is the one kept.
    using Changes = std::map<FormId, std::uint8_t>;
    EXPECT_EQ(g.game.coop_story_perk_changes, (c.recorded ? Changes{{TOUGH, 0}} : Changes{}));
  }
}

TEST_F(PerkFunctions, ACoopGuestIsRefusedTheHostsCompanionPerks) {
  constexpr FormId SPOTTING = 0x6604;  // a companion's perk by its editor id
  parts.data.perks.insert_or_assign(SPOTTING, snap::PerkData{});
  parts.name(SPOTTING, "Spotting", "PERK");

  testing::DataGame host(parts);  // not a co-op game: the index is never built
  ASSERT_TRUE(call(host.game, ADD_PERK, {}, {testing::ref_arg(SPOTTING)}));
  EXPECT_EQ(host.game.player.perks.at(SPOTTING), 1);
  EXPECT_FALSE(host.game.coop_uniques);

  // A replay must refuse the perk just as a live guest does, so both flags go through the same
  // checks.
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay);
    testing::DataGame g(parts);
    (replay ? g.game.coop_replay : g.game.coop_guest) = true;
    ziz::testing::CapturingSink sink;
    // The refusal is no script error: the call succeeds with 0, and the log tells the reason.
    ASSERT_EQ(call(g.game, ADD_PERK, {}, {testing::ref_arg(SPOTTING)}), CallValue::num(0));
    EXPECT_FALSE(g.game.player.perks.contains(SPOTTING));
    const auto refused = sink.events("ziz_game::functions::player", log::Level::info);
    // This stops the test when nothing was logged, since the next line reads the first element.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].message, "co-op: Spotting is a companion perk, the host's alone: not given to this guest");
    // Another perk is given, and teammates may take the companion's perk.
    ASSERT_TRUE(call(g.game, ADD_PERK, {}, {testing::ref_arg(TOUGH)}));
    ASSERT_TRUE(call(g.game, ADD_PERK, {}, {testing::ref_arg(SPOTTING), testing::num_arg(1)}));
    EXPECT_EQ(g.game.player.perks, (std::map<FormId, std::uint8_t>{{TOUGH, 1}}));
    EXPECT_EQ(g.game.player.teammate_perks, (FormSet{SPOTTING}));
  }

  testing::DataGame g(parts);
  // An argument that is no form does fail the call, unlike the refusal above.
  const CallResult bad = call(g.game, ADD_PERK, {}, {testing::num_arg(0.5)});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "parameter 1 is not a form");
}

}  // namespace
}  // namespace ziz::game
