/*
 * Tests the life and death functions mainly through short scripts run on a sample world. A case
 * gives the script, the expected ActorsResult, and optionally a step that prepares the game and
 * one that inspects it afterwards. The fixture declares the commands and supplies the shared setup
 * steps. The last tests call the kill-all code directly on games they build themselves, because
 * they look at counts and at the order of choosing and killing.
 */
#include "ziz/game/actors/life_death.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/functions/console/handlers.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

class LifeAndDeath : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so bases, references and scripts added to the
  // parts in one test do not reach another.
  testing::ActorParts parts;

  LifeAndDeath() {
    parts.add_script_library();
    parts.name(0x14, "PlayerRef", "ACHR");
    parts.declare("KillActor", {"form", "Integer", "Integer"});
    for (const char* f : {"IsKiller", "GetDeadCount"}) parts.declare(f, {"form"});
    parts.declare("SetEssential", {"form", "Integer"});
    parts.declare("SetLevel", {"Integer", "Integer", "Integer", "Integer"});
    for (const char* f : {"SetRestrained", "SetGhost", "SetUnconscious", "SetActorRefEssential", "ResurrectActor"})
      parts.declare(f, {"Integer"});
  }

  using Case = testing::ConsoleCase;
  // Every case runs with the sample cell loaded.
  void run(const Case& c) const {
    testing::run_console_case(parts, c, [](Game& g) { g.loaded_cells.insert(sample::CELL); });
  }
  // The lookup uses at, which throws when the actor has no entry. A check therefore cannot pass by
  // quietly creating a default entry.
  static const ActorEntry& entry(const Game& g, FormId actor) { return g.extra.at(actor); }
  // This creates the settler's entry if it has none, so it suits the preparing step and not a
  // check that no entry exists.
  static void teammate(Game& g) { actor_entry_mut(g, SETTLER_REF).teammate = true; }
  static void mortal_companions(Game& g) { g.player.hardcore = true; }
};

TEST_F(LifeAndDeath, FlagFunctions) {
  // The first case also checks that a plain read leaves no entry behind. Calls without a number,
  // such as the bare SetRestrained, cover the rule that a missing flag means on. In the corpse
  // case the sum tells the two flags apart: 10 is alive and unconscious, 11 would be still dead,
  // and 0 would mean the flag was not set.
  const Case cases[] = {
      {"set ActorsResult to SettlerRef.GetDead", 0, {}, [](Game& g) { EXPECT_FALSE(g.extra.contains(SETTLER_REF)); }},
      {"SettlerRef.SetRestrained\nset ActorsResult to SettlerRef.GetRestrained", 1},
      {"SettlerRef.SetRestrained 1\nSettlerRef.SetRestrained 0\nset ActorsResult to SettlerRef.GetRestrained", 0},
      {"DogRef.SetGhost 0\nset ActorsResult to DogRef.GetIsGhost", 0, {},
       [](Game& g) { EXPECT_TRUE(entry(g, DOG_REF).ghost_off); }},
      {"SettlerRef.SetGhost\nset ActorsResult to SettlerRef.GetIsGhost", 1},
      {"set ActorsResult to SettlerRef.GetIsGhost", 0},
      {"set ActorsResult to DogRef.GetIsGhost", 0},
      {"set ActorsResult to SettlerRef.IsFacingUp", 1},
      {"set ActorsResult to SettlerRef.IsLeftUp", 0,
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).knocked_out = KnockOut{.facing_up = false}; }},
      // An unconscious corpse comes back first.
      {"SettlerRef.SetUnconscious 1\nset ActorsResult to SettlerRef.GetDead + 10 * SettlerRef.GetUnconscious", 10,
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).dead = true; }},
      {"SettlerRef.SetActorRefEssential\nset ActorsResult to SettlerRef.IsActorRefEssential", 1},
  };
  for (const Case& c : cases) run(c);
}

