/*
 * Exercises the faction, enmity and disposition functions in two ways. FactionFunctionsTest calls
 * the handlers bound in the registry directly, so it sees their errors as well as their values,
 * and it inspects the state they leave in the game. FactionScripts runs script text through the
 * console, which adds parsing and the declared parameter types. Both fixtures describe their world
 * in ActorParts first; a game sees only what the parts held when it was built.
 */
#include "ziz/game/functions/faction_functions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/faction_caches.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
using testing::call_on;
using testing::num_arg;
using testing::ref_arg;
using testing::text_arg;
using Args = std::vector<script::CallArg>;

constexpr FormId A = 0x6200;
constexpr FormId B = 0x6201;
constexpr FormId RANKED = 0x6202;  // the settler's record: rank 2

// Runs a function through its registry binding, as the dispatcher finds it.
CallResult call(Game& game, std::uint16_t opcode, std::optional<FormId> receiver, const Args& args = {}) {
  const FunctionImpl* impl = vanilla_function_by_opcode(opcode);
  // An ASSERT macro can't be used in a function that returns a value, so a missing binding is
  // recorded here and the next line leaves with an error before the null pointer is used.
  EXPECT_TRUE(impl != nullptr && impl->handler != nullptr) << opcode_text(opcode);
  if (impl == nullptr || impl->handler == nullptr) return fail("unbound");
  return impl->handler(game, call_on(receiver, opcode), args);
}
double value(Game& game, std::uint16_t opcode, std::optional<FormId> receiver, const Args& args = {}) {
  const CallResult r = call(game, opcode, receiver, args);
  EXPECT_TRUE(r) << opcode_text(opcode) << ": " << (r ? "" : r.error().message);
  // -999 is a result no test here expects, so a call that failed also fails the comparison made
  // with its value.
  return r ? r->number : -999;
}

// These repeat the opcodes of the binding table, so a change there has to be made here too. The
// enum is unscoped so that its names convert to the opcode parameter by themselves.
enum : std::uint16_t {
  GET_IN_FACTION = 0x1047, ADD_TO_FACTION = 0x117f, SET_FACTION_RANK = 0x1089, REMOVE_FROM_FACTION = 0x1180,
  GET_FACTION_RANK = 0x1049, REMOVE_FROM_ALL = 0x1214, SAME_FACTION = 0x102a, GET_FACTION_RELATION = 0x11c2,
  GET_RANK_DIFFERENCE = 0x103c, GET_COMBAT_REACTION = 0x119b, SET_ALLY = 0x1079, SET_ENEMY = 0x1078,
  GET_PC_ENEMY = 0x10c5, SET_PC_ENEMY = 0x10c6, CLEAR_PC_ENEMY = 0x11c9, GET_ACTOR_PC_ENEMY = 0x11cc,
  GET_PC_EXPELLED = 0x10c1, GET_DISPOSITION = 0x104c, SET_DISPOSITION = 0x1184, HAS_FRIEND_DISPOSITION = 0x1193,
};

// To change the data, a test edits `parts` and calls build() again; edits alone don't reach a game
// that is already built.
struct FactionFunctionsTest : ::testing::Test {
  testing::ActorParts parts;
  std::optional<testing::DataGame> g;
  FactionFunctionsTest() {
    for (FormId f : {A, B, RANKED}) parts.set_type(f, "FACT");
    // The rank comes from the base record, not from a script, so the tests can check that stored
    // ranks override it.
    parts.data.actor_bases.at(SETTLER).factions = {{RANKED, 2}};
    parts.data.editor_ids.insert_or_assign(A, "TheKings");
    // The lookup key is the lower-case form of the name, while the entry above keeps its spelling.
    parts.data.forms_by_editor_id.insert_or_assign("thekings", A);
    build();
  }
  // Replaces the game, so ranks, reactions and dispositions set before are gone and references to
  // the old game are no longer valid.
  void build() { g.emplace(parts); }
  Game& game() { return g->game; }
};

