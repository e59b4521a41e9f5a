/*
 * Checks the actor query functions at two levels. The first fixture calls them by name from C++ on
 * a game built from cooked sample data, and sets up races, factions, worn items and dispositions
 * by writing straight into the game state. The second runs them from script text through console
 * cases, each with its own setup step, expected result and, where needed, expected error. Faction
 * lists are remembered once read, so a test that edits memberships has to drop the remembered list
 * before it asks again.
 */
#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;
namespace gs = ziz::testing::game_sample;

// Bare ids with no records behind them; the tests that use them only compare ids for equality.
constexpr FormId HUMAN = 0x6100, GHOUL = 0x6101, SOLDIER = 0x6200;

// Gives each test a fresh game and the raider as the usual calling actor.
class ActorQueries : public ::testing::Test {
 protected:
  // Must stay declared before game: members are initialised in declaration order, and game is made
  // from the cooked data. It is also destroyed after game.
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
  const FormId raider = sample::RAIDER_REF;

  // For calls that should succeed. An unexpected error is reported with the function's name, but
  // the test goes on with the outcome's value. Tests that expect an error use call_function
  // directly.
  double number(std::string_view name, std::vector<CallArg> args = {}, std::optional<FormId> receiver = {}) {
    CallOutcome out = call_function(game, name, std::move(args), receiver);
    EXPECT_EQ(out.error, std::nullopt) << name;
    return out.value.as_number();
  }
  // Sets or overwrites the rank, then drops the remembered faction list. Without the second step a
  // later query could still answer from the list as it was before.
  void join(FormId actor, FormId faction, std::int32_t rank) {
    actor_entry_mut(game, actor).factions[faction] = rank;
    forget_actor_factions(game, actor);
  }
};

TEST_F(ActorQueries, RacesAndClassesAreEqualOnlyWhenKnown) {
  // Neither race is known: not the same race.
    EXPECT_EQ(number("SameRaceAsPC", {}, raider), 0);
  // With both races known but different, the answer is still 0; only line-for-line equal ids give
  // 1, as the raider's later change to HUMAN shows.
  game.player.race = HUMAN;
  actor_entry_mut(game, raider).race = GHOUL;
  EXPECT_EQ(number("SameRaceAsPC", {}, raider), 0);
  EXPECT_EQ(number("GetPCIsRace", {ref_arg(HUMAN)}), 1);
  EXPECT_EQ(number("GetPCIsRace", {ref_arg(GHOUL)}), 0);
  actor_entry_mut(game, raider).race = HUMAN;
  EXPECT_EQ(number("SameRaceAsPC", {}, raider), 1);
  EXPECT_EQ(number("SameRace", {ref_arg(PLAYER_REF)}, raider), 1);
  EXPECT_EQ(number("SameRace", {ref_arg(sample::ROCK_REF)}, raider), 0);  // a rock has no race
  EXPECT_EQ(number("GetPCIsClass", {ref_arg(SOLDIER)}), 0);
  // The class is kept under the player's base form, not the reference, so the same resolve step
  // with the same fallback is needed to write it where the query looks.
  game.forms.classes[resolve_form_id(game, PLAYER_REF).value_or(PLAYER_REF)] = SOLDIER;
  EXPECT_EQ(number("GetPCIsClass", {ref_arg(SOLDIER)}), 1);
  // The calling reference is checked before the arguments, so each of these two calls lacks
  // exactly one thing and shows its own message.
  EXPECT_EQ(call_function(game, "SameRace", {}, raider).error, "parameter 1 is not a form");
  EXPECT_EQ(call_function(game, "SameRaceAsPC").error, "no calling reference");
}

