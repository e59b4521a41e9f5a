#include "ziz/game/extender/iteration/door_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "testing/data_fixture.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

// Worldspace SPACE holds OUT1 and OUT2. DEEP -> MID -> HALL -> OUT1 through
// one door each (and back). SHUT's only door is disabled; TWIN has two
// doors out, the lower id to OUT2; NOWHERE has no door; LOOSE's door leads
// nowhere until the game relinks it.
constexpr FormId SPACE = 0x9000, OUT1 = 0x9001, OUT2 = 0x9002;
constexpr FormId HALL = 0x9010, MID = 0x9011, DEEP = 0x9012, SHUT = 0x9013, TWIN = 0x9014, NOWHERE = 0x9015,
                 LOOSE = 0x9016, CLONED = 0x9017;
constexpr FormId DOOR = 0x9100, CHAIR = 0x9101;
constexpr FormId DEEP_OUT = 0x9201, MID_IN = 0x9202, MID_OUT = 0x9203, HALL_IN = 0x9204, HALL_OUT = 0x9205,
                 OUT1_IN = 0x9206, SHUT_OUT = 0x9207, TWIN_A = 0x9208, TWIN_B = 0x9209, OUT2_DOOR = 0x920A,
                 LOOSE_DOOR = 0x920B, SEAT = 0x920C, CLONED_DOOR = 0x920D;
constexpr FormId DOOR_CLONE = 0xFF000300;

DataParts world() {
  DataParts p;
  p.add_record(DOOR, "DOOR", {});
  p.add_record(CHAIR, "FURN", {});
  for (FormId c : {OUT1, OUT2}) p.world.cell_worldspaces.insert_or_assign(c, SPACE);
  auto door = [&](FormId id, FormId cell, FormId to) {
    snap::PlacedRef& r = p.place(id, DOOR, "REFR", cell);
    if (to != 0) r.extras.edit().teleport = snap::RefTeleport{to, {}, {}, false};
  };
  door(DEEP_OUT, DEEP, MID_IN);
  door(MID_IN, MID, DEEP_OUT);
  door(MID_OUT, MID, HALL_IN);
  door(HALL_IN, HALL, MID_OUT);
  door(HALL_OUT, HALL, OUT1_IN);
  door(OUT1_IN, OUT1, HALL_OUT);
  door(SHUT_OUT, SHUT, OUT1_IN);
  door(TWIN_B, TWIN, OUT1_IN);
  door(TWIN_A, TWIN, OUT2_DOOR);
  door(OUT2_DOOR, OUT2, TWIN_A);
  door(LOOSE_DOOR, LOOSE, 0);
  p.place(CLONED_DOOR, DOOR_CLONE, "REFR", CLONED).extras.edit().teleport = snap::RefTeleport{OUT1_IN, {}, {}, false};
  // Not a door, though it carries teleport data.
  p.place(SEAT, CHAIR, "REFR", NOWHERE).extras.edit().teleport = snap::RefTeleport{OUT1_IN, {}, {}, false};
  return p;
}

struct Doors : DataGame {
  Doors() : DataGame(world()) { EXPECT_TRUE(sim::set_enabled(game.sim, SHUT_OUT, false)); }
};

using Path = std::optional<std::vector<FormId>>;

TEST(DoorPaths, ToTheOutsideByTheFewestEnabledDoors) {
  Doors g;
  const std::pair<FormId, Path> cases[] = {
      {HALL, std::vector<FormId>{HALL_OUT}},
      {DEEP, std::vector<FormId>{DEEP_OUT, MID_OUT, HALL_OUT}},
      {SHUT, std::nullopt},     // its only door is disabled
      {TWIN, std::vector<FormId>{TWIN_A}},  // two ways out: the lower door id
      {NOWHERE, std::nullopt},  // teleport data on something that is no door
      {LOOSE, std::nullopt},
  };
  for (const auto& [start, expected] : cases) EXPECT_EQ(door_path_to_exterior(g.game, start), expected) << start;
}

// A door whose base is a TempCloneForm copy of a door leads out as any
// door does.
TEST(DoorPaths, ADoorOfAClonedBaseIsADoor) {
  Doors g;
  EXPECT_EQ(door_path_to_exterior(g.game, CLONED), std::nullopt);
  g.game.instance_parents.insert_or_assign(DOOR_CLONE, DOOR);
  EXPECT_EQ(door_path_to_exterior(g.game, CLONED), (Path{{CLONED_DOOR}}));
}