// Whoever had seen the actor loses sight of it when it falls unconscious;
// what the actor itself saw stays as it was.
TEST_F(LifeAndDeath, AnUnconsciousActorIsNoLongerSeen) {
  // The key is the watcher followed by the watched. The first two records have the settler as the
  // one seen and must change; the third has it as the watcher and must not.
  const auto seen = [](Game& g) {
    g.detections[{DOG_REF, SETTLER_REF}] = DetectionRecord{80, 2, 0};
    g.detections[{PLAYER_REF, SETTLER_REF}] = DetectionRecord{-50, 1, 0};
    g.detections[{SETTLER_REF, DOG_REF}] = DetectionRecord{80, 2, 0};
  };
  // The first number is capped, not overwritten: 80 falls to -20, while -50 is already lower and
  // stays. The second number drops to 0 in both records.
  const auto lost_sight = [](Game& g) {
    EXPECT_EQ(g.detections.at({DOG_REF, SETTLER_REF}), (DetectionRecord{-20, 0, 0}));  // fSneakNoticedMin
    EXPECT_EQ(g.detections.at({PLAYER_REF, SETTLER_REF}), (DetectionRecord{-50, 0, 0}));
    EXPECT_EQ(g.detections.at({SETTLER_REF, DOG_REF}), (DetectionRecord{80, 2, 0}));
  };
  // Passing 0 must not touch detection at all, since the cap applies only when the actor is put
  // out.
  const auto unchanged = [](Game& g) {
    EXPECT_EQ(g.detections.at({DOG_REF, SETTLER_REF}), (DetectionRecord{80, 2, 0}));
    EXPECT_EQ(g.detections.at({PLAYER_REF, SETTLER_REF}), (DetectionRecord{-50, 1, 0}));
  };
  const Case cases[] = {
      {"SettlerRef.SetUnconscious 1\nset ActorsResult to SettlerRef.GetUnconscious", 1, seen, lost_sight},
      {"SettlerRef.SetUnconscious 0\nset ActorsResult to SettlerRef.GetUnconscious", 0, seen, unchanged},
  };
  for (const Case& c : cases) run(c);
}

// A creature's ghost flag is a base-data flag: its template gives it only
// for that aspect, and the game's override of the flag word comes first.
TEST_F(LifeAndDeath, GetIsGhostReadsTheBaseDataFlags) {
  static constexpr std::uint32_t GHOST_DOG = 0x6002;
  // The flag sits on the template alone, so the dog can become a ghost only by way of its template
  // link.
  parts.add_actor_base(GHOST_DOG, "CREA", std::array<std::uint8_t, 7>{4, 4, 4, 4, 4, 4, 4}).ghost = true;
  snap::ActorBaseData& dog = parts.data.actor_bases.at(DOG);
  dog.template_id = GHOST_DOG;
  // Sharing only the stats aspect must not bring the ghost flag along, hence the 0 in the first
  // run.
  dog.template_stats = true;
  run({"set ActorsResult to DogRef.GetIsGhost", 0});
  // From here the base data aspect is shared too and the same question gives 1. This stays set for
  // the two runs that follow, which each need a ghost base to switch off.
  parts.data.actor_bases.at(DOG).template_base_data = true;
  run({"set ActorsResult to DogRef.GetIsGhost", 1});
  run({"DogRef.SetGhost 0\nset ActorsResult to DogRef.GetIsGhost", 0});
  // The override is keyed by the template's form and not by the dog's own base, because the flag
  // is read from where the template chain leads.
  run({"set ActorsResult to DogRef.GetIsGhost", 0, [](Game& g) { g.base_flags_overrides[GHOST_DOG] = 0; }});
}

