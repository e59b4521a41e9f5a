/*
 * Checks the cell, marker and moon lookups, partly on hand-filled maps and partly on a small game
 * with four placed references. The tests lean on near misses and edge values: coordinates outside
 * 32 bits, editor ids that are almost right, folders that merely contain the word. The marker walk
 * shares one position across its calls, so their order matters.
 */
#include "ziz/game/extender/jip_shared/cell_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId CELL = 0x7F00, NORTH = 0x7F01, LONGER = 0x7F02, STATIC = 0x7F03;
constexpr FormId NORTH_REF = 0x7F10, LONGER_REF = 0x7F11, OTHER_REF = 0x7F12, NORTH_REF_2 = 0x7F13;

TEST(GridCellAt, CoordinatesAreCutTowardZero) {
  snap::CellGrid grid;
  grid.insert_or_assign({3, 0}, 0x10u);
  grid.insert_or_assign({-1, 2}, 0x11u);
  grid.insert_or_assign({0, 0}, 0x12u);
  // This cell sits at a corner of the 32-bit range, where coordinates too large for it must end
  // up.
  grid.insert_or_assign({2147483647, -2147483648}, 0x13u);
  EXPECT_EQ(grid_cell_at(3.9, -0.5, grid), 0x10u);
  // -1.99 becomes -1; rounding down would look for -2 and miss the cell.
  EXPECT_EQ(grid_cell_at(-1.99, 2.5, grid), 0x11u);
  // NaN becomes 0 on both axes and so finds the cell at 0, 0.
  EXPECT_EQ(grid_cell_at(NAN, NAN, grid), 0x12u);
  EXPECT_EQ(grid_cell_at(1e20, -1e20, grid), 0x13u);
  EXPECT_EQ(grid_cell_at(4, 0, grid), std::nullopt);
}

TEST(MoonTexturePath, PhasesByName) {
  EXPECT_EQ(moon_texture_path(0), "\\Textures\\Sky\\Masser_full.dds");
  // Phase 5 follows the unnamed new moon, so this also shows that the later names keep their
  // index.
  EXPECT_EQ(moon_texture_path(5), "\\Textures\\Sky\\Masser_one_wax.dds");
  EXPECT_EQ(moon_texture_path(7), "\\Textures\\Sky\\Masser_three_wax.dds");
  EXPECT_EQ(moon_texture_path(4), "");
}

// NORTH spells the wanted id in mixed case, and LONGER begins with it but goes on, to show that a
// matching prefix is not enough.
DataParts parts() {
  DataParts p;
  p.data.editor_ids[NORTH] = "NORTHmarker";
  p.data.editor_ids[LONGER] = "NorthMarkerB";
  p.data.editor_ids[STATIC] = "Rock";
  // The 1.5 stands in the third slot, the z rotation that ref_heading reads.
  p.place(NORTH_REF, NORTH, "REFR", CELL).rot = {0, 0, 1.5f};
  p.place(LONGER_REF, LONGER, "REFR", CELL);
  p.place(OTHER_REF, STATIC, "REFR", CELL);
  p.place(NORTH_REF_2, NORTH, "REFR", CELL);
  return p;
}

TEST(FindNorthMarker, ExactEditorIdInAnyCaseAndTheWalkGoesOn) {
  DataGame g(parts());
  // 0x7FFF is not placed, so it has no base to resolve and is passed over, as are the longer id
  // and the rock.
  const std::vector<FormId> refs{0x7FFF, LONGER_REF, OTHER_REF, NORTH_REF, NORTH_REF_2};
  std::size_t at = 0;
  EXPECT_EQ(find_north_marker(refs, at, g.game), (NorthMarker{true, NORTH_REF}));
  // The match was at index 3, so the position stands one past it.
  EXPECT_EQ(at, 4u);
  EXPECT_EQ(find_north_marker(refs, at, g.game), (NorthMarker{true, NORTH_REF_2}));
  // No match is left, so the walk runs to the end and gives the default result.
  EXPECT_EQ(find_north_marker(refs, at, g.game), (NorthMarker{}));
  EXPECT_EQ(at, refs.size());

  EXPECT_FLOAT_EQ(*ref_heading(g.game.sim, NORTH_REF), 1.5f);
  // Reading the heading above is what makes the placed reference live, so this check has to come
  // after it.
  EXPECT_TRUE(g.game.sim.is_live(NORTH_REF));
  EXPECT_EQ(ref_heading(g.game.sim, 0x7FFF), std::nullopt);
}

