/*
 * Exercises the world edits first by direct call, then from script text. edit_game prepares sample
 * data with a named sound, a message, two factions and a persistent chest, and the fixture makes a
 * new Game from it for each of its tests, so they share no state. Refusals are read from the error
 * of the call, successes from the fields of the Game. The script test does not use the fixture: it
 * builds its own parts with the same form IDs and names them so that script lines can refer to
 * them.
 */
#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/faction_caches.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

constexpr FormId SOUND = 0x7A00, NAME_MESSAGE = 0x7A01, FACTION_A = 0x7A10, FACTION_B = 0x7A11;

std::unique_ptr<CookedGame> edit_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.editor_ids.emplace(SOUND, "DoorSilent");
  // Names are held both ways: this lowercase key lets doorSILENT find the sound, and the entry
  // above gives error texts the spelling DoorSilent.
  data.forms_by_editor_id.emplace("doorsilent", SOUND);
  data.messages.emplace(NAME_MESSAGE, snap::MessageData{});
  // FACTION_A has the 0x100 bit that marks crime tracking and FACTION_B lacks it, which gives the
  // enmity test one faction to clear and one to keep.
  data.faction_flags = {{FACTION_A, 0x100}, {FACTION_B, 0x1}};
  snap::WorldData world = sample_game_world_data();
  world.refs.at(sample::CHEST_REF).flags |= snap::REF_FLAG_PERSISTENT;
  return written_cooked_game(sample_game_sim_data(), world, data, sample_records(1));
}

class WorldEditFunctions : public ::testing::Test {
 protected:
  // Declared before game, because members are initialized in declaration order and game is made
  // from it. Destruction runs in reverse, so cooked also outlives game.
  std::unique_ptr<CookedGame> cooked = edit_game();
  Game game = cooked->new_game();
};

TEST_F(WorldEditFunctions, ZoneRespawns) {
  const FormId zone = sample::ZONE_MIN10, other = sample::ZONE_MATCH;
  // Only other gets an override, so the two calls take both paths: one zone with an override to
  // unset and one without.
  game.zone_overrides[other].never_resets = 1;
  call_function(game, "SetZoneRespawns", {ref_arg(zone), num_arg(1)});
  call_function(game, "SetZoneRespawns", {ref_arg(other), num_arg(1)});
  EXPECT_EQ(game.sim.zone_respawns, (std::map<FormId, bool>{{zone, true}, {other, true}}));
  EXPECT_FALSE(game.zone_overrides.contains(zone));  // no override is made
  EXPECT_EQ(game.zone_overrides.at(other).never_resets, 2);
  EXPECT_EQ(encounter_zone_record(game, other)->never_resets, false);  // the world decides now
  EXPECT_EQ(call_function(game, "SetZoneRespawns", {ref_arg(zone)}).error, "parameter 2 is missing");
}

TEST_F(WorldEditFunctions, MerchantContainersArePersistentReferences) {
  const FormId trader = sample::RAIDER_REF;
  call_function(game, "SetMerchantContainer", {ref_arg(sample::ROCK_REF)}, trader);  // not persistent
  EXPECT_EQ(actor_entry(game, trader), nullptr);
  // Creates the entry and marks the container as cleared, so that the next call has a mark to
  // remove.
  actor_entry_mut(game, trader).merchant_container_cleared = true;
  call_function(game, "SetMerchantContainer", {ref_arg(sample::CHEST_REF)}, trader);
  EXPECT_EQ(actor_entry(game, trader)->merchant_container, sample::CHEST_REF);
  EXPECT_FALSE(actor_entry(game, trader)->merchant_container_cleared);
  // The actor comes from the calling reference, not from a parameter, so a call without one fails
  // even with a good container.
  EXPECT_EQ(call_function(game, "SetMerchantContainer", {ref_arg(sample::CHEST_REF)}).error, "no calling reference");
}

TEST_F(WorldEditFunctions, ActivationSoundAndCounters) {
  call_function(game, "SetNoActivationSound", {text_arg("doorSILENT")});
  EXPECT_EQ(game.player.no_activation_sound, SOUND);
  EXPECT_EQ(call_function(game, "SetNoActivationSound", {text_arg("Nothing")}).error,
            "no form has the editor ID Nothing");
  // 0x7A01 is the message, not a sound: a form argument is stored without a check of its type.
  call_function(game, "SetNoActivationSound", {ref_arg(0x7A01)});
  EXPECT_EQ(game.player.no_activation_sound, 0x7A01u);
  call_function(game, "ClearNoActivationSound");
  EXPECT_EQ(game.player.no_activation_sound, std::nullopt);
  const std::uint64_t before = game.kill_quest_updates;
  for (int i = 0; i < 3; ++i) call_function(game, "KillQuestUpdates");
  EXPECT_EQ(game.kill_quest_updates, before + 3);
}