// Follows KillActor through its outcomes: a kill, a knock-out in its place, and a call on a
// corpse. The arguments are the killer, the limb and the cause, so -1 as the second one leaves
// pending_actions empty while the 7 after it is still stored.
TEST_F(LifeAndDeath, KillActorSparesTheEssential) {
  const Case cases[] = {
      {"SettlerRef.KillActor PlayerRef\nset ActorsResult to SettlerRef.IsKiller PlayerRef", 1, {},
       [](Game& g) {
         EXPECT_TRUE(entry(g, SETTLER_REF).dead);
         // The kill is counted under the settler's base, which is the key GetDeadCount looks up.
         EXPECT_EQ(g.player.dead_count.at(SETTLER), 1u);
       }},
      {"SettlerRef.SetActorRefEssential 1\nSettlerRef.KillActor\nset ActorsResult to SettlerRef.GetDead", 0, {},
       [](Game& g) {
         // The assertion guards the next line, which reads through the optional knock-out.
         ASSERT_TRUE(entry(g, SETTLER_REF).knocked_out);
         EXPECT_EQ(entry(g, SETTLER_REF).knocked_out->cause, KnockOutCause::Essential);
       }},
      // A living teammate is spared while companions are not mortal ...
      {"SettlerRef.KillActor\nset ActorsResult to SettlerRef.IsEssential", 1, teammate},
      // ... dies in hardcore play ...
      {"SettlerRef.KillActor\nset ActorsResult to SettlerRef.GetDead", 1,
       [](Game& g) {
         teammate(g);
         mortal_companions(g);
       }},
      // ... and, marked killable, has only its own flags to save it.
      {"SettlerRef.KillActor\nset ActorsResult to SettlerRef.GetDead", 1,
       [](Game& g) {
         teammate(g);
         // The settler is still a teammate and play is not hardcore, so without this mark the kill
         // would be turned into a knock-out as in the case two above.
         g.reference_marks.insert({SETTLER_REF, "killable"});
       }},
      {"SettlerRef.KillActor PlayerRef -1 7", 0, {},
       [](Game& g) {
         EXPECT_EQ(entry(g, SETTLER_REF).death_cause, 7);
         EXPECT_TRUE(g.pending_actions.empty());
       }},
      // The corpse was dead already: no cause, but the dismemberment is still asked for.
      {"SettlerRef.KillActor PlayerRef 3 7", 0,
       [](Game& g) { actor_entry_mut(g, SETTLER_REF).dead = true; },
       [](Game& g) {
         EXPECT_EQ(entry(g, SETTLER_REF).death_cause, std::nullopt);
         EXPECT_EQ(g.pending_actions, (std::vector<PendingAction>{DismemberActor{SETTLER_REF, 3, PLAYER_REF}}));
       }},
      {"SettlerRef.KillActor\nSettlerRef.ResurrectActor\nset ActorsResult to SettlerRef.GetDead", 0},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(LifeAndDeath, EssentialBasesAndTimesOfDeath) {
  const Case cases[] = {
      // A placed reference marks its base.
      {"SetEssential SettlerRef\nset ActorsResult to SettlerRef.IsActorRefEssential", 1, {},
       [](Game& g) { EXPECT_TRUE(g.forms.essential.at(SETTLER)); }},
      {"SetEssential Settler 0\nSettlerRef.SetActorRefEssential 0\nset ActorsResult to SettlerRef.IsActorRefEssential", 0},
      {"set ActorsResult to SettlerRef.GetTimeDead", 36,
       [](Game& g) {
         // The expected 36 hours are 1.5 days, so the sample clock stands at 3.25 days.
         ActorEntry& e = actor_entry_mut(g, SETTLER_REF);
         e.dead = true;
         e.died_day = 1.75;
       }},
      {"set ActorsResult to SettlerRef.GetTimeDead", 0,
       [](Game& g) {
         // The same death as in the case before, but with the reference disabled, which alone
         // turns 36 into 0.
         ActorEntry& e = actor_entry_mut(g, SETTLER_REF);
         e.dead = true;
         e.died_day = 1.75;
         (*sim::ref_mut(g.sim, SETTLER_REF))->enabled = false;
       }},
      {"set ActorsResult to GetDeadCount Settler", 2, [](Game& g) { g.player.dead_count[SETTLER] = 2; }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(LifeAndDeath, SetLevelRelativeToThePlayer) {
  const auto level_is = [](std::int32_t n) {
    // The number is captured by value because the check runs after level_is has returned.
    return [n](Game& g) { EXPECT_EQ(entry(g, SETTLER_REF).level, n); };
  };
  const auto player_at_10 = [](Game& g) { g.player.level = 10; };
  // At player level 10, 500 thousandths make 5 and 550 make 5.5, rounded to 6. A least of 8 lifts
  // 5 to 8, and a most of 6 then cuts that to 6. Without the second argument 7 is taken as it is,
  // and without a receiver the level goes to the player.
  const Case cases[] = {
      {"SettlerRef.SetLevel 7", 0, player_at_10, level_is(7)},
      {"SettlerRef.SetLevel 500 1", 0, player_at_10, level_is(5)},
      {"SettlerRef.SetLevel 550 1", 0, player_at_10, level_is(6)},
      {"SettlerRef.SetLevel 500 1 8", 0, player_at_10, level_is(8)},
      {"SettlerRef.SetLevel 500 1 8 6", 0, player_at_10, level_is(6)},
      {"SetLevel 12", 0, {},
       [](Game& g) {
         EXPECT_EQ(g.player.level, 12);
         // The simulation holds its own copy of the player's level, so both must follow the
         // command.
         EXPECT_EQ(g.sim.player_level(), 12);
       }},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(LifeAndDeath, KillAllActorsInTheLoadedCells) {
  // Beside the sample's raider and leveled actor, both killed:
  parts.place(0x6103, SETTLER, "ACHR", sample::CELL);  // a second settler, made essential
  parts.place(0x6104, SETTLER, "ACHR", sample::CELL);  // dead already
  parts.place(0x6105, SETTLER, "ACHR", sample::CELL_WEST);  // not loaded
  struct Run {
    bool mortal;
    std::vector<std::string> lines;
  };
  // In the first run the settler, the raider and the leveled actor die, while the second settler
  // and the teammate dog are knocked out. With mortal companions the dog moves to the killed,
  // giving 4 and 1. The settler that was dead already is in neither count.
  for (const Run& r : {Run{false, {"KillAllActors >> 3 killed, 2 essential knocked out"}},
                       Run{true, {"KillAllActors >> 4 killed, 1 essential knocked out"}}}) {
    testing::DataGame g(parts);
    g.game.loaded_cells.insert(sample::CELL);
    actor_entry_mut(g.game, DOG_REF).teammate = true;
    actor_entry_mut(g.game, 0x6103).essential = true;
    actor_entry_mut(g.game, 0x6104).dead = true;
    if (r.mortal) mortal_companions(g.game);
    const auto lines = console::kill_all_actors_command(g.game, ConsoleCall{}, {});
    ASSERT_TRUE(lines) << lines.error().message;
    EXPECT_EQ(*lines, r.lines);
    EXPECT_TRUE(entry(g.game, SETTLER_REF).dead);
    EXPECT_FALSE(entry(g.game, 0x6103).dead);
    EXPECT_EQ(entry(g.game, DOG_REF).dead, r.mortal);
    EXPECT_FALSE(g.game.extra.contains(0x6105));
    // The contains test comes first because at would throw for a player without an entry, and
    // having no entry is a pass here.
    EXPECT_FALSE(g.game.extra.contains(PLAYER_REF) && g.game.extra.at(PLAYER_REF).dead);
  }
  testing::DataGame g(parts);
  g.game.loaded_cells.insert(sample::CELL);
  // A word that names no form must fail the command before anyone is killed, and not be taken as a
  // call without a filter.
  const std::vector<std::string> words{"NoSuchForm"};
  EXPECT_FALSE(console::kill_all_actors_command(g.game, ConsoleCall{}, words));
  EXPECT_FALSE(g.game.extra.contains(SETTLER_REF) && g.game.extra.at(SETTLER_REF).dead);
}

// The victims are chosen before anyone dies: a death script that disables
// a later candidate does not spare it.
TEST_F(LifeAndDeath, KillAllActorsChoosesItsVictimsBeforeAnyDies) {
  constexpr FormId DEATH_SCRIPT = 0x6960, LATER = 0x6107;
  constexpr std::uint16_t DISABLE = 0x1022;
  parts.place(LATER, SETTLER, "ACHR", sample::CELL);
  // The script's one reference is the later settler, which its death block disables.
  parts.add_script(DEATH_SCRIPT,
                   testing::compiled_script("DeathScript", {}, {LATER},
                                            {script::ScriptBlock{BLOCK_ON_DEATH, std::nullopt,
                                                                 {testing::call_stmt(DISABLE, 1)}}}));
  testing::DataGame g(parts);
  g.game.loaded_cells.insert(sample::CELL);
  // The override is on the base, so it applies to both settlers, including the one that is to be
  // disabled.
  g.game.script_overrides.insert_or_assign(SETTLER, DEATH_SCRIPT);
  const KillAllCounts counts = kill_all_actors(g.game, std::nullopt);
  EXPECT_FALSE(ref_is_enabled(g.game, LATER));  // the first settler's death script ran
  EXPECT_TRUE(entry(g.game, LATER).dead);
  EXPECT_TRUE(entry(g.game, SETTLER_REF).dead);
  // The five are the sample settler, the raider, the leveled actor, the dog, which is no teammate
  // here, and the later settler. Choosing victims one at a time would miss the last and give 4.
  EXPECT_EQ(counts.killed, 5u);
}

}  // namespace
}  // namespace ziz::game
