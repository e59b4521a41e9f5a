#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using namespace ziz::testing;

constexpr FormId SOUND = 0x7A00;

std::unique_ptr<CookedGame> edit_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.editor_ids.emplace(SOUND, "DoorSilent");
  data.forms_by_editor_id.emplace("doorsilent", SOUND);
  snap::WorldData world = sample_game_world_data();
  world.refs.at(sample::CHEST_REF).flags |= snap::REF_FLAG_PERSISTENT;
  return written_cooked_game(sample_game_sim_data(), world, data, sample_records(1));
}

class WorldEditFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = edit_game();
  Game game = cooked->new_game();
};

TEST_F(WorldEditFunctions, ZoneRespawns) {
  const FormId zone = sample::ZONE_MIN10, other = sample::ZONE_MATCH;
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
  actor_entry_mut(game, trader).merchant_container_cleared = true;
  call_function(game, "SetMerchantContainer", {ref_arg(sample::CHEST_REF)}, trader);
  EXPECT_EQ(actor_entry(game, trader)->merchant_container, sample::CHEST_REF);
  EXPECT_FALSE(actor_entry(game, trader)->merchant_container_cleared);
  EXPECT_EQ(call_function(game, "SetMerchantContainer", {ref_arg(sample::CHEST_REF)}).error, "no calling reference");
}

TEST_F(WorldEditFunctions, ActivationSoundAndCounters) {
  call_function(game, "SetNoActivationSound", {text_arg("doorSILENT")});
  EXPECT_EQ(game.player.no_activation_sound, SOUND);
  EXPECT_EQ(call_function(game, "SetNoActivationSound", {text_arg("Nothing")}).error,
            "no form has the editor ID Nothing");
  call_function(game, "SetNoActivationSound", {ref_arg(0x7A01)});
  EXPECT_EQ(game.player.no_activation_sound, 0x7A01u);
  call_function(game, "ClearNoActivationSound");
  EXPECT_EQ(game.player.no_activation_sound, std::nullopt);
  const std::uint64_t before = game.kill_quest_updates;
  for (int i = 0; i < 3; ++i) call_function(game, "KillQuestUpdates");
  EXPECT_EQ(game.kill_quest_updates, before + 3);
}

}  // namespace
}  // namespace ziz::game
