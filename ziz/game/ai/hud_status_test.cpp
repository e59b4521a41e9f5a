/*
 * Checks player_hud_status against games whose state is set by hand: first an untouched game
 * against a busy one, then the list of equipped items and the rule for being in combat.
 */
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/ai/hud_status.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId RAIDER = testing::sample::RAIDER_REF;

TEST(HudStatus, ASnapshotOfThePlayersSituation) {
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;
  const PlayerHudStatus quiet = player_hud_status(game);
  EXPECT_EQ(quiet, PlayerHudStatus{});  // no entry, no states: all off

  game.menu = 1002;
  game.player.controls_disabled[0] = true;
  game.movement_states[PLAYER_REF][2] = 1;
  // The raider's zero in the same slot shows that sneaking is read from the player's own entry.
  game.movement_states[RAIDER][2] = 0;
  game.player_aiming = 1;
  actor_entry_mut(game, PLAYER_REF).weapon_out = true;
  game.first_person = true;
  const PlayerHudStatus busy = player_hud_status(game);
  EXPECT_TRUE(busy.in_menu);
  // Setting the first disabled control alone gives bit 0, hence 1.
  EXPECT_EQ(busy.movement_disabled, 1);
  EXPECT_TRUE(busy.sneaking);
  EXPECT_TRUE(busy.aiming);
  EXPECT_TRUE(busy.weapon_out);
  EXPECT_TRUE(busy.first_person);
  EXPECT_FALSE(quiet.in_menu);  // a snapshot taken before keeps its value

  // The menu is closed first, so the dialogue alone has to make in_menu true.
  game.menu.reset();
  game.dialogue = DialogueState{};
  EXPECT_TRUE(player_hud_status(game).in_menu);
}

TEST(HudStatus, EquippedItemsAndCombat) {
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;
  auto live = sim::ref_mut(game.sim, PLAYER_REF);
  ASSERT_TRUE(live);
  (*live)->inventory = sim::Inventory{};
  (*live)->inventory->equipped_index = {0x100, 0x101, 0x101};
  EXPECT_EQ(player_hud_status(game).equipped, (std::vector<FormId>{0x100, 0x101}));

  struct Case {
    std::optional<FormId> fights;
    bool detects_player;
    bool in_fighting;
    bool in_combat;
  };
  // The raider must be in the fighting set and also either fight the player or have him among its
  // targets; the last case fails for want of the first condition.
  const Case cases[] = {
      {PLAYER_REF, false, true, true},
      {std::nullopt, true, true, true},   // detecting the player is enough
      {0x999, false, true, false},        // fighting someone else
      {PLAYER_REF, false, false, false},  // not in combat at all
  };
  for (const Case& c : cases) {
    // The cases share one game, so what the previous case left is cleared first.
    game.fighting.clear();
    game.awareness.clear();
    Awareness& a = game.awareness[RAIDER];
    a.fighting = c.fights;
    if (c.detects_player) a.targets[PLAYER_REF] = {};
    if (c.in_fighting) game.fighting.insert(RAIDER);
    EXPECT_EQ(player_hud_status(game).in_combat, c.in_combat);
  }
}

}  // namespace
}  // namespace ziz::game
