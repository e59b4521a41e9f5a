/*
 * Builds a small game with one placed actor and checks the order in which combat style sources are
 * tried, then the conditions for a living teammate. The checks set fields on the actor's entry and
 * ask again.
 */
#include "ziz/game/data/combat_style.hpp"

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId BASE = 0x8500, ACTOR = 0x8600, PACKAGE = 0x8700, PACKAGE_STYLE = 0x8801, OWN_STYLE = 0x8802,
                 BASE_STYLE = 0x8803, UNDEFINED = 0x88FF;

testing::RulesGame game() {
  return testing::rules_game({
      .data =
          [](snap::GameData& d) {
            d.actor_bases[BASE].signature = snap::NPC_SIGNATURE;
            d.actor_bases[BASE].combat_style = BASE_STYLE;
            // Indexing the map is enough to create each style's record; UNDEFINED is left out, so
            // an id of 0x88FF must be passed over.
            for (FormId style : {PACKAGE_STYLE, OWN_STYLE, BASE_STYLE}) d.combat_styles[style];
          },
      .world =
          [](snap::WorldData& w) {
            snap::PlacedRef p;
            p.signature = {'A', 'C', 'H', 'R'};
            p.base = BASE;
            p.set_cell(testing::sample::CELL);
            w.refs.emplace(ACTOR, p);
            w.cell_refs.append(testing::sample::CELL, ACTOR);
          },
  });
}

TEST(ActorCombatStyle, PackageThenActorThenBaseWhileDefined) {
  struct Case {
    std::optional<FormId> package_style, own_style;
    std::optional<FormId> expected;
  };
  const Case cases[] = {
      {PACKAGE_STYLE, OWN_STYLE, PACKAGE_STYLE},
      {UNDEFINED, OWN_STYLE, OWN_STYLE},
      {UNDEFINED, UNDEFINED, BASE_STYLE},
      {std::nullopt, std::nullopt, BASE_STYLE},
  };
  for (const Case& c : cases) {
    // A fresh game for each case keeps one case's package and entry from reaching the next.
    auto g = game();
    snap::PackageData package;
    package.combat_style = c.package_style;
    g->package_edits[PACKAGE] = package;
    ActorEntry& e = g->extra[ACTOR];
    e.current_package = PACKAGE;
    e.combat_style = c.own_style;
    EXPECT_EQ(actor_combat_style(*g, ACTOR), c.expected);
  }
  auto g = game();
  EXPECT_EQ(actor_combat_style(*g, ACTOR), BASE_STYLE);  // no entry: the base record alone
  // An id that names nothing in this world yields no style rather than a default.
  EXPECT_EQ(actor_combat_style(*g, 0xDEAD), std::nullopt);
}

TEST(ActorCombatStyle, LivingTeammates) {
  auto g = game();
  EXPECT_FALSE(is_living_teammate(*g, ACTOR));
  g->extra[ACTOR].teammate = true;
  EXPECT_TRUE(is_living_teammate(*g, ACTOR));
  g->extra[ACTOR].dead = true;
  EXPECT_FALSE(is_living_teammate(*g, ACTOR));
  // The player is refused even with the flag set, since the id is compared before the entry is
  // read.
  g->extra[PLAYER_REF].teammate = true;
  EXPECT_FALSE(is_living_teammate(*g, PLAYER_REF));
}

}  // namespace
}  // namespace ziz::game
