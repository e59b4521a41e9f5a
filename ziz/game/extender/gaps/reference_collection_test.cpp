#include "ziz/game/extender/gaps/reference_collection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;
using testing::sig;

// A 21 x 21 worldspace grid from (-10, -10) to (10, 10); cell (x, y) is
// GRID_CELL + (x + 10) * 32 + (y + 10). An interior cell beside it.
constexpr FormId SPACE = 0x7A000, GRID_CELL = 0x7B000, INTERIOR = 0x7AFFF;
constexpr FormId cell_at(int x, int y) { return GRID_CELL + static_cast<FormId>((x + 10) * 32 + (y + 10)); }
constexpr FormId NPC = 0x7C000, CREATURE = 0x7C001, GUN = 0x7C002, ROCK = 0x7C003, SLEEP_PLACE = 0x7C004;
// References in the centre cell (0, 0) unless said.
constexpr FormId NPC_REF = 0x7D000, CREATURE_REF = 0x7D001, GUN_REF = 0x7D002, TAKEN_GUN = 0x7D003,
                 MOVED_AWAY = 0x7D004, SLEEP_REF = 0x7D005;
constexpr FormId FAR_ROCK = 0x7D010, FAR_PERSISTENT = 0x7D011;  // in (3, 0)
constexpr FormId MOVED_IN = 0x7D020;                            // placed in (1, 0), moved to (0, 0)
constexpr FormId INTERIOR_ROCK = 0x7D030;

DataParts parts() {
  DataParts p;
  for (int x = -10; x <= 10; ++x)
    for (int y = -10; y <= 10; ++y) {
      p.world.cell_worldspaces.insert_or_assign(cell_at(x, y), SPACE);
      p.world.cell_grid[SPACE].insert_or_assign({x, y}, cell_at(x, y));
    }
  p.sim.form_types.insert_or_assign(NPC, sig("NPC_"));
  p.sim.form_types.insert_or_assign(CREATURE, sig("CREA"));
  p.sim.form_types.insert_or_assign(GUN, sig("WEAP"));
  p.sim.form_types.insert_or_assign(ROCK, sig("STAT"));
  p.sim.form_types.insert_or_assign(SLEEP_PLACE, sig("SLPD"));
  const FormId centre = cell_at(0, 0);
  p.place(NPC_REF, NPC, "ACHR", centre);
  p.place(CREATURE_REF, CREATURE, "ACRE", centre);
  p.place(GUN_REF, GUN, "REFR", centre);
  p.place(TAKEN_GUN, GUN, "REFR", centre);
  p.place(MOVED_AWAY, ROCK, "REFR", centre);
  p.place(SLEEP_REF, SLEEP_PLACE, "REFR", centre);
  p.place(FAR_ROCK, ROCK, "REFR", cell_at(3, 0));
  p.place(FAR_PERSISTENT, ROCK, "REFR", cell_at(3, 0)).set_persistent(true);
  p.place(MOVED_IN, ROCK, "REFR", cell_at(1, 0));
  p.place(INTERIOR_ROCK, ROCK, "REFR", INTERIOR);
  return p;
}

// The player stands in the centre cell; one gun was picked up, one rock
// carried off to (0, 2) and one brought into the centre.
struct Around : DataGame {
  Around() : DataGame(parts()) {
    (*sim::ref_mut(game.sim, PLAYER_REF))->cell = cell_at(0, 0);
    EXPECT_TRUE(sim::set_deleted(game.sim, TAKEN_GUN, true));
    (*sim::ref_mut(game.sim, MOVED_AWAY))->cell = cell_at(0, 2);
    (*sim::ref_mut(game.sim, MOVED_IN))->cell = cell_at(0, 0);
  }
};

TEST(CellsAround, CentreFirstThenTheSquareInGridOrder) {
  DataGame g(parts());
  const snap::WorldData& w = *g.game.sim.world_data;
  EXPECT_EQ(cells_around(w, cell_at(0, 0), 1),
            (std::vector<FormId>{cell_at(0, 0), cell_at(-1, -1), cell_at(-1, 0), cell_at(-1, 1), cell_at(0, -1),
                                 cell_at(0, 1), cell_at(1, -1), cell_at(1, 0), cell_at(1, 1)}));
  // At the grid's corner only the cells that exist.
  EXPECT_EQ(cells_around(w, cell_at(10, 10), 1),
            (std::vector<FormId>{cell_at(10, 10), cell_at(9, 9), cell_at(9, 10), cell_at(10, 9)}));
  EXPECT_EQ(cells_around(w, INTERIOR, 5), std::vector<FormId>{INTERIOR});
  EXPECT_EQ(cells_around(w, cell_at(0, 0), -3), std::vector<FormId>{cell_at(0, 0)});
  EXPECT_EQ(cells_around(w, cell_at(0, 0), 0), std::vector<FormId>{cell_at(0, 0)});
  // A cell the exterior map does not know stands alone too.
  EXPECT_EQ(cells_around(w, 0x12345, 3), std::vector<FormId>{0x12345});

  // Depth 20 is held to 8: 17 x 17 cells, all distinct, centre first.
  const std::vector<FormId> wide = cells_around(w, cell_at(0, 0), 20);
  ASSERT_EQ(wide.size(), 289u);
  EXPECT_EQ(wide.front(), cell_at(0, 0));
  EXPECT_EQ(std::set<FormId>(wide.begin(), wide.end()).size(), 289u);
  EXPECT_EQ(std::ranges::count(wide, cell_at(9, 0)), 0);
  EXPECT_EQ(std::ranges::count(wide, cell_at(8, -8)), 1);
}