TEST_F(ActorQueries, MatchRaceChangesTheLookOnlyWhenTheRaceDiffers) {
  game.player.race = HUMAN;
  actor_entry_mut(game, raider).race = GHOUL;
  // Empties the list so that the counts below cover only what MatchRace adds.
  game.appearance_changes.clear();
  EXPECT_EQ(number("MatchRace", {ref_arg(PLAYER_REF)}, raider), 0);
  EXPECT_EQ(number("SameRaceAsPC", {}, raider), 1);
  EXPECT_EQ(game.appearance_changes.size(), 1u);
  // The call succeeds again, but with the races already equal no second appearance change is
  // recorded and the count stays at 1.
  EXPECT_EQ(number("MatchRace", {ref_arg(PLAYER_REF)}, raider), 0);
  EXPECT_EQ(game.appearance_changes.size(), 1u);  // already of that race
  EXPECT_EQ(call_function(game, "MatchRace", {ref_arg(sample::ROCK_REF)}, raider).error,
            "the source actor has no race");
}

TEST_F(ActorQueries, FactionsOfThePlayer) {
  EXPECT_EQ(number("GetPCInFaction", {ref_arg(gs::FACTION)}), 0);
  // Neither side has joined anything yet, so this covers the empty lists.
  EXPECT_EQ(number("SameFactionAsPC", {}, raider), 0);
  join(PLAYER_REF, gs::FACTION, 0);
  // Both are now in a faction, but not the same one, so SameFactionAsPC must stay 0.
  join(raider, gs::OTHER_FACTION, 2);
  EXPECT_EQ(number("GetPCInFaction", {ref_arg(gs::FACTION)}), 1);
  EXPECT_EQ(number("SameFactionAsPC", {}, raider), 0);
  join(raider, gs::FACTION, 3);  // ranks need not match
  EXPECT_EQ(number("SameFactionAsPC", {}, raider), 1);
  // Overwrites rank 0 with -1. The entry is still there, which shows that the rank decides and not
  // the mere presence of an entry.
  join(PLAYER_REF, gs::FACTION, -1);  // expelled
  EXPECT_EQ(number("GetPCInFaction", {ref_arg(gs::FACTION)}), 0);
}

TEST_F(ActorQueries, ArmourClassOfTheFirstUpperBodyArmourWorn) {
  // The worn list is set directly in the world state, so the order of the items is under the
  // test's control.
  sim::RefState& ref = **sim::ref_mut(game.sim, raider);
  ref.inventory.emplace();
  auto wear = [&](std::vector<FormId> items) {
    ref.inventory->equipped_index = std::move(items);  // the order the world keeps
    // Marks the raider as dressed; otherwise the answer would come from the outfit it would put
    // on, not from this list.
    ref.outfitted = true;
  };
  wear({});
  EXPECT_EQ(number("GetArmorRatingUpperBody", {}, raider), 0);
  // The pistol comes first but is no armour, so the search passes over it and the second item
  // decides.
  wear({sample::PISTOL, sample::PIP_BOY});
  EXPECT_EQ(number("GetArmorRatingUpperBody", {}, raider), 1);  // light armour
  sim::BaseOverride heavy;
  heavy.armour_class = snap::ArmorClass::Heavy;
  sim::set_base_override(game.sim, sample::PIP_BOY, heavy);
  EXPECT_EQ(number("GetArmorRatingUpperBody", {}, raider), 2);
  // An override that takes the upper body off: the next armour decides.
  sim::BaseOverride feet;
  // A slot mask without the upper body. The pistol never counted, so with this item gone too the
  // next answer is 0.
  feet.slot_mask = 0x1;
  sim::set_base_override(game.sim, sample::PIP_BOY, feet);
  EXPECT_EQ(number("GetArmorRatingUpperBody", {}, raider), 0);
  // The first item no longer covers the upper body, so the hat behind it decides and gives 1 for
  // light.
  wear({sample::PIP_BOY, sample::HAT});
  EXPECT_EQ(number("GetArmorRatingUpperBody", {}, raider), 1);
  EXPECT_EQ(number("GetArmorRatingUpperBody", {}, sample::ROCK_REF), 0);
}