TEST_F(FactionFunctionsTest, ErrorsOfTheArguments) {
  struct Case {
    std::uint16_t opcode;
    std::optional<FormId> receiver;
    Args args;
    std::string error;
  };
  // SET_ALLY and GET_PC_EXPELLED are called without a receiver and still get as far as their
  // arguments, because they need none. The numbers 0 and 1.5 are refused as forms.
  const Case cases[] = {
      {GET_IN_FACTION, std::nullopt, {ref_arg(A)}, "no calling reference"},
      {HAS_FRIEND_DISPOSITION, std::nullopt, {}, "no calling reference"},
      {GET_IN_FACTION, SETTLER_REF, {}, "parameter 1 is not a form"},
      {ADD_TO_FACTION, SETTLER_REF, {num_arg(0)}, "parameter 1 is not a form"},
      {GET_RANK_DIFFERENCE, SETTLER_REF, {ref_arg(A), num_arg(1.5)}, "parameter 2 is not a form"},
      {SET_ALLY, std::nullopt, {ref_arg(A), text_arg("B")}, "parameter 2 is not a form"},
      {SET_DISPOSITION, SETTLER_REF, {ref_arg(PLAYER_REF)}, "parameter 2 is missing"},
      {GET_PC_EXPELLED, std::nullopt, {text_arg("Nobody")}, "unknown faction Nobody"},
      {GET_PC_EXPELLED, std::nullopt, {ref_arg(SETTLER_REF)}, "parameter 1 (0x00006100) is not a faction"},
  };
  for (const Case& c : cases) {
    const CallResult r = call(game(), c.opcode, c.receiver, c.args);
    // Stops the test here, since a result that succeeded has no error to read on the next line.
    ASSERT_FALSE(r) << opcode_text(c.opcode);
    EXPECT_EQ(r.error().message, c.error) << opcode_text(c.opcode);
  }
  // SetAlly with a bad second faction changed nothing.
  EXPECT_TRUE(game().forms.faction_reactions.empty());
  // Lenient: SameFaction answers 0 without an error.
  EXPECT_EQ(value(game(), SAME_FACTION, SETTLER_REF, {text_arg("x")}), 0);
}

TEST_F(FactionFunctionsTest, RanksAreStoredAsSaturatedBytes) {
  struct Case {
    Args args;
    double rank;
  };
  const Case cases[] = {{{ref_arg(A), num_arg(300)}, 127},
                        {{ref_arg(A), num_arg(-300)}, -128},
                        {{ref_arg(A), num_arg(3.9)}, 3},
                        {{ref_arg(A)}, 0},
                        {{ref_arg(A), num_arg(std::nan(""))}, 0}};
  // Every case writes the same actor and faction, so each must fully replace the rank before it: 3
  // is read right after -128 was stored.
  for (const Case& c : cases) {
    value(game(), SET_FACTION_RANK, DOG_REF, c.args);
    EXPECT_EQ(value(game(), GET_FACTION_RANK, DOG_REF, {ref_arg(A)}), c.rank);
    // Rank 0 is still membership; -128 is the one case here that counts as outside.
    EXPECT_EQ(value(game(), GET_IN_FACTION, DOG_REF, {ref_arg(A)}), c.rank >= 0 ? 1 : 0);
  }
}

