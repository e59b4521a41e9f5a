/*
 * Runs short console scripts against a settler, a dog and the player, then compares the script's
 * result and the state left in the game. Most checks are rows of a Case table, and run gives each
 * row a new game at time 100, so no row depends on another. A row can prepare state with before
 * and inspect it with check. The last test calls the handler directly instead, because it has to
 * choose the owner of the running script.
 */
#include "ziz/game/actors/companions.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

class Companions : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  Companions() {
    // The scripts can only use functions and names known to the parts, so the parameter lists are
    // declared here, ahead of any game being built from them.
    parts.add_script_library();
    parts.name(0x14, "PlayerRef", "ACHR");
    for (const char* f : {"StartMisterSandman", "StartCannibal"}) parts.declare(f, {"form"});
    for (const char* f : {"SetPlayerTeammate", "IgnoreCrime", "SetIgnoreFriendlyHits"}) parts.declare(f, {"Integer"});
  }

  // In a row, check is written ahead of before, although before runs first. The default result of
  // 0 suits rows that matter only for their check or error.
  struct Case {
    const char* source;
    float result = 0;
    std::function<void(Game&)> check = {};
    std::function<void(Game&)> before = {};
    // Null means that the script is expected to succeed.
    const char* error = nullptr;
  };
  void run(const Case& c) {
    SCOPED_TRACE(c.source);
    testing::DataGame g(parts);
    // Set ahead of before, so the times in the rows can be read against 100: an act ending at 99
    // is past, and one ending at 200 is still running.
    g.game.time = 100;
    if (c.before) c.before(g.game);
    testing::expect_console_run(g.game, c.source, c.result, c.error);
    if (c.check) c.check(g.game);
  }
  // Puts the settler in a piece of furniture, which is what lets StartMisterSandman through;
  // without it the call is refused.
  static void asleep(Game& g) {
    actor_entry_mut(g, SETTLER_REF).furniture = FurnitureUse{sample::ROCK_REF, 1, 3};
  }
};