TEST_F(WorldEditFunctions, CellNamesFromMessagesForInteriorsOnly) {
  // A saved name to watch: it must survive both refusals and go when the message is accepted.
  game.forms.saved_names[sample::INTERIOR] = "Old name";
  // An exterior refuses first, whatever the second form is.
  EXPECT_EQ(call_function(game, "SetCellFullName", {ref_arg(sample::CELL), ref_arg(SOUND)}).error,
            "0x00002000 is an exterior cell: SetCellFullName refused");
  EXPECT_EQ(call_function(game, "SetCellFullName", {ref_arg(sample::INTERIOR), ref_arg(SOUND)}).error,
            "DoorSilent is not a message");
  EXPECT_EQ(game.forms.saved_names.at(sample::INTERIOR), "Old name");
  EXPECT_EQ(call_function(game, "SetCellFullName", {ref_arg(sample::INTERIOR), ref_arg(NAME_MESSAGE)}).error,
            std::nullopt);
  EXPECT_FALSE(game.forms.saved_names.contains(sample::INTERIOR));
  EXPECT_EQ(game.name_messages.at(sample::INTERIOR), NAME_MESSAGE);
}

TEST_F(WorldEditFunctions, FactionReactionsOneWayAndSaturated) {
  struct Case {
    double reaction;
    std::int64_t stored;
  };
  // 1e30 and -1e30 lie beyond int64 and stop at its ends; -2.7 is cut toward zero to -2, not
  // rounded to -3; NaN, which has no integer value, becomes 0.
  const Case cases[] = {{1e30, INT64_MAX}, {-1e30, INT64_MIN}, {-2.7, -2}, {std::nan(""), 0}, {35.9, 35}};
  for (const Case& c : cases) {
    ASSERT_EQ(call_function(game, "SetFactionReaction", {ref_arg(FACTION_A), ref_arg(FACTION_B), num_arg(c.reaction)})
                  .error,
              std::nullopt);
    EXPECT_EQ(game.forms.faction_reactions[FACTION_A][FACTION_B], c.stored) << c.reaction;
  }
  // contains does not insert, so it shows that the reverse direction was not written.
  EXPECT_FALSE(game.forms.faction_reactions[FACTION_B].contains(FACTION_A));
  EXPECT_EQ(call_function(game, "SetFactionReaction", {ref_arg(FACTION_A), ref_arg(FACTION_B)}).error,
            "parameter 3 is missing");
}

TEST_F(WorldEditFunctions, ANewFactionReactionIsSeenAtOnce) {
  // A relation computed before the change must not outlive it.
  game.faction_caches = std::make_unique<FactionCaches>();
  const FormId raider = sample::RAIDER_REF;
  actor_entry_mut(game, raider).factions = {{FACTION_A, 0}};
  actor_entry_mut(game, PLAYER_REF).factions = {{FACTION_B, 0}};
  // The factions were written straight into the entries, so what the game remembers of them has to
  // be dropped before relations are asked for.
  forget_actor_factions(game, raider);
  forget_actor_factions(game, PLAYER_REF);
  call_function(game, "SetFactionReaction", {ref_arg(FACTION_A), ref_arg(FACTION_B), num_arg(1)});
  // Asking here lets the relation for reaction 1 be cached. If the change to 3 left that cache in
  // place, asking again would return the same value.
  const std::int64_t before = faction_relation(game, raider, PLAYER_REF);
  call_function(game, "SetFactionReaction", {ref_arg(FACTION_A), ref_arg(FACTION_B), num_arg(3)});
  EXPECT_NE(faction_relation(game, raider, PLAYER_REF), before);
}

TEST_F(WorldEditFunctions, PlayerEnmityOfCrimeFactionsOnly) {
  const FormId raider = sample::RAIDER_REF;
  actor_entry_mut(game, raider).factions = {{FACTION_A, 0}, {FACTION_B, 0}};
  forget_actor_factions(game, raider);
  // FACTION_A appears in all three records of enmity and must leave each; FACTION_B sits in
  // enemy_of and enemy_of_script and must stay in both.
  game.player.enemy_of = {FACTION_A, FACTION_B};
  game.player.enemy_of_crimes = {{FACTION_A, 3.0}};
  game.player.enemy_of_script = {FACTION_A, FACTION_B};
  EXPECT_EQ(call_function(game, "ClearActorsFactionsPlayerEnemyFlag", {ref_arg(raider)}).error, std::nullopt);
  EXPECT_EQ(game.player.enemy_of, FormSet{FACTION_B});
  EXPECT_TRUE(game.player.enemy_of_crimes.empty());
  EXPECT_EQ(game.player.enemy_of_script, FormSet{FACTION_B});
}

