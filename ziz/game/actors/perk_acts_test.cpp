/*
 * Checks that a perk act shows its idle and sound at once while its effect waits for the game time
 * to pass its end. The fixture supplies just the idles and sounds that the code looks up by editor
 * id, and each test builds its own game from them and moves game.time by hand.
 */
#include "ziz/game/actors/perk_acts.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;

constexpr FormId CANNIBAL_IDLE = 0x7D00, SANDMAN_FLOOR = 0x7D02;
// Numbered so that the child without a usable file has the lowest id of the three; choosing by id
// alone would take it.
constexpr FormId FLOOR_LATE = 0x7D05, FLOOR_EARLY = 0x7D04, FLOOR_NO_FILE = 0x7D03;
constexpr FormId CANNIBAL_SOUND = 0x7D10, SANDMAN_SOUND = 0x7D11;

snap::IdleData idle(const char* file) {
  snap::IdleData d;
  // A null file leaves the field unset, as for a root that only groups its children.
  if (file != nullptr) d.animation_file = file;
  return d;
}

class PerkActs : public ::testing::Test {
 protected:
  testing::ActorParts parts;
  PerkActs() {
    parts.name(CANNIBAL_IDLE, "StartCannibal", "IDLE");
    parts.name(SANDMAN_FLOOR, "SandManFloor", "IDLE");
    parts.name(CANNIBAL_SOUND, "NPCHumanPerkCannibal", "SOUN");
    parts.name(SANDMAN_SOUND, "NPCHumanPerkMrSandman", "SOUN");
    for (FormId id : {FLOOR_LATE, FLOOR_EARLY, FLOOR_NO_FILE}) parts.set_type(id, "IDLE");
    parts.data.idles[CANNIBAL_IDLE] = idle("Characters\\Cannibal.kf");
    parts.data.idles[SANDMAN_FLOOR] = idle(nullptr);
    parts.data.idles[FLOOR_LATE] = idle("Characters\\SandmanB.KF");
    parts.data.idles[FLOOR_EARLY] = idle("Characters\\SandmanA.kf");
    // It has a file, but a .nif and not a .kf animation, so it must not become a candidate.
    parts.data.idles[FLOOR_NO_FILE] = idle("Characters\\Sandman.nif");
    // Only the floor root exists; its children are listed out of id order.
    parts.data.idles_by_parent[SANDMAN_FLOOR] = {FLOOR_LATE, FLOOR_NO_FILE, FLOOR_EARLY};
  }
  // Searches all recent sounds, since the act's sound need not be the last one.
  static bool played(const Game& g, FormId emitter, FormId sound) {
    return std::ranges::any_of(g.recent_sounds,
                               [&](const SoundRequest& r) { return r.emitter == emitter && r.sound == sound; });
  }
};

// The settler eats and the dog is the body, so both idle and sound must belong to the settler. The
// act itself stays queued.
TEST_F(PerkActs, ACannibalMealPlaysItsIdleAndSoundAtOnce) {
  testing::DataGame g(parts);
  cannibal_check(g.game, DOG_REF, SETTLER_REF);
  ASSERT_FALSE(g.game.pending_idles.empty());
  EXPECT_EQ(g.game.pending_idles.back(), (PendingIdle{SETTLER_REF, CANNIBAL_IDLE, IDLE_BY_SCRIPT, IDLE_MODE_DEFAULT}));
  EXPECT_TRUE(played(g.game, SETTLER_REF, CANNIBAL_SOUND));
  EXPECT_EQ(g.game.perk_acts.size(), 1u);
}

TEST_F(PerkActs, ASandmanKillTakesTheFirstFloorIdleWithAnAnimationAndKillsLater) {
  testing::DataGame g(parts);
  // Not asleep: nothing at all, not even the sound.
  EXPECT_FALSE(sandman_check(g.game, SETTLER_REF, PLAYER_REF));
  EXPECT_FALSE(played(g.game, PLAYER_REF, SANDMAN_SOUND));

  // Marker 1 is within the accepted 1 to 9 and 3 is the sleeping state; sandman_check does not
  // look at the furniture reference.
  actor_entry_mut(g.game, SETTLER_REF).furniture = FurnitureUse{0x1234, 1, 3};
  // The act then ends at 50 + 5.967 = 55.967, between the two times tried below.
  g.game.time = 50;
  ASSERT_TRUE(sandman_check(g.game, SETTLER_REF, PLAYER_REF));
  ASSERT_FALSE(g.game.pending_idles.empty());
  // Of the children 0x7D05, 0x7D03 and 0x7D04, the second drops out for its file, and 0x7D04 is
  // the lower of the rest.
  EXPECT_EQ(g.game.pending_idles.back().idle, FLOOR_EARLY);
  EXPECT_EQ(g.game.pending_idles.back().actor, PLAYER_REF);
  EXPECT_TRUE(played(g.game, PLAYER_REF, SANDMAN_SOUND));

  // The kill waits for the act's end, then counts as a perk kill.
  g.game.time = 55;
  run_due_perk_actions(g.game);
  EXPECT_FALSE(actor_entry(g.game, SETTLER_REF)->dead);
  // Past 55.967, so the same call that did nothing at 55 now kills.
  g.game.time = 56;
  run_due_perk_actions(g.game);
  EXPECT_TRUE(actor_entry(g.game, SETTLER_REF)->dead);
  EXPECT_EQ(actor_entry(g.game, SETTLER_REF)->killer, PLAYER_REF);
  EXPECT_EQ(actor_entry(g.game, SETTLER_REF)->death_cause, 2);
}

}  // namespace
}  // namespace ziz::game