// Until the world dresses an actor, what it wears is the outfit it would
// put on from what it carries.
TEST_F(ActorQueries, AnActorNeverDressedAnswersForTheOutfitItWouldPutOn) {
  EXPECT_EQ(number("AddItem", {ref_arg(sample::HAT), num_arg(1)}, raider), 0);
  // Guards the premise: if adding an item had already dressed the raider, the checks below would
  // test the worn list instead.
  ASSERT_FALSE(game.sim.live_ref(raider)->outfitted);
  EXPECT_EQ(number("GetArmorRatingUpperBody", {}, raider), 1);
  sim::BaseOverride heavy;
  heavy.armour_class = snap::ArmorClass::Heavy;
  sim::set_base_override(game.sim, sample::HAT, heavy);
  EXPECT_EQ(number("GetArmorRatingUpperBody", {}, raider), 2);
}

// Each case sets the start value, changes it and reads it back through GetDisposition. 95 plus 10
// is cut to 100, 5 minus 10 is raised to 0, and 40 plus 2.5 stays 42.5, so fractions are kept.
TEST_F(ActorQueries, DispositionsChangeWithinTheirRange) {
  struct Case {
    double start, amount, stored;
  };
  const Case cases[] = {{95, 10, 100}, {5, -10, 0}, {40, 2.5, 42.5}};
  for (const Case& c : cases) {
    actor_entry_mut(game, raider).dispositions[PLAYER_REF] = c.start;
    EXPECT_EQ(number("ModDisposition", {ref_arg(PLAYER_REF), num_arg(c.amount)}, raider), 0);
    EXPECT_EQ(number("GetDisposition", {ref_arg(PLAYER_REF)}, raider), c.stored) << c.start << " " << c.amount;
  }
  // A failing call changes nothing.
  EXPECT_EQ(call_function(game, "ModDisposition", {ref_arg(PLAYER_REF), text_arg("x")}, raider).error.has_value(),
            true);
  EXPECT_EQ(call_function(game, "ModDisposition", {num_arg(0), num_arg(5)}, raider).error,
            "parameter 1 is not a form");
  // 42.5 is what the last case stored, so the two failed calls left it alone. Reordering the cases
  // changes this number.
  EXPECT_EQ(actor_entry(game, raider)->dispositions.at(PLAYER_REF), 42.5);
}

TEST_F(ActorQueries, EvilActorsAreInEvilFactionsOnly) {
  // The flags are set before a new game is made from the data, which is why this test uses its own
  // game and helpers instead of the fixture's.
  cooked->data.faction_flags = {{gs::FACTION, 0x2}, {gs::OTHER_FACTION, 0x1}};
  Game g = cooked->new_game();
  auto evil = [&] { return call_function(g, "IsActorEvil", {}, raider).value.as_number(); };
  auto join_g = [&](FormId faction) {
    actor_entry_mut(g, raider).factions[faction] = 0;
    forget_actor_factions(g, raider);
  };
  EXPECT_EQ(evil(), 0);  // no factions
  join_g(gs::FACTION);
  EXPECT_EQ(evil(), 1);
  join_g(gs::OTHER_FACTION);  // one faction that is not evil
  EXPECT_EQ(evil(), 0);
  // The erase alone is not enough; the join that follows also drops the remembered list, so both
  // edits are seen together.
  actor_entry_mut(g, raider).factions.erase(gs::OTHER_FACTION);
  join_g(0x9999);  // a faction the game data does not know
  EXPECT_EQ(evil(), 0);
  actor_entry_mut(g, raider).factions.erase(0x9999);
  // No join follows this erase, so the list has to be dropped by hand.
  forget_actor_factions(g, raider);
  EXPECT_EQ(evil(), 1);
  // The save's changed flags of a faction win over its record, either way.
  g.forms.faction_flags[gs::FACTION] = 0x1;
  EXPECT_EQ(evil(), 0);
  // The raider is now in two factions, and the saved flags make both evil: 0x3 has the 0x2 bit set
  // although the record of the second says 0x1.
  g.forms.faction_flags[gs::FACTION] = 0x2;
  join_g(gs::OTHER_FACTION);
  g.forms.faction_flags[gs::OTHER_FACTION] = 0x3;
  EXPECT_EQ(evil(), 1);
  // A creature is never evil.
  cooked->data.record_types[sample::RAIDER] = sig("CREA");
  Game creature = cooked->new_game();
  // No list needs dropping here, since nothing has asked this new game for the raider's factions
  // yet. The faction is an evil one, so only the creature type can make the answer 0.
  actor_entry_mut(creature, raider).factions[gs::FACTION] = 0;
  EXPECT_EQ(call_function(creature, "IsActorEvil", {}, raider).value.as_number(), 0);
}