TEST_F(FactionFunctionsTest, LeavingAndJoiningOverTheBaseRecord) {
  // With caches in place the reads below can leave lists behind, and a handler that failed to drop
  // them would show up as a stale answer.
  game().faction_caches = std::make_unique<FactionCaches>();
  EXPECT_EQ(value(game(), GET_IN_FACTION, SETTLER_REF, {ref_arg(RANKED)}), 1);
  EXPECT_EQ(value(game(), SAME_FACTION, SETTLER_REF, {ref_arg(DOG_REF)}), 0);
  // No rank is given, so the dog joins at 0 and the settler's 2 from the base record leads it by
  // 2.
  value(game(), ADD_TO_FACTION, DOG_REF, {ref_arg(RANKED)});
  EXPECT_EQ(value(game(), SAME_FACTION, SETTLER_REF, {ref_arg(DOG_REF)}), 1);  // the cached list was forgotten
  EXPECT_EQ(value(game(), GET_RANK_DIFFERENCE, SETTLER_REF, {ref_arg(RANKED), ref_arg(DOG_REF)}), 2);

  // The base record still says rank 2, so leaving works only because the stored -1 overrides it.
  value(game(), REMOVE_FROM_FACTION, SETTLER_REF, {ref_arg(RANKED)});
  EXPECT_EQ(value(game(), GET_IN_FACTION, SETTLER_REF, {ref_arg(RANKED)}), 0);
  // The dog's 0 less the settler's stored -1 gives 1.
  EXPECT_EQ(value(game(), GET_RANK_DIFFERENCE, DOG_REF, {ref_arg(RANKED), ref_arg(SETTLER_REF)}), 1);
  // Joining again replaces the -1, and the new rank 1 wins over the record's 2.
  value(game(), ADD_TO_FACTION, SETTLER_REF, {ref_arg(RANKED), num_arg(1)});
  EXPECT_EQ(value(game(), GET_FACTION_RANK, SETTLER_REF, {ref_arg(RANKED)}), 1);

  value(game(), ADD_TO_FACTION, SETTLER_REF, {ref_arg(A), num_arg(3)});
  value(game(), REMOVE_FROM_ALL, SETTLER_REF);
  // Both factions stay in the entry with -1 instead of being removed, and the list read next
  // leaves out ranks below 0.
  EXPECT_EQ(actor_entry(game(), SETTLER_REF)->factions, (std::map<FormId, std::int8_t>{{A, -1}, {RANKED, -1}}));
  EXPECT_TRUE(actor_factions(game(), SETTLER_REF).empty());

  // A bad argument still leaves the entry RemoveFromFaction makes first.
  ASSERT_FALSE(call(game(), REMOVE_FROM_FACTION, 0x6150, {}));
  EXPECT_NE(actor_entry(game(), 0x6150), nullptr);
}

TEST_F(FactionFunctionsTest, AlliesAndEnemiesBetweenFactions) {
  game().faction_caches = std::make_unique<FactionCaches>();
  value(game(), ADD_TO_FACTION, SETTLER_REF, {ref_arg(A)});
  value(game(), ADD_TO_FACTION, DOG_REF, {ref_arg(B)});
  // Read before any reaction is stored, so a relation kept in the cache here would have to be
  // dropped by SetAlly for the later FRIEND to appear.
  EXPECT_EQ(value(game(), GET_FACTION_RELATION, SETTLER_REF, {ref_arg(DOG_REF)}), reaction::NEUTRAL);

  // The first faction is in the key's upper 32 bits, so this is B toward A. SetAlly is called with
  // A first and must remove the reverse direction too.
  game().temp_faction_reactions.insert_or_assign((std::uint64_t{B} << 32) | A, reaction::ENEMY);
  // One flag is given: A toward B is set and becomes FRIEND, while B toward A has no flag and
  // becomes ALLY.
  value(game(), SET_ALLY, std::nullopt, {ref_arg(A), ref_arg(B), num_arg(1)});
  EXPECT_EQ(value(game(), GET_COMBAT_REACTION, std::nullopt, {ref_arg(A), ref_arg(B)}), reaction::FRIEND);
  EXPECT_EQ(value(game(), GET_COMBAT_REACTION, std::nullopt, {ref_arg(B), ref_arg(A)}), reaction::ALLY);
  EXPECT_TRUE(game().temp_faction_reactions.empty());
  EXPECT_EQ(value(game(), GET_FACTION_RELATION, SETTLER_REF, {ref_arg(DOG_REF)}), reaction::FRIEND);

  // The flags are swapped against the call above: 0 makes A toward B ENEMY, and 1 makes B toward A
  // NEUTRAL.
  value(game(), SET_ENEMY, std::nullopt, {ref_arg(A), ref_arg(B), num_arg(0), num_arg(1)});
  EXPECT_EQ(game().forms.faction_reactions[A][B], reaction::ENEMY);
  EXPECT_EQ(game().forms.faction_reactions[B][A], reaction::NEUTRAL);
  EXPECT_EQ(value(game(), GET_FACTION_RELATION, SETTLER_REF, {ref_arg(DOG_REF)}), reaction::ENEMY);
  value(game(), SET_ENEMY, std::nullopt, {ref_arg(A), ref_arg(B), num_arg(std::nan(""))});
  EXPECT_EQ(game().forms.faction_reactions[A][B], reaction::NEUTRAL);  // NaN counts as set
}

