/*
 * Runs console scripts and direct calls against a small made-up world and checks how the player's
 * infamy and fame respond. The fixture fills a set of parts with two reputations, three factions
 * and one actor's memberships, and the game is built from them on first use. That one game then
 * serves the rest of the test, so scores carry over from one script or call to the next. Results
 * are read back from the player's reputation map, the event log or the script's own result. The
 * last test needs no game and checks command names alone.
 */
#include "ziz/game/actors/reputation.hpp"

#include <array>
#include <cmath>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;

constexpr FormId REP_A = 0x6300;  // maximum 100
constexpr FormId REP_B = 0x6301;  // a REPU record without a maximum
constexpr FormId FACTION_A = 0x6310, FACTION_B = 0x6311, FACTION_C = 0x6312;  // A and B stand for REP_A, C for REP_B

struct ReputationTest : ::testing::Test {
  testing::ActorParts parts;
  // Empty until game() is first called, so a test can still add records to the parts before the
  // world exists.
  std::optional<testing::DataGame> g;

  ReputationTest() {
    parts.add_script_library();
    parts.name(REP_A, "RepA", "REPU");
    parts.name(REP_B, "RepB", "REPU");
    // REP_B gets no maximum on purpose: the uncapped score and the zero percentage further down
    // depend on its absence.
    parts.data.reputation_max.insert_or_assign(REP_A, 100.0f);
    for (auto [faction, name, rep] : {std::tuple{FACTION_A, "FactionA", REP_A}, std::tuple{FACTION_B, "FactionB", REP_A},
                                      std::tuple{FACTION_C, "FactionC", REP_B}}) {
      parts.name(faction, name, "FACT");
      parts.data.faction_reputations.insert_or_assign(faction, rep);
    }
    // The settler is in A and B, and was in C (rank -1).
    parts.data.actor_bases.at(SETTLER).factions = {{FACTION_A, 0}, {FACTION_B, 1}, {FACTION_C, 0xFF}};
    for (const char* f : {"AddReputation", "RemoveReputation", "AddReputationExact"})
      parts.declare(f, {"form", "Integer", "Integer"});
    for (const char* f : {"GetReputationPct", "GetReputationThreshold"}) parts.declare(f, {"form", "Integer"});
    parts.data.script_library.named_signatures.insert_or_assign(
        "removereputationexact",
        script::NamedSignature{"RemoveReputationExact", "", {script::ParamSpec{"...", std::nullopt, "Variables", false}},
                               true, false});
  }
  // Builds the game once and returns the same one afterwards. Parts changed after the first call
  // do not cause a rebuild, so a test has to finish its setup before calling this.
  Game& game() {
    if (!g) g.emplace(parts);
    return g->game;
  }
  // Looks up without inserting, so reading a score never creates an entry. A missing entry and a
  // stored pair of zeros look alike here; a test that cares about the difference has to look at
  // the map itself.
  FloatPair scores(FormId rep) {
    auto it = game().player.reputation.find(rep);
    return it == game().player.reputation.end() ? FloatPair{0, 0} : it->second;
  }
  // Collects from the whole log without clearing it, so the result holds each reputation change
  // since the game was built, in logged order.
  std::vector<event::ReputationChanged> changes() {
    std::vector<event::ReputationChanged> out;
    for (const LoggedEvent& e : game().event_log)
      if (const auto* c = e.event.as<event::ReputationChanged>()) out.push_back(*c);
    return out;
  }
};