TEST(CellBuffer, BufferedAndLoadedCellsOnce) {
  DataGame g(DataParts{});
  EXPECT_TRUE(buffered_cells(g.game).empty());
  // A failed test still carries the cell that was asked for; id 0 is the answer when no cell was
  // given.
  EXPECT_EQ(buffered_cell(5, g.game), (FormTest{false, 5}));
  g.game.loaded_cells = {5, 9};
  // Cell 9 is in both sets and must come out once.
  g.game.buffered_cell_ids = {9, 2};
  EXPECT_EQ(buffered_cells(g.game), (std::set<FormId>{2, 5, 9}));
  for (FormId cell : {2u, 5u, 9u}) EXPECT_TRUE(is_cell_buffered(g.game, cell)) << cell;
  EXPECT_FALSE(is_cell_buffered(g.game, 3));
  EXPECT_EQ(buffered_cell(2, g.game), (FormTest{true, 2}));
  EXPECT_EQ(buffered_cell(std::nullopt, g.game), (FormTest{}));
}

TEST(WorldspacePersistentCell, ByWorldspace) {
  snap::WorldData world;
  world.worldspace_persistent_cells.insert_or_assign(0x3C, 0x3D);
  EXPECT_EQ(worldspace_persistent_cell(world, 0x3C), 0x3Du);
  // 0x3D is the persistent cell here, not a worldspace, and the map is not searched backwards.
  EXPECT_EQ(worldspace_persistent_cell(world, 0x3D), std::nullopt);
}

TEST(IsMarkerModel, FileNameOrMarkersFolder) {
  // The near misses are SkyMarker.nif, which holds the word but does not start with it, and
  // markersfolder and mymarkers, which are other folder names.
  const std::pair<const char*, bool> cases[] = {
      {"Markers\\Door.nif", true},          {"meshes/markers/x.nif", true},    {"Clutter\\MarkerX.NIF", true},
      {"marker.nif", true},                  {"Clutter\\SkyMarker.nif", false}, {"markersfolder\\a.nif", false},
      {"clutter\\mymarkers\\a.nif", false}, {"", false},                 {"meshes/dungeons/MARKERS/x.nif", true},
      {"markerheading.nif", true},
  };
  for (const auto& [path, is] : cases) EXPECT_EQ(is_marker_model(path), is) << path;
}

// The four forms have an editor id alone, a model and an editor id that disagree, a model alone,
// and neither.
TEST(IsInternalMarker, OverrideThenModelThenEditorId) {
  constexpr FormId NAMED = 0x7F20, MODELLED = 0x7F21, PLAIN_MODEL = 0x7F22, BARE = 0x7F23;
  DataParts p;
  p.data.editor_ids[NAMED] = "XMarkerHeading";
  p.data.editor_ids[MODELLED] = "CampMarker";
  p.add_record(MODELLED, "STAT", {{"MODL", R"("Rocks\\Rock01.nif")"}});
  p.add_record(PLAIN_MODEL, "STAT", {{"MODL", R"("Markers\\Spot.nif")"}});
  DataGame g(p);
  EXPECT_TRUE(is_internal_marker(g.game, NAMED));
  EXPECT_FALSE(is_internal_marker(g.game, MODELLED));  // the model decides over the editor id
  EXPECT_TRUE(is_internal_marker(g.game, PLAIN_MODEL));
  EXPECT_FALSE(is_internal_marker(g.game, BARE));
  // Overrides are tried in both directions: false beats the editor id that says marker, and true
  // marks the form that has nothing else to go by.
  g.game.internal_marker_overrides[NAMED] = false;
  g.game.internal_marker_overrides[BARE] = true;
  EXPECT_FALSE(is_internal_marker(g.game, NAMED));
  EXPECT_TRUE(is_internal_marker(g.game, BARE));
}

}  // namespace
}  // namespace ziz::game