TEST_F(Companions, TeammatesAndCrimeFlags) {
  // The first row passes no argument and still sets the flag. The count is 1 because the dog, also
  // a teammate, is dead. The hit rows pack two answers into one number: without a hit, -1 + 10 * 0
  // = -1, and for a critical hit at location 3, 3 + 10 * 1 = 13.
  const Case cases[] = {
      {"SettlerRef.SetPlayerTeammate\nset ActorsResult to SettlerRef.GetPlayerTeammate", 1},
      {"PlayerRef.SetPlayerTeammate 1\nset ActorsResult to PlayerRef.GetPlayerTeammate", 0,
       [](Game& g) { EXPECT_FALSE(g.extra.contains(PLAYER_REF)); }},
      {"set ActorsResult to PlayerRef.GetPlayerTeammate", 0, {},
       [](Game& g) { actor_entry_mut(g, PLAYER_REF).teammate = true; }},
      {"SettlerRef.SetPlayerTeammate 1\nDogRef.SetPlayerTeammate 1\nset ActorsResult to GetPlayerTeammateCount", 1, {},
       [](Game& g) { actor_entry_mut(g, DOG_REF).dead = true; }},
      {"SettlerRef.IgnoreCrime\nset ActorsResult to SettlerRef.GetIgnoreCrime", 1},
      {"SettlerRef.SetIgnoreFriendlyHits 0\nset ActorsResult to SettlerRef.GetIgnoreFriendlyHits", 0},
      {"set ActorsResult to SettlerRef.GetHitLocation + 10 * SettlerRef.GetLastHitCritical", -1},
      {"set ActorsResult to SettlerRef.GetHitLocation + 10 * SettlerRef.GetLastHitCritical", 13, {},
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).last_hit = HitRecord{std::nullopt, std::nullopt, 3, true, false}; }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(Companions, PerkActs) {
  // In the cannibal row the result 1 means that GetCannibal is 1 and GetSandman 0: the sandman act
  // was replaced although it had until 200 to run.
  const Case cases[] = {
      {"SettlerRef.StartMisterSandman\nset ActorsResult to PlayerRef.GetSandman", 1,
       [](Game& g) {
         ASSERT_EQ(g.perk_acts.size(), 1u);
         // The sleeper is the act's target, while the performer is the player, since the call
         // names nobody.
         EXPECT_EQ(g.perk_acts[0].target, SETTLER_REF);
         // The act started at 100 and lasts 5.967.
         EXPECT_DOUBLE_EQ(g.perk_acts[0].ends, 105.967);
       },
       asleep},
      {"SettlerRef.StartMisterSandman", 0, {}, {}, "SettlerRef is not asleep: StartMisterSandman refused"},
      // The act is over once its end has come; the next start carries it out.
      {"set ActorsResult to PlayerRef.GetSandman", 0, {},
       [](Game& g) { g.perk_acts.push_back(PerkAct{100, PLAYER_REF, DOG_REF, PerkActKind::Sandman}); }},
      {"SettlerRef.StartMisterSandman", 0, [](Game& g) { EXPECT_TRUE(g.extra.at(DOG_REF).dead); },
       [](Game& g) {
         asleep(g);
         // This act ended at 99 but has not been carried out; the start in the script settles it,
         // which kills the dog.
         g.perk_acts.push_back(PerkAct{99, PLAYER_REF, DOG_REF, PerkActKind::Sandman});
       }},
      // Without an eater the player eats; its earlier act gives way.
      {"DogRef.StartCannibal\nset ActorsResult to PlayerRef.GetCannibal + 10 * PlayerRef.GetSandman", 1,
       [](Game& g) { EXPECT_EQ(g.perk_acts.size(), 1u); },
       [](Game& g) { g.perk_acts.push_back(PerkAct{200, PLAYER_REF, SETTLER_REF, PerkActKind::Sandman}); }},
      {"set ActorsResult to DogRef.HasBeenEaten", 0},
  };
  for (const Case& c : cases) run(c);
}

// The player eating a body assaults it in the eyes of those who saw him a
// moment ago; nobody else's meal is a crime.
TEST_F(Companions, APlayersCannibalismAlarmsItsWitnesses) {
  // The settler's sighting of the player is half a second old at time 100.
  const auto seen_by_settler = [](Game& g) {
    g.detections[FormPair{SETTLER_REF, PLAYER_REF}] = {.level = 2, .updated_at = 99.5};
  };
  // The settler, as witness, becomes an enemy, and a single assault on the dog is logged.
  const auto assault = [](Game& g) {
    EXPECT_TRUE(g.player.crime_enemies.contains(SETTLER_REF));
    ASSERT_EQ(g.crime_log.size(), 1u);
    EXPECT_EQ(g.crime_log[0], CrimeLogEntry(CrimeRecord{{SETTLER_REF}, {SETTLER_REF}, DOG_REF, CrimeKind::Assault}));
  };
  // Neither an enemy nor a log entry may appear, whether the meal went unseen or the eater was the
  // settler.
  const auto no_crime = [](Game& g) {
    EXPECT_TRUE(g.player.crime_enemies.empty());
    EXPECT_TRUE(g.crime_log.empty());
  };
  const Case cases[] = {
      {"DogRef.StartCannibal", 0, assault, seen_by_settler},
      {"DogRef.StartCannibal", 0, no_crime},  // unseen
      {"DogRef.StartCannibal SettlerRef", 0, no_crime, seen_by_settler},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(Companions, TargetsAndExplosives) {
  // Captures the time by value because the returned hook runs after planted_at has returned.
  const auto planted_at = [](double at) {
    return [at](Game& g) { g.planted.push_back(PlantedItem{SETTLER_REF, sample::PISTOL, at}); };
  };
  // At time 100 an item planted at 99.95 is 0.05 old and does not count yet, while one from 99.8
  // is 0.2 old and does. The item planted at 50 is on the settler, so the dog's answer stays 0.
  // The expected 20 is the player's reference, 0x14.
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetPlantedExplosive", 0, {}, planted_at(99.95)},
      {"set ActorsResult to SettlerRef.GetPlantedExplosive", 1, {}, planted_at(99.8)},
      {"set ActorsResult to DogRef.GetPlantedExplosive", 0, {}, planted_at(50)},
      {"set ActorsResult to SettlerRef.GetOwnerLastTarget", static_cast<float>(DOG_REF), {},
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).last_target = DOG_REF; }},
      {"set ActorsResult to SettlerRef.GetOwnerLastTarget", 0},
      {"set ActorsResult to SettlerRef.GetOwnerLastTarget", 20, {},
       [](Game& g) {
         Awareness& a = g.awareness[SETTLER_REF];
         a.state = AwarenessLevel::Combat;
         a.targets[PLAYER_REF].band = DetectionBand::Detected;
       }},
      // Not after the player: the foe the combat code prefers.
      {"set ActorsResult to SettlerRef.GetOwnerLastTarget", static_cast<float>(DOG_REF), {},
       [](Game& g) {
         Awareness& a = g.awareness[SETTLER_REF];
         a.state = AwarenessLevel::Combat;
         // Noticed is not enough for the player to be put first, so the Detected dog is the
         // answer.
         a.targets[PLAYER_REF].band = DetectionBand::Noticed;
         a.targets[DOG_REF].band = DetectionBand::Detected;
       }},
      {"DetonatePlacedExplosives\nDogRef.DetonatePlacedExplosives", 0,
       [](Game& g) { EXPECT_EQ(g.pending_actions, (std::vector<PendingAction>{DetonatePlacedExplosives{PLAYER_REF}, DetonatePlacedExplosives{DOG_REF}})); }},
  };
  for (const Case& c : cases) run(c);
}

// An item's script running in a container asks after the container's
// target, whatever reference the call names.
TEST_F(Companions, TheOwnerOfAHeldItemIsItsContainer) {
  // One game serves all the rows, as the handler only reads what is set up here.
  testing::DataGame g(parts);
  actor_entry_mut(g.game, SETTLER_REF).last_target = DOG_REF;
  // A target of 0 means that no target is found.
  struct Row {
    std::optional<FormId> receiver;
    std::optional<InstanceOwner> owner;
    FormId target;
  };
  // Only the settler has a target. The second row names the dog but still gets the settler's
  // target, through the item's holder; in the third the dog holds the item itself, so the answer
  // is 0.
  const Row cases[] = {
      {std::nullopt, InstanceOwner::held_item(SETTLER_REF, sample::PISTOL), DOG_REF},
      {DOG_REF, InstanceOwner::held_item(SETTLER_REF, sample::PISTOL), DOG_REF},
      {DOG_REF, InstanceOwner::held_item(DOG_REF, sample::PISTOL), 0},
      {SETTLER_REF, InstanceOwner::effect(3), DOG_REF},  // an effect's script: the receiver
      {std::nullopt, InstanceOwner::effect(3), 0},
  };
  for (const Row& c : cases) {
    ScriptCall call = testing::call_on(c.receiver);
    // Set by hand, since the owner decides whether the holder or the receiver is asked about.
    call.var_owner = c.owner;
    EXPECT_EQ(testing::call_handler(g.game, 0x124e, call, {}), CallResult(CallValue::ref(c.target)));
  }
}

}  // namespace
}  // namespace ziz::game
