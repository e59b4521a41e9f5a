#include "ziz/game/state/door_routes.hpp"
#include "ziz/game/state/teleport_paths.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

constexpr FormId WORLD = 0x3C, WORLD_2 = 0x3D, CELL_A = 0x7A00, CELL_B = 0x7A01, CELL_C = 0x7A02;
constexpr FormId D1 = 0x7B01, D2 = 0x7B02, D3 = 0x7B03, LOCKED = 0x7B04, GONE = 0x7B05, D6 = 0x7B06;

DoorPlace outside(FormId w) { return {true, w}; }
DoorPlace inside(FormId c) { return {false, c}; }

struct DoorRoutes : ::testing::Test {
  static testing::DataParts parts() {
    testing::DataParts p;
    for (FormId door : {D1, D2, D3, GONE, D6}) p.place(door, sample::ROCK, "REFR", sample::CELL);
    auto& locked = p.place(LOCKED, sample::ROCK, "REFR", sample::CELL);
    locked.set_lock(snap::RefLock{});
    return p;
  }
  testing::DataGame g{parts()};
  const sim::World& world = g.game.sim;
};

TEST_F(DoorRoutes, ShortestRouteFromTheOpenWorld) {
  DoorLinks links;
  links[outside(WORLD)] = {{D1, inside(CELL_A)}};
  links[inside(CELL_A)] = {{D2, inside(CELL_B)}, {D1, outside(WORLD)}};
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_B, false), D1);
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_A, false), D1);
  EXPECT_EQ(first_door_toward_cell(links, world, WORLD, CELL_B, false), std::nullopt);  // an exterior target
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_C, false), std::nullopt);

  // A locked door is passed over while an open route exists, however long.
  links[outside(WORLD_2)] = {{LOCKED, inside(CELL_B)}};
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_B, false), D1);
  links[outside(WORLD)] = {{D3, inside(CELL_C)}};  // no way on from C
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_B, false), LOCKED);  // only the locked one is left
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_B, true), LOCKED);

  // A deleted or disabled door is never used.
  links.clear();
  links[outside(WORLD)] = {{GONE, inside(CELL_A)}, {D6, inside(CELL_A)}};
  ASSERT_TRUE(sim::set_deleted(g.game.sim, GONE, true));
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_A, true), D6);
  ASSERT_TRUE(sim::set_enabled(g.game.sim, D6, false));
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_A, true), std::nullopt);

  // A door the world keeps no state for is not reported disabled: it stays usable.
  constexpr FormId UNKNOWN_DOOR = 0x7B07;
  links[outside(WORLD)].push_back({UNKNOWN_DOOR, inside(CELL_A)});
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_A, false), UNKNOWN_DOOR);
  EXPECT_EQ(first_door_toward_cell(links, world, std::nullopt, CELL_A, true), UNKNOWN_DOOR);
}

TEST_F(DoorRoutes, RoutesEndAtEightDoors) {
  // A chain of cells 1 .. 9 behind doors 1 .. 9 from the worldspace.
  DoorLinks links;
  links[outside(WORLD)] = {{1, inside(0x100 + 1)}};
  for (FormId i = 1; i < 9; ++i) links[inside(0x100 + i)] = {{i + 1, inside(0x100 + i + 1)}};
  const auto every = [](const sim::World&, FormId) { return true; };
  const std::vector<DoorPlace> starts{outside(WORLD)};
  EXPECT_EQ(door_route_search(links, world, starts, inside(0x100 + 8), every), 1u);
  EXPECT_EQ(door_route_search(links, world, starts, inside(0x100 + 9), every), std::nullopt);
  // Among equal routes the first start wins; a test failing keeps the place open.
  links[outside(WORLD_2)] = {{50, inside(0x100 + 1)}};
  const std::vector<DoorPlace> both{outside(WORLD_2), outside(WORLD)};
  EXPECT_EQ(door_route_search(links, world, both, inside(0x100 + 3), every), 50u);
  const auto not_50 = [](const sim::World&, FormId d) { return d != 50; };
  EXPECT_EQ(door_route_search(links, world, both, inside(0x100 + 3), not_50), 1u);
}

// An objective's path walks the same doors: the whole route comes back, a
// locked door only when locks are ignored, a deleted or disabled one never.
// The routes to every place take doors through the same live and unlocked
// tests as the quest-target route.
TEST_F(DoorRoutes, TeleportPathsTakeTheSameDoors) {
  DoorLinks links;
  links[outside(WORLD)] = {{LOCKED, inside(CELL_B)}, {D1, inside(CELL_A)}};
  links[inside(CELL_A)] = {{D2, inside(CELL_B)}};
  using Path = std::optional<std::vector<FormId>>;
  const auto route = [&](DoorPlace start, DoorPlace goal, bool ignore_locks) -> Path {
    const auto routes = teleport_paths(links, world, start, ignore_locks);
    const auto it = routes.find(goal);
    return it == routes.end() ? std::nullopt : Path{it->second};
  };
  EXPECT_EQ(route(outside(WORLD), inside(CELL_B), false), (Path{{D1, D2}}));
  EXPECT_EQ(route(outside(WORLD), inside(CELL_B), true), (Path{{LOCKED}}));
  EXPECT_EQ(route(inside(CELL_B), inside(CELL_B), false), (Path{std::vector<FormId>{}}));
  ASSERT_TRUE(sim::set_enabled(g.game.sim, D2, false));
  EXPECT_EQ(route(outside(WORLD), inside(CELL_B), false), std::nullopt);
  ASSERT_TRUE(sim::set_deleted(g.game.sim, LOCKED, true));
  EXPECT_EQ(route(outside(WORLD), inside(CELL_B), true), std::nullopt);
}

}  // namespace
}  // namespace ziz::game