TEST_F(FactionFunctionsTest, ThePlayersEnmity) {
  value(game(), ADD_TO_FACTION, SETTLER_REF, {ref_arg(A)});
  // The flag is left out, which makes the player an enemy just as a non-zero flag would.
  value(game(), SET_PC_ENEMY, std::nullopt, {ref_arg(A)});
  EXPECT_EQ(value(game(), GET_PC_ENEMY, std::nullopt, {ref_arg(A)}), 1);
  EXPECT_EQ(value(game(), GET_ACTOR_PC_ENEMY, SETTLER_REF), 1);
  EXPECT_EQ(value(game(), GET_ACTOR_PC_ENEMY, DOG_REF), 0);
  EXPECT_TRUE(game().player.enemy_of_script.contains(A));

  // A flag of 0 and the clearing function must have the same effect, so both go through the same
  // checks.
  for (std::uint16_t clearing : {SET_PC_ENEMY, CLEAR_PC_ENEMY}) {
    // The crime entry and the enmity are put back in each pass, because the pass before cleared
    // them.
    game().player.enemy_of_crimes[A] = 3;
    game().player.enemy_of.insert(A);
    const Args args = clearing == SET_PC_ENEMY ? Args{ref_arg(A), num_arg(0)} : Args{ref_arg(A)};
    value(game(), clearing, std::nullopt, args);
    EXPECT_FALSE(game().player.enemy_of.contains(A));
    EXPECT_FALSE(game().player.enemy_of_crimes.contains(A));
    EXPECT_FALSE(game().player.enemy_of_script.contains(A));
  }

  game().player.expelled_from.insert(A);
  // The name is given in lower case although the faction is spelled TheKings, so the lookup must
  // go by the lower-case key.
  EXPECT_EQ(value(game(), GET_PC_EXPELLED, std::nullopt, {text_arg("thekings")}), 1);
  // A plain number that is a faction's id is accepted as that faction, so this is a real answer of
  // 0 and not an error.
  EXPECT_EQ(value(game(), GET_PC_EXPELLED, std::nullopt, {num_arg(B)}), 0);
}

TEST_F(FactionFunctionsTest, DispositionsTowardThePlayer) {
  struct Case {
    double stored;
    double friendly;
  };
  // 50 sits on the friendly limit and 49.9 just under it. 250 shows that a stored disposition is
  // given back without being limited to 100.
  for (const Case c : {Case{50, 1}, Case{49.9, 0}, Case{250, 1}}) {
    value(game(), SET_DISPOSITION, SETTLER_REF, {ref_arg(PLAYER_REF), num_arg(c.stored)});
    EXPECT_EQ(value(game(), GET_DISPOSITION, SETTLER_REF, {ref_arg(PLAYER_REF)}), c.stored);
    EXPECT_EQ(value(game(), HAS_FRIEND_DISPOSITION, SETTLER_REF), c.friendly);
  }
}

