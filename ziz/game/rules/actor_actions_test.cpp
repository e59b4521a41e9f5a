/*
 * Walks one game through storing actions for two actors and asking for them again, first for plain
 * orders and then for orders bound to a package. The test sets the finished flag, the package
 * records and the combat commitment directly in the game's maps, since the query reads them
 * afresh.
 */
#include "ziz/game/rules/actor_actions.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId A = 0x00C00001, B = 0x00C00002, PACKAGE = 0x00C10001, KEEPING = 0x00C10002;

TEST(ActorActions, SerialsRiseAndFinishedOrLapsedActionsAreNone) {
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;
  UseWeaponOrder order;
  order.state_flag = true;
  set_actor_action(game, A, order);
  order.shots = 3;
  set_actor_action(game, A, order);
  set_actor_action(game, B, order);
  ASSERT_NE(actor_action(game, A), nullptr);
  EXPECT_EQ(actor_action(game, A)->shots, 3u);  // the second replaced the first
  EXPECT_EQ(actor_action(game, A)->serial + 1, actor_action(game, B)->serial);
  EXPECT_FALSE(actor_action(game, B)->state_flag);
  // Finishing hides the action from the query, yet its entry stays in the map.
  game.use_weapon_orders.at(B).finished = true;
  EXPECT_EQ(actor_action(game, B), nullptr);
  EXPECT_TRUE(game.use_weapon_orders.contains(B));

  // A package's action: in force outside combat whatever the package; in
  // combat only when its package keeps it (flag bit 26).
  snap::PackageData keeping;
  keeping.flags = 0x4000000;
  game.package_edits.insert_or_assign(KEEPING, keeping);
  game.package_edits.insert_or_assign(PACKAGE, snap::PackageData{});
  struct Case {
    FormId package;
    bool in_combat;
    bool in_force;
  };
  // No record is stored for 0x00C1FFFF. Outside combat the package is not looked at, and in combat
  // a missing record counts like one without the flag.
  const Case cases[] = {
      {PACKAGE, false, true}, {0x00C1FFFF, false, true}, {PACKAGE, true, false},
      {KEEPING, true, true},  {0x00C1FFFF, true, false},
  };
  for (const Case& c : cases) {
    UseWeaponOrder bound;
    bound.kind = ACTION_BY_PACKAGE;
    bound.package = c.package;
    set_actor_action(game, A, bound);
    game.awareness[A].committed = c.in_combat;
    EXPECT_EQ(actor_action(game, A) != nullptr, c.in_force) << std::hex << c.package << " " << c.in_combat;
  }
}

}  // namespace
}  // namespace ziz::game