TEST(DoorPaths, ARelinkedDoorLeadsWhereTheGameSays) {
  Doors g;
  g.game.teleport_overrides.insert_or_assign(LOOSE_DOOR, TeleportOverride{OUT2_DOOR});
  EXPECT_EQ(door_path_to_exterior(g.game, LOOSE), (Path{{LOOSE_DOOR}}));
  // And a relinked door that led out now leads into DEEP.
  g.game.teleport_overrides.insert_or_assign(HALL_OUT, TeleportOverride{DEEP_OUT});
  EXPECT_EQ(door_path_to_exterior(g.game, HALL), std::nullopt);
}

TEST(DoorPaths, BetweenCellsAndTheSamePlace) {
  Doors g;
  const snap::WorldData& w = *g.game.sim.world_data;
  // Into the worldspace: the first door that reaches any of its cells.
  EXPECT_EQ(door_path_between(g.game, DEEP, OUT2), (Path{{DEEP_OUT, MID_OUT, HALL_OUT}}));
  EXPECT_EQ(door_path_between(g.game, OUT1, DEEP), (Path{{OUT1_IN, HALL_IN, MID_IN}}));
  EXPECT_EQ(door_path_between(g.game, OUT2, HALL), (Path{{OUT1_IN}}));  // the whole worldspace is listed
  EXPECT_EQ(door_path_between(g.game, DEEP, NOWHERE), std::nullopt);
  EXPECT_TRUE(same_place(w, OUT1, OUT2));
  EXPECT_TRUE(same_place(w, HALL, HALL));
  EXPECT_FALSE(same_place(w, HALL, MID));
  EXPECT_FALSE(same_place(w, HALL, OUT1));
}

TEST(DoorPaths, PositionsOfPlacedLiveAndPlayerReferences) {
  DataParts p = world();
  p.world.refs.at(SEAT).pos = {1, 2, 3};
  DataGame g(p);
  EXPECT_EQ(ref_position(g.game, SEAT), (Point3{1, 2, 3}));
  (*sim::ref_mut(g.game.sim, SEAT))->pos = {4, 5, 6};
  EXPECT_EQ(ref_position(g.game, SEAT), (Point3{4, 5, 6}));
  EXPECT_EQ(ref_position(g.game, 0x9FFF), std::nullopt);
  g.game.sim.live_refs.erase(PLAYER_REF);
  EXPECT_EQ(ref_position(g.game, PLAYER_REF), std::nullopt);
}

TEST(DoorPaths, PathLengthAndPoints) {
  EXPECT_TRUE(std::signbit(path_length({})));
  const double one = path_length({{5, 5, 5}});
  EXPECT_EQ(one, 0.0);
  EXPECT_TRUE(std::signbit(one));
  EXPECT_EQ(path_length({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}), 17.0);
  const std::vector<Point3> two{{1, 1, 1}, {2, 2, 2}};
  EXPECT_EQ(path_point(two, 1), (Point3{2, 2, 2}));
  EXPECT_EQ(path_point(two, 2), std::nullopt);
  EXPECT_EQ(path_point(two, -1), std::nullopt);
  EXPECT_EQ(path_point(std::nullopt, 0), std::nullopt);
}

// Geometry 10 units below the start of every ray on layer 2, terrain 30
// below on layer 1 except over x = 99.
struct Layers final : RayCastProvider {
  std::vector<std::uint8_t> layers;
  std::optional<RayHit> cast_ray(const std::array<float, 3>& from, const std::array<float, 3>&,
                                 std::uint8_t layer) override {
    layers.push_back(layer);
    if (layer == 2 && from[0] != 7) return RayHit{std::nullopt, 0, 0, {from[0], from[1], from[2] - 10}};
    if (layer == 1 && from[0] != 99) return RayHit{std::nullopt, 0, 0, {from[0], from[1], from[2] - 30}};
    return std::nullopt;
  }
};

TEST(DoorPaths, GroundHeightThroughTheProvider) {
  EXPECT_EQ(ground_height_below({0, 0, 100}, false), std::nullopt);  // no provider
  auto layers = std::make_shared<Layers>();
  ThreadHooks hooks;
  hooks.ray_cast = layers;
  const ScopedThreadHooks installed(hooks);
  EXPECT_EQ(ground_height_below({0, 0, 100}, false), 154.0f);  // 164 - 10
  EXPECT_EQ(layers->layers, (std::vector<std::uint8_t>{2}));
  EXPECT_EQ(ground_height_below({0, 0, 100}, true), 134.0f);
  EXPECT_EQ(ground_height_below({7, 0, 100}, false), 134.0f);  // no geometry: the terrain
  EXPECT_EQ(ground_height_below({99, 0, 100}, true), std::nullopt);
  EXPECT_EQ(layers->layers, (std::vector<std::uint8_t>{2, 1, 2, 1, 1}));
}

}  // namespace
}  // namespace ziz::game