// An integer multiplier is read as the 32-bit float the game keeps it as:
// 16777217 multiplies as 16777216.
TEST_F(FactionFunctionsTest, AnIntegerCharismaMultiplierReadsAsA32BitFloat) {
  parts.data.actor_bases.at(SETTLER).disposition_base = 50;
  // Index 1 selects the integer alternative of the setting. The settings are keyed in lower case,
  // and the next line supplies the spelled name.
  parts.sim.settings.insert_or_assign("fdisptargetcharmult", snap::Setting(std::in_place_index<1>, 16777217));
  parts.sim.setting_names.insert_or_assign("fdisptargetcharmult", "fDispTargetCharMult");
  build();
  // The dog's Charisma of 4 lifted just past 5: 16777216 times the lead is
  // just under one half (rounds down), 16777217 times it just over.
  const double lead = std::ldexp(1.0, -25) - std::ldexp(1.0, -50);
  // The modifier comes on top of the dog's 4, which gives 5 + lead; the handler then takes off 5
  // and is left with exactly the lead.
  actor_entry_mut(game(), DOG_REF).av_temporary.insert_or_assign(8, 1 + lead);
  // 2^24 times the lead is 0.5 - 2^-26, so 50 plus that rounds to 50. With 16777217 the product
  // would be just above 0.5 and the result 51.
  EXPECT_EQ(value(game(), GET_DISPOSITION, SETTLER_REF, {ref_arg(DOG_REF)}), 50);
}

// A multiplier that is no number or is infinite still gives a disposition
// in 0..100: an average Charisma (the settler's 5) shifts nothing, a NaN
// setting multiplies as the missing one, and the dog's Charisma of 4 under
// an infinite one pulls the disposition to 0.
TEST_F(FactionFunctionsTest, ACharismaMultiplierThatIsNoNumberKeepsTheDispositionInRange) {
  struct Case {
    float mult;
    FormId target;
    double want;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The dog is the one whose disposition is asked, even toward itself. With its lead of -1, a NaN
  // setting falls back to 10 and gives 50 - 10 = 40, while minus infinity turns into a positive
  // shift that is clamped to 100.
  const Case cases[] = {
      {inf, SETTLER_REF, 50}, {std::nanf(""), SETTLER_REF, 50}, {std::nanf(""), DOG_REF, 40},
      {inf, DOG_REF, 0},      {-inf, DOG_REF, 100},
  };
  // The multiplier is part of the game's data, so each case sets it in the parts and builds a new
  // game.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.mult) + " toward " + std::to_string(c.target));
    parts.data.actor_bases.at(DOG).disposition_base = 50;
    parts.set_setting("fDispTargetCharMult", c.mult);
    build();
    EXPECT_EQ(value(game(), GET_DISPOSITION, DOG_REF, {ref_arg(c.target)}), c.want);
  }
}

// The same functions as script text reaches them, one fresh game per case.
// Apart from the result global's id, which the direct calls' factions share.
constexpr FormId KINGS = 0x6330;
constexpr FormId KHANS = 0x6331;

// Holds only the parts and no game; each console case gets these parts and starts from them. The
// declarations give the parameter types with which the script text is read.
class FactionScripts : public ::testing::Test {
 protected:
  testing::ActorParts parts;
  FactionScripts() {
    parts.add_script_library();
    parts.name(KINGS, "TheKings", "FACT");
    parts.name(KHANS, "Khans", "FACT");
    parts.name(RANKED, "Ranked", "FACT");
    parts.data.actor_bases.at(SETTLER).factions = {{RANKED, 2}};
    for (const char* f : {"GetInFaction", "SameFaction", "GetFactionRelation", "GetPCEnemyOfFaction",
                          "ClearFactionPlayerEnemyFlag", "GetPCExpelled", "GetDisposition"})
      parts.declare(f, {"form"});
    // The second parameter may be left out in a script: SetPCEnemyOfFaction is called below with
    // the faction alone.
    for (const char* f : {"AddToFaction", "SetPCEnemyOfFaction", "SetDisposition"}) parts.declare(f, {"form", "Float"});
    for (const char* f : {"GetFactionRankDifference", "GetFactionCombatReaction"}) parts.declare(f, {"form", "form"});
    for (const char* f : {"SetAlly", "SetEnemy"}) parts.declare(f, {"form", "form", "Integer", "Integer"});
  }
};