TEST(CellsAround, AGridAtTheEdgeOfTheCoordinatesStaysUnwrapped) {
  DataParts p;
  constexpr FormId EDGE = 0x7E000, NEXT = 0x7E001;
  p.world.cell_worldspaces.insert_or_assign(EDGE, SPACE);
  p.world.cell_grid[SPACE].insert_or_assign({2147483647, 0}, EDGE);
  p.world.cell_grid[SPACE].insert_or_assign({-2147483648, 0}, NEXT);
  DataGame g(p);
  EXPECT_EQ(cells_around(*g.game.sim.world_data, EDGE, 1), std::vector<FormId>{EDGE});
}

TEST(RefMatchesTypeCode, ActorsItemsAndFormTypeNumbers) {
  Around g;
  struct Case {
    std::uint64_t code;
    FormId ref;
    bool matches;
  };
  const Case cases[] = {
      {0, ROCK, true},           {0, FAR_ROCK, true},        {200, NPC_REF, true},  {200, CREATURE_REF, true},
      {200, PLAYER_REF, true},   {200, GUN_REF, false},      {201, GUN_REF, true},  {201, NPC_REF, false},
      {201, FAR_ROCK, false},    {120, SLEEP_REF, true},     {120, FAR_ROCK, false}, {40, GUN_REF, true},
      {41, GUN_REF, false},      {200, 0x7DFFF, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ref_matches_type_code(g.game, c.ref, c.code), c.matches) << c.code << " " << std::hex << c.ref;
}

TEST(CollectRefs, ThePlayersCellFilteredByTypeAndTaking) {
  Around g;
  struct Case {
    std::uint64_t code;
    std::int64_t depth;
    bool taken;
    std::vector<FormId> refs;
  };
  const Case cases[] = {
      // The player is never listed, the rock carried off is not, the one brought in is.
      {0, 0, false, {NPC_REF, CREATURE_REF, GUN_REF, SLEEP_REF, MOVED_IN}},
      {0, 0, true, {NPC_REF, CREATURE_REF, GUN_REF, TAKEN_GUN, SLEEP_REF, MOVED_IN}},
      {200, 0, false, {NPC_REF, CREATURE_REF}},
      {201, 0, true, {GUN_REF, TAKEN_GUN}},
      {120, 0, false, {SLEEP_REF}},
      {7, 0, false, {}},
      // Several cells: cell by cell in grid order. Three cells away is
      // outside the loaded area: only the persistent rock there.
      {0, 3, false, {NPC_REF, CREATURE_REF, GUN_REF, SLEEP_REF, MOVED_IN, MOVED_AWAY, FAR_PERSISTENT}},
      {201, 3, true, {GUN_REF, TAKEN_GUN}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(collect_refs(g.game, false, 0, c.code, c.depth, c.taken), c.refs)
        << c.code << " depth " << c.depth << " taken " << c.taken;
}

TEST(CollectRefs, AGivenCellAndTheLoadedArea) {
  Around g;
  // Within the loaded area every reference of the cell counts.
  EXPECT_EQ(collect_refs(g.game, true, cell_at(0, 2), 0, 0, false), std::vector<FormId>{MOVED_AWAY});
  EXPECT_EQ(collect_refs(g.game, true, cell_at(1, 0), 0, 0, false), std::vector<FormId>{});
  // Outside it only persistent ones, on the one-cell and the several-cell walk.
  EXPECT_EQ(collect_refs(g.game, true, cell_at(3, 0), 0, 0, false), std::vector<FormId>{FAR_PERSISTENT});
  EXPECT_EQ(collect_refs(g.game, true, cell_at(3, 0), 0, 1, false), std::vector<FormId>{FAR_PERSISTENT});
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->cell = cell_at(3, 1);
  EXPECT_EQ(collect_refs(g.game, true, cell_at(3, 0), 0, 0, false), (std::vector<FormId>{FAR_ROCK, FAR_PERSISTENT}));
  // An interior cell's walk is one cell whatever the depth.
  EXPECT_EQ(collect_refs(g.game, true, INTERIOR, 0, 4, false), std::vector<FormId>{});
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->cell = INTERIOR;
  EXPECT_EQ(collect_refs(g.game, true, INTERIOR, 0, 4, false), std::vector<FormId>{INTERIOR_ROCK});
}

TEST(CollectRefs, NoCellGivenAndThePlayerInNone) {
  Around g;
  (*sim::ref_mut(g.game.sim, PLAYER_REF))->cell = std::nullopt;
  EXPECT_EQ(collect_refs(g.game, false, cell_at(0, 0), 0, 2, true), std::vector<FormId>{});
  // A given cell is still walked, all of it outside any loaded area.
  EXPECT_EQ(collect_refs(g.game, true, cell_at(3, 0), 0, 0, false), std::vector<FormId>{FAR_PERSISTENT});
}

}  // namespace
}  // namespace ziz::game