// The settler of the actors' game in the evil Settlers, a human like the
// player may be, with a package kept going while the player is near.
class ActorQueryScripts : public ::testing::Test {
 protected:
  static constexpr FormId SETTLERS = 0x6700, NEAR_PACKAGE = 0x6701, PLAIN_PACKAGE = 0x6702;
  // These hide the constants of the same names at the top and have other values; here the ids
  // belong to records the scripts can name.
  static constexpr FormId HUMAN = 0x6710, GHOUL = 0x6711, SOLDIER = 0x6712;
  testing::ActorParts parts;

  ActorQueryScripts() {
    using testing::actors_sample::SETTLER;
    parts.add_script_library();
    parts.name(sample::SAFE_REF, "SafeRef", "REFR");
    parts.name(SETTLERS, "Settlers", "FACT");
    // The settler's only faction carries the evil bit, so IsActorEvil gives 1 for it without any
    // setup step.
    parts.data.faction_flags.insert_or_assign(SETTLERS, 0x2);
    parts.data.actor_bases.at(SETTLER).factions = {{SETTLERS, 0}};
    // Flags 3 have the lowest bit set and make a playable race; the 2 of the next record does not.
    parts.add_record(HUMAN, "RACE", {{"DATA", R"({"flags":3})"}});
    parts.add_record(GHOUL, "RACE", {{"DATA", R"({"flags":2})"}});
    parts.name(HUMAN, "Human", "RACE");
    parts.name(GHOUL, "Ghoul", "RACE");
    parts.name(SOLDIER, "Soldier", "CLAS");
    snap::PackageData near;
    // The flag that reads as "continue if PC near". The plain package is left without it, so the
    // query stops there even when the player is near.
    near.flags = 0x200;
    parts.data.packages.insert_or_assign(NEAR_PACKAGE, near);
    parts.data.packages.insert_or_assign(PLAIN_PACKAGE, snap::PackageData{});
    // The parameter types must be declared for the script text to compile, so that a name such as
    // Human or player is taken as a form.
    for (const char* f : {"SameRace", "GetPCIsRace", "GetPCIsClass", "GetPCInFaction", "MatchRace", "GetDisposition"})
      parts.declare(f, {"form"});
    parts.declare("ModDisposition", {"form", "Integer"});
    parts.declare("MoveTo", {"form", "Float", "Float", "Float"});
  }
  void run(const testing::ConsoleCase& c) const { testing::run_console_case(parts, c); }

  // Gives the player and the settler the same race; the dog is left without one.
  static void humans(Game& g) {
    g.player.race = HUMAN;
    actor_entry_mut(g, testing::actors_sample::SETTLER_REF).race = HUMAN;
  }
  // Rank 0 is enough to be a member. The settler is in the same faction through its base record,
  // so this also makes the two share one.
  static void player_joins(Game& g) {
    actor_entry_mut(g, PLAYER_REF).factions[SETTLERS] = 0;
    forget_actor_factions(g, PLAYER_REF);
  }
  // Captures by value because the returned function runs after the parameters are gone. Nearness
  // is set up by putting the player into the sample cell; no package end is set, so the answer
  // comes from the nearness condition.
  static std::function<void(Game&)> running(FormId package, bool player_near) {
    return [=](Game& g) {
      actor_entry_mut(g, testing::actors_sample::SETTLER_REF).current_package = package;
      if (player_near) (*sim::ref_mut(g.sim, PLAYER_REF))->cell = sample::CELL;
    };
  }
};