TEST_F(WorldEditFunctions, DoorsAndLoadScreens) {
  EXPECT_EQ(call_function(game, "SetLastExtDoorActivated", {ref_arg(sample::DOOR_REF)}).error, std::nullopt);
  EXPECT_EQ(game.last_exterior_door, sample::DOOR_REF);
  EXPECT_EQ(call_function(game, "SetLastExtDoorActivated", {}).error, "parameter 1 is not a form");
  // 2 is on as well as 1: the number is read as a truth value, not compared with 1.
  call_function(game, "SetLocationSpecificLoadScreensOnly", {num_arg(2)});
  EXPECT_TRUE(game.player.location_load_screens_only);
  call_function(game, "SetLocationSpecificLoadScreensOnly", {num_arg(0)});
  EXPECT_FALSE(game.player.location_load_screens_only);
}

TEST(WorldEditFunctionsScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  testing::ActorParts parts;
  parts.add_script_library();
  parts.name_sample_items();
  parts.name(sample::ZONE_MIN10, "Zone", "ECZN");
  parts.name(sample::INTERIOR, "Vault", "CELL");
  parts.name(sample::CELL, "SampleCell", "CELL");
  parts.name(NAME_MESSAGE, "VaultName", "MESG");
  parts.name(SOUND, "DoorSilent", "SOUN");
  parts.name(FACTION_A, "Guards", "FACT");
  parts.name(FACTION_B, "Traders", "FACT");
  parts.data.messages.emplace(NAME_MESSAGE, snap::MessageData{});
  parts.data.faction_flags = {{FACTION_A, 0x100}, {FACTION_B, 0x1}};
  // Here membership comes from the settler's base record, not from an actor entry as in the direct
  // test.
  parts.data.actor_bases.at(SETTLER).factions = {{FACTION_A, 0}, {FACTION_B, 0}};
  parts.world.refs.at(sample::CHEST_REF).flags |= snap::REF_FLAG_PERSISTENT;
  parts.declare("SetZoneRespawns", {"form", "Integer"});
  for (const char* f : {"SetMerchantContainer", "SetNoActivationSound", "SetLastExtDoorActivated",
                        "ClearActorsFactionsPlayerEnemyFlag"})
    parts.declare(f, {"form"});
  parts.declare("SetCellFullName", {"form", "form"});
  parts.declare("SetFactionReaction", {"form", "form", "Integer"});
  parts.declare("SetLocationSpecificLoadScreensOnly", {"Integer"});
  // A case holds, in order, the script text, the expected ActorsResult, a setup, a check of the
  // Game and an expected error. Ending on a result of 1 shows that the script ran to its last
  // line, also where SetCellFullName is refused.
  const testing::ConsoleCase cases[] = {
      {"SetZoneRespawns Zone 1\nKillQuestUpdates\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_TRUE(g.sim.zone_respawns.at(sample::ZONE_MIN10));
         EXPECT_EQ(g.kill_quest_updates, 1u);
       }},
      {"SettlerRef.SetMerchantContainer ChestRef\nDogRef.SetMerchantContainer RockRef\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_EQ(actor_entry(g, SETTLER_REF)->merchant_container, sample::CHEST_REF);
         EXPECT_EQ(actor_entry(g, DOG_REF), nullptr);  // not persistent
       }},
      {"SetNoActivationSound DoorSilent\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.no_activation_sound, SOUND); }},
      {"SetNoActivationSound DoorSilent\nClearNoActivationSound\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.no_activation_sound, std::nullopt); }},
      {"SetCellFullName Vault VaultName\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.name_messages.at(sample::INTERIOR), NAME_MESSAGE); }},
      {"SetCellFullName SampleCell VaultName\nset ActorsResult to 1", 1, {}, {},
       "SampleCell is an exterior cell: SetCellFullName refused"},
      {"SetFactionReaction Guards Traders 2\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.forms.faction_reactions.at(FACTION_A).at(FACTION_B), 2); }},
      {"SetLastExtDoorActivated RockRef\nSetLocationSpecificLoadScreensOnly 1\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // The rock is accepted, since the function stores the form without asking whether it is a
         // door.
         EXPECT_EQ(g.last_exterior_door, sample::ROCK_REF);
         EXPECT_TRUE(g.player.location_load_screens_only);
       }},
      // Only the faction that tracks crime stops being an enemy.
      {"ClearActorsFactionsPlayerEnemyFlag SettlerRef\nset ActorsResult to 1", 1,
       [](Game& g) { g.player.enemy_of = {FACTION_A, FACTION_B}; },
       [](Game& g) { EXPECT_EQ(g.player.enemy_of, (FormSet{FACTION_B})); }},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