TEST_F(ReputationTest, ScriptsChangeScoresWithCapsAndFloors) {
  struct Case {
    const char* source;
    FloatPair rep_a;  // [infamy, fame] after
    std::optional<std::string> error;
  };
  // The rows are steps of one sequence, not separate cases: each starts from the scores the row
  // before left. Fame goes 0, 4, then 204 capped to 100, then 100 - 12 = 88. Reordering or
  // removing a row changes the expected values after it.
  const Case cases[] = {
      {"AddReputation RepA 1 3", {0, 4}, {}},  // fReputationBumpAverage's default
      {"AddReputation RepA 1 0", {0, 4}, {}},  // sizes outside 1..5 do nothing
      {"AddReputation RepA 1 6", {0, 4}, {}},
      {"AddReputationExact RepA 1 200", {0, 100}, {}},  // stops at the maximum
      {"RemoveReputation RepA 1 5", {0, 88}, {}},
      {"AddReputationExact RepA 0 2", {2, 88}, {}},
      {"AddReputationExact RepA 0 -5", {-3, 88}, {}},  // no floor on the exact decrease
      {"RemoveReputation RepA 0 1", {0, 88}, {}},       // the floor
      {"RemoveReputationExact RepA 1 -50", {0, 100}, {}},  // a negative removal raises, capped
      {"RemoveReputationExact RepA 1 30", {0, 70}, {}},
      {"AddReputation RepA 2 3", {0, 70}, "reputation axis 2 is not 0 (infamy) or 1 (fame)"},
      {"AddReputation Settler 1 3", {0, 70}, "Settler is not a reputation"},
      {"AddReputation 0 1 3", {0, 70}, "parameter 1 is not a form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const testing::ScriptOutcome out = testing::run_console(game(), c.source);
    // This command is checked apart from the others, only for raising no script error. For the
    // rest, a refused argument shows up in function_errors while the script's own error stays
    // empty.
    if (std::string(c.source).starts_with("RemoveReputationExact")) {
      EXPECT_FALSE(out.error) << *out.error;
    } else {
      ASSERT_FALSE(out.error) << *out.error;
      EXPECT_EQ(out.function_errors, c.error ? std::vector{*c.error} : std::vector<std::string>{});
    }
    EXPECT_EQ(scores(REP_A), c.rep_a);
  }
  // A reputation without a maximum has no cap.
  testing::run_console(game(), "AddReputationExact RepB 1 1000\nAddReputation RepB 1 5");
  // 1000 from the exact call plus 12 for size 5, the same step that took REP_A from 100 to 88.
  EXPECT_EQ(scores(REP_B), (FloatPair{0, 1012}));
}

TEST_F(ReputationTest, RemoveReputationExactFailsOnABadAxis) {
  const testing::ScriptOutcome out = testing::run_console(game(), "RemoveReputationExact RepA 3 1");
  // The message may arrive as the script's error or as its first warning, so both are joined and
  // searched together.
  const std::string said = out.error.value_or("") + (out.warnings.empty() ? "" : out.warnings.front());
  EXPECT_NE(said.find("reputation axis 3 is not 0 (infamy) or 1 (fame)"), std::string::npos) << said;
  // The refused axis must not leave even a zero entry behind, which scores() could not show.
  EXPECT_TRUE(game().player.reputation.empty());
}

TEST_F(ReputationTest, ABadAxisStopsTheScriptAndABadPercentAxisDoesNot) {
  // The result stays 0 because the script stops before its second line can set 5.
  EXPECT_EQ(testing::run_console(game(), "AddReputation RepA 2 3\nset ActorsResult to 5").result, 0);
  // The bad axis yields 0 and the script goes on, so the next line makes it 0 + 5 = 5.
  EXPECT_EQ(testing::run_console(game(), "set ActorsResult to GetReputationPct RepA 2\nset ActorsResult to ActorsResult + 5")
                .result,
            5);
  // A fractional axis is truncated.
  testing::run_console(game(), "AddReputationExact RepA 1.7 40");
  // 40 of a maximum of 100 comes back as the fraction 0.4, not as 40.
  EXPECT_EQ(testing::run_console(game(), "set ActorsResult to GetReputationPct RepA 1").result, 0.4f);
  EXPECT_EQ(testing::run_console(game(), "set ActorsResult to GetReputationPct RepB 1").result, 0);  // no maximum
}

TEST_F(ReputationTest, ThresholdsByFameAndInfamyLevel) {
  struct Case {
    double infamy, fame;
    std::array<float, 3> columns;
  };
  const Case cases[] = {
      {0, 0, {1, 1, 1}},
      {0, 50, {0, 5, 0}},
      {0, 15, {0, 4, 0}},  // exactly 15 % reaches level 1
      {14.9, 0, {1, 1, 1}},
      {60, 100, {0, 2, 0}},
      {100, 100, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.infamy << " " << c.fame);
    // Writes the pair straight into the map, infamy first, so no earlier score, cap or event plays
    // a part in the row.
    game().player.reputation[REP_A] = {c.infamy, c.fame};
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(testing::run_console(game(), fmt::format("set ActorsResult to GetReputationThreshold RepA {}", column))
                    .result,
                c.columns[static_cast<std::size_t>(column)]);
    // Columns run from 0 to 2; one past the end gives 0 rather than an error.
    EXPECT_EQ(testing::run_console(game(), "set ActorsResult to GetReputationThreshold RepA 3").result, 0);
  }
}

TEST_F(ReputationTest, EveryStoredScoreIsOneEvent) {
  // Setting the same value twice logs two events, so an event means a store, not a difference. The
  // NaN change is stored and logged as 0.
  set_reputation(game(), REP_A, FAME, 10);
  set_reputation(game(), REP_A, FAME, 10);
  change_reputation(game(), REP_A, INFAMY, std::nan(""));
  EXPECT_EQ(changes(), (std::vector{event::ReputationChanged{FAME, 10, REP_A}, event::ReputationChanged{FAME, 10, REP_A},
                                    event::ReputationChanged{INFAMY, 0, REP_A}}));
}

TEST_F(ReputationTest, ReputationsOfSubjects) {
  // A template chain of NPC bases 0x6400.. each using the next one's factions.
  auto chain = [this](FormId first, int length) {
    for (int i = 0; i < length; ++i) {
      snap::ActorBaseData& b = parts.add_actor_base(first + i, "NPC_", std::nullopt);
      // Only the first base is in FACTION_C, so the answer tells which base was used: REP_B means
      // the base's own factions, REP_A those reached through the templates.
      b.factions = {{i == 0 ? FACTION_C : FACTION_A, 0}};
      if (i + 1 < length) {
        b.template_id = first + i + 1;
        b.template_factions = true;
      }
    }
  };
  chain(0x6400, 16);  // 15 hops: the last base's factions
  chain(0x6500, 17);  // a 16th hop: the base's own factions
  for (FormId loop : {0x6600u, 0x6601u}) {
    snap::ActorBaseData& b = parts.add_actor_base(loop, "NPC_", std::nullopt);
    b.factions = {{loop == 0x6600 ? FACTION_C : FACTION_A, 0}};
    // Flipping the lowest bit makes 0x6600 and 0x6601 each other's template, a chain without an
    // end. The lookup has to give up and fall back to the base's own factions.
    b.template_id = loop ^ 1;
    b.template_factions = true;
  }
  struct Case {
    FormId subject;
    std::vector<FormId> reputations;
  };
  const Case cases[] = {
      {FACTION_B, {REP_A}},    // a faction stands for its own
      {SETTLER, {REP_A}},      // two factions of one reputation, the lapsed one left out
      {SETTLER_REF, {REP_A}},  // a reference by its factions
      {0x6400, {REP_A}},
      {0x6500, {REP_B}},
      {0x6600, {REP_B}},
      {DOG_REF, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(reputations_of(game(), c.subject), c.reputations) << std::hex << c.subject;
}

TEST_F(ReputationTest, WitnessedCrimesRaiseInfamy) {
  // The settler belongs to two factions of REP_A, yet infamy rises by 30 once, not twice. The
  // expected change lists the score before, the reputation and the score after; the next call
  // starts from this 30 and ends at 32.
  EXPECT_EQ(crime_reputation_change(game(), 4, SETTLER_REF, true), (std::vector{InfamyChange{0, REP_A, 30}}));
  EXPECT_EQ(crime_reputation_change(game(), 0, SETTLER_REF, true), (std::vector{InfamyChange{30, REP_A, 32}}));
  EXPECT_TRUE(crime_reputation_change(game(), 4, SETTLER_REF, false).empty());
  EXPECT_TRUE(crime_reputation_change(game(), 1, SETTLER_REF, true).empty());  // pickpocketing
  EXPECT_EQ(scores(REP_A), (FloatPair{32, 0}));
}

TEST_F(ReputationTest, EquipBlocksLeaveHiddenChanges) {
  // A copy, not a reference: the change below must not alter the scores it is compared with.
  const auto before = game().player.reputation;
  change_reputation(game(), REP_A, FAME, 4);
  note_hidden_reputation_change(game(), before);
  // The hidden amount is before minus after, 0 - 4 = -4 on fame.
  EXPECT_EQ(game().player.reputation_hidden, (std::map<FormId, FloatPair>{{REP_A, {0, -4}}}));
  // The unequip block takes it back: nothing hidden is left.
  const auto equipped = game().player.reputation;
  change_reputation(game(), REP_A, FAME, -4);
  // Amounts add up across calls: -4 from the first and +4 from this one cancel, and an entry that
  // reaches zero is dropped from the map.
  note_hidden_reputation_change(game(), equipped);
  EXPECT_TRUE(game().player.reputation_hidden.empty());
}

TEST(ReputationCommands, ReferencelessCommands) {
  // Names match whatever their case, but only as a whole: RemoveReputation below is refused
  // although a listed command begins with it.
  for (const char* yes : {"KillAllActors", "killall", "REMOVEREPUTATIONEXACT", "ModPCAttribute"}) EXPECT_TRUE(is_referenceless_command(yes)) << yes;
  for (const char* no : {"RemoveReputation", "AddReputation", ""}) EXPECT_FALSE(is_referenceless_command(no)) << no;
}

}  // namespace
}  // namespace ziz::game