TEST_F(ActorQueryScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  // Some cases pack two answers into one number by multiplying the first by 10: 10 means the first
  // is 1 and the second 0, 11 means both are 1. After the expected number come the setup, a check
  // on the game afterwards and the expected error, each of which may be left out.
  const testing::ConsoleCase cases[] = {
      {"set ActorsResult to SettlerRef.SameRace player", 1, humans},
      {"set ActorsResult to SettlerRef.SameRace DogRef", 0, humans},
      {"set ActorsResult to SettlerRef.SameRace player", 0},  // neither race known
      {"set ActorsResult to SettlerRef.SameRaceAsPC", 1, humans},
      {"set ActorsResult to (GetPCIsRace Human) * 10 + (GetPCIsRace Ghoul)", 10, humans},
      {"set ActorsResult to GetPCIsClass Soldier", 1,
       [](Game& g) { g.forms.classes[resolve_form_id(g, PLAYER_REF).value_or(PLAYER_REF)] = SOLDIER; }},
      {"set ActorsResult to GetPCIsClass Soldier", 0},
      {"set ActorsResult to (GetPCInFaction Settlers) * 10 + SettlerRef.SameFactionAsPC", 11, player_joins},
      {"set ActorsResult to SettlerRef.SameFactionAsPC", 0},
      {"set ActorsResult to SettlerRef.IsActorEvil * 10 + DogRef.IsActorEvil", 10},
      {"set ActorsResult to SettlerRef.GetIsPlayableRace", 1, humans},
      {"set ActorsResult to SettlerRef.GetIsPlayableRace", 0,
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).race = GHOUL; }},
      {"set ActorsResult to SettlerRef.GetArmorRatingUpperBody * 10 + DogRef.GetArmorRatingUpperBody", 10,
       [](Game& g) {
         sim::RefState& ref = **sim::ref_mut(g.sim, SETTLER_REF);
         ref.inventory.emplace();
         // The pistol is skipped and the light armour gives 1; the dog wears none and gives 0, so
         // the packed result is 10.
         ref.inventory->equipped_index = {sample::PISTOL, sample::PIP_BOY};
         ref.outfitted = true;
       }},
      {"SettlerRef.MatchRace player\nset ActorsResult to SettlerRef.SameRaceAsPC", 1,
       [](Game& g) { g.player.race = GHOUL; }},
      {"SettlerRef.MatchRace DogRef\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_TRUE(g.appearance_changes.empty()); }, "the source actor has no race"},
      {"SettlerRef.ModDisposition player 10\nset ActorsResult to SettlerRef.GetDisposition player", 100,
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).dispositions[PLAYER_REF] = 95; }},
      {"set ActorsResult to SettlerRef.IsContinuingPackagePCNear", 1, running(NEAR_PACKAGE, true)},
      {"set ActorsResult to SettlerRef.IsContinuingPackagePCNear", 0, running(NEAR_PACKAGE, false)},
      {"set ActorsResult to SettlerRef.IsContinuingPackagePCNear", 0, running(PLAIN_PACKAGE, true)},
      {"set ActorsResult to IsContinuingPackagePCNear", 0, {}, {}, "no calling reference"},
      // The two actors of the sample world's cell, the settler and the dog.
      {"set ActorsResult to GetActorsInHigh", 4, [](Game& g) { g.loaded_cells.insert(sample::CELL); }},
      {"SettlerRef.Disable\nset ActorsResult to GetActorsInHigh", 3, [](Game& g) { g.loaded_cells.insert(sample::CELL); }},
      {"set ActorsResult to GetActorsInHigh", 0},
      // An actor without a script that a script moved into a loaded cell stands there.
      {"SettlerRef.MoveTo SafeRef\nset ActorsResult to GetActorsInHigh", 1,
       [](Game& g) { g.loaded_cells.insert(sample::INTERIOR); }},
  };
  // Setup steps change only the game they are handed, while the parts are passed on from a const
  // method, so cases do not depend on their order.
  for (const auto& c : cases) run(c);
}

}  // namespace
}  // namespace ziz::game
