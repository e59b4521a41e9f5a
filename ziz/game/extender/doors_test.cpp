/*
 * Checks both paths of the door search on a small world: two cells sharing one worldspace, a third
 * alone in another, and an interior cell.
 */
#include "ziz/game/extender/doors.hpp"

#include <gtest/gtest.h>

#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/cells.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::sample::CELL;
using testing::sample::CELL_WEST;
using testing::sample::INTERIOR;
constexpr FormId WS = 0x3100, OTHER_WS = 0x3101, LONELY_CELL = 0x2100, DOOR_EAST = 0x8A01, DOOR_WEST = 0x8A02,
                 TABLED = 0x8A03, PLAIN = 0x8A04;

void place(snap::WorldData& w, FormId ref, FormId cell, bool teleports) {
  snap::PlacedRef p;
  p.signature = {'R', 'E', 'F', 'R'};
  p.set_cell(cell);
  // A default RefTeleport is enough, because the search tests only whether one is present.
  if (teleports) p.extras.edit().teleport = snap::RefTeleport{};
  w.refs.emplace(ref, p);
  w.cell_refs.append(cell, ref);
}

testing::RulesGame game() {
  return testing::rules_game({.world = [](snap::WorldData& w) {
    w.cell_worldspaces[CELL] = WS;
    w.cell_worldspaces[CELL_WEST] = WS;
    // This cell gets a worldspace but no references, so its expected answer is an empty list.
    w.cell_worldspaces[LONELY_CELL] = OTHER_WS;
    place(w, DOOR_EAST, CELL, true);
    place(w, DOOR_WEST, CELL_WEST, true);
    w.cell_refs.append(CELL, DOOR_WEST);  // listed in two cells of the worldspace
    place(w, TABLED, CELL_WEST, false);
    place(w, PLAIN, CELL, false);
  }});
}

TEST(DoorSearch, AnExteriorCellStandsForItsWorldspace) {
  auto g = game();
  // TABLED was placed without teleport data, so only this table entry makes it count as a door.
  g->teleport_overrides[TABLED] = TeleportOverride{.door = DOOR_EAST};
  const std::vector<FormId> doors{DOOR_EAST, DOOR_WEST, TABLED};
  EXPECT_EQ(teleport_door_refs(*g, CELL), doors);
  EXPECT_EQ(teleport_door_refs(*g, CELL_WEST), doors);
  EXPECT_TRUE(teleport_door_refs(*g, LONELY_CELL).empty());
}

TEST(DoorSearch, AnyOtherCellGivesWhatStandsInIt) {
  auto g = game();
  const std::vector<FormId> inside = teleport_door_refs(*g, INTERIOR);
  // The same call with the same flag gives the same list, so no teleport filter applies here.
  EXPECT_EQ(inside, cell_references(*g, INTERIOR, false));
  EXPECT_EQ(inside, (std::vector<FormId>{testing::sample::SAFE_REF}));
}

}  // namespace
}  // namespace ziz::game