TEST_F(FactionScripts, MembershipsReactionsEnmityAndDisposition) {
  // The scripts below have no call that expels the player, so this state is put into the game
  // before the script runs.
  const auto expelled = [](Game& g) { g.player.expelled_from.insert(KINGS); };
  // Each case is the script, the expected ActorsResult, an optional preparation and an optional
  // check of the game afterwards. Scripts that test two functions at once scale one result: 1060
  // is a disposition of 60 plus 1000 times a friendly answer of 1, and 11 means that both enmity
  // queries answered 1. A wrong part therefore shows in its own digits.
  const testing::ConsoleCase cases[] = {
      {"SettlerRef.AddToFaction TheKings 3\nSettlerRef.RemoveFromAllFactions\n"
       "set ActorsResult to SettlerRef.GetInFaction TheKings + SettlerRef.GetInFaction Ranked",
       0, {}, [](Game& g) { EXPECT_TRUE(actor_factions(g, SETTLER_REF).empty()); }},
      {"set ActorsResult to SettlerRef.SameFaction DogRef", 0},
      {"DogRef.AddToFaction Ranked 0\nset ActorsResult to SettlerRef.SameFaction DogRef", 1},
      {"DogRef.AddToFaction Ranked 0\nset ActorsResult to SettlerRef.GetFactionRankDifference Ranked DogRef", 2},
      {"SettlerRef.AddToFaction TheKings 0\nDogRef.AddToFaction Khans 0\nSetAlly TheKings Khans 1\n"
       "set ActorsResult to SettlerRef.GetFactionRelation DogRef + 10 * DogRef.GetFactionRelation SettlerRef",
       reaction::FRIEND + 10 * reaction::ALLY},
      {"SetEnemy TheKings Khans 0 1\n"
       "set ActorsResult to GetFactionCombatReaction TheKings Khans + 10 * GetFactionCombatReaction Khans TheKings",
       reaction::ENEMY + 10 * reaction::NEUTRAL},
      {"SettlerRef.AddToFaction TheKings 0\nSetPCEnemyOfFaction TheKings\n"
       "set ActorsResult to GetPCEnemyOfFaction TheKings + 10 * SettlerRef.GetActorFactionPlayerEnemy",
       11},
      {"SetPCEnemyOfFaction TheKings 1\nSetPCEnemyOfFaction TheKings 0\nset ActorsResult to GetPCEnemyOfFaction TheKings",
       0},
      {"SetPCEnemyOfFaction TheKings 1\nClearFactionPlayerEnemyFlag TheKings\n"
       "set ActorsResult to GetPCEnemyOfFaction TheKings",
       0, {}, [](Game& g) { EXPECT_TRUE(g.player.enemy_of_script.empty()); }},
      {"set ActorsResult to GetPCExpelled TheKings + 10 * GetPCExpelled Khans", 1, expelled},
      {"SettlerRef.SetDisposition player 60\n"
       "set ActorsResult to SettlerRef.GetDisposition player + 1000 * SettlerRef.HasFriendDisposition",
       1060},
      {"SettlerRef.SetDisposition player 40\nset ActorsResult to SettlerRef.HasFriendDisposition", 0},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
  // A reference that exists but is not a faction must come back as the handler's own message, the
  // same text the direct call gives.
  testing::run_console_error(parts, "set ActorsResult to GetPCExpelled SettlerRef",
                             "parameter 1 (0x00006100) is not a faction");
  // Without a reference before the dot the script has no receiver, so the handler's first step
  // fails.
  testing::run_console_error(parts, "set ActorsResult to HasFriendDisposition", "no calling reference");
}

}  // namespace
}  // namespace ziz::game
