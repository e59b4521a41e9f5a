/*
 * Checks the names and phrases for a reference's location in a world with two interiors, three
 * exterior cells and a handful of map markers. The markers are laid out so that each filter of the
 * nearest-marker search has one that would win without it. Tests then add script names and live
 * states over this data, and later expectations build on those changes.
 */
#include "ziz/game/extender/jip_shared/location_names.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::DataGame;
using testing::DataParts;

constexpr FormId ROOM = 0x8300, NAMELESS_ROOM = 0x8301, MEADOW = 0x8302, PLAIN = 0x8303, DESERT = 0x8304;
constexpr FormId WORLD = 0x8310, OTHER_WORLD = 0x8311, REGION = 0x8320, BLANK_REGION = 0x8321, ROCK = 0x8330;
constexpr FormId MARKER_A = 0x8340, MARKER_B = 0x8341, MARKER_NEAR = 0x8342, MARKER_HIDDEN = 0x8343,
                 MARKER_ELSEWHERE = 0x8344, MARKER_UNNAMED = 0x8345;
constexpr FormId IN_ROOM = 0x8350, IN_NAMELESS = 0x8351, IN_MEADOW = 0x8352, ON_PLAIN = 0x8353, NO_CELL = 0x8354,
                 IN_DESERT = 0x8355;

// Places a marker with a position and flags but no name, since the names live in a table of their
// own.
snap::PlacedRef& marker(DataParts& p, FormId id, FormId cell, float x, float y, std::uint8_t flags) {
  snap::PlacedRef& r = p.place(id, ROCK, "REFR", cell);
  r.pos = {x, y, 0};
  r.extras.edit().map_marker = snap::MapMarkerData{.flags = flags};
  return r;
}

DataParts parts() {
  DataParts p;
  // The odd DATA values here make interiors and the even ones exteriors, with a second bit set in
  // one of each to show that it does not matter.
  p.add_record(ROOM, "CELL", {{"DATA", "1"}, {"FULL", R"("Cellar")"}});
  p.add_record(NAMELESS_ROOM, "CELL", {{"DATA", "3"}});
  // The blank region is listed first, so finding "Green Hills" proves that an empty map name is
  // skipped.
  p.add_record(MEADOW, "CELL", {{"DATA", "0"}, {"XCLR", R"(["0x00008321", "0x00008320"])"}});
  p.add_record(PLAIN, "CELL", {{"DATA", "2"}});
  p.add_record(WORLD, "WRLD", {{"FULL", R"("Mojave")"}});
  p.data.regions[REGION] = snap::RegionData{.map = snap::RegionMap{.map_name = "Green Hills"}};
  p.data.regions[BLANK_REGION] = snap::RegionData{.map = snap::RegionMap{.map_name = ""}};
  for (FormId cell : {MEADOW, PLAIN}) p.world.cell_worldspaces.insert_or_assign(cell, WORLD);
  p.world.cell_worldspaces.insert_or_assign(DESERT, OTHER_WORLD);
  p.place(IN_ROOM, ROCK, "REFR", ROOM);
  p.place(IN_NAMELESS, ROCK, "REFR", NAMELESS_ROOM);
  p.place(IN_MEADOW, ROCK, "REFR", MEADOW);
  p.place(ON_PLAIN, ROCK, "REFR", PLAIN).pos = {0, 0, 0};
  p.place(IN_DESERT, ROCK, "REFR", DESERT);
  p.world.refs.insert_or_assign(NO_CELL, snap::PlacedRef{});
  // Two named markers at the same distance, a nearer one without the
  // marker flag, one of another worldspace and one without a name.
  marker(p, MARKER_A, PLAIN, 300, 400, 1);
  // Seen from the origin, (300, 400) and (-500, 0) are both 500 away, so the tie must go to
  // MARKER_A, the lower id.
  marker(p, MARKER_B, PLAIN, -500, 0, 3);
  marker(p, MARKER_HIDDEN, PLAIN, 1, 1, 2);
  marker(p, MARKER_ELSEWHERE, DESERT, 1, 1, 1);
  marker(p, MARKER_UNNAMED, PLAIN, 2, 2, 1);
  marker(p, MARKER_NEAR, PLAIN, 4000, 4000, 1);
  // MARKER_UNNAMED is left out on purpose for the search to pass over. The numbers count from
  // MARKER_A, so MARKER_ELSEWHERE becomes "Marker 4".
  for (FormId m : {MARKER_A, MARKER_B, MARKER_HIDDEN, MARKER_ELSEWHERE, MARKER_NEAR})
    p.data.map_marker_names[m] = "Marker " + std::to_string(m - MARKER_A);
  return p;
}

class LocationNames : public ::testing::Test {
 protected:
  LocationNames() : g(parts()) {}
  DataGame g;
};

TEST_F(LocationNames, TheLocationNameOfAReference) {
  EXPECT_EQ(location_name_of(g.game, IN_ROOM), "Cellar");
  // A nameless interior stays empty rather than taking a wider name.
  EXPECT_EQ(location_name_of(g.game, IN_NAMELESS), "");
  EXPECT_EQ(location_name_of(g.game, IN_MEADOW), "Green Hills");  // the first region with a map name
  EXPECT_EQ(location_name_of(g.game, ON_PLAIN), "Mojave");
  EXPECT_EQ(location_name_of(g.game, NO_CELL), "");
  EXPECT_EQ(cell_region_name(g.game, PLAIN), std::nullopt);
  // The script's name fills the blank first region, which now comes before "Green Hills".
  g.game.region_map_name_edits[BLANK_REGION] = "Dry Creek";
  EXPECT_EQ(cell_region_name(g.game, MEADOW), "Dry Creek");
}

TEST_F(LocationNames, TheCompanionPhrase) {
  struct Case {
    FormId reference;
    const char* phrase;
  };
  // For ON_PLAIN the hidden, foreign and unnamed markers all lie closer than 500 and must be
  // passed over. IN_DESERT has one marker in its worldspace, the one that ON_PLAIN may not use.
  for (const Case& c : {Case{IN_ROOM, "inside Cellar"}, Case{IN_NAMELESS, "somewhere unknown"},
                        Case{IN_MEADOW, "around Green Hills"}, Case{ON_PLAIN, "near Marker 0"},
                        Case{IN_DESERT, "near Marker 4"}, Case{NO_CELL, "somewhere unknown"}})
    EXPECT_EQ(location_name(g.game, c.reference), c.phrase) << std::hex << c.reference;
  // A live state moves the reference; the names scripts give count first.
  g.game.sim.live_refs.insert_or_assign(ON_PLAIN, sim::RefState{.base = ROCK, .cell = PLAIN, .pos = {3900, 3900, 0}});
  g.game.map_marker_names[MARKER_NEAR] = "Camp";
  // From (3900, 3900) this marker is about 141 away, and the script's "Camp" replaces the "Marker
  // 2" of the data.
  EXPECT_EQ(location_name(g.game, ON_PLAIN), "near Camp");
  // With a name, the marker at (2, 2) becomes eligible and is the nearest to the origin.
  g.game.map_marker_names[MARKER_UNNAMED] = "Shack";
  g.game.sim.live_refs.insert_or_assign(ON_PLAIN, sim::RefState{.base = ROCK, .cell = PLAIN, .pos = {0, 0, 0}});
  EXPECT_EQ(location_name(g.game, ON_PLAIN), "near Shack");
  // A live state without a cell is nowhere.
  g.game.sim.live_refs.insert_or_assign(ON_PLAIN, sim::RefState{.base = ROCK});
  // The placed entry still has PLAIN as its cell, but the live state takes precedence.
  EXPECT_EQ(location_name(g.game, ON_PLAIN), "somewhere unknown");
}

TEST_F(LocationNames, MarkerNamesOfTheGameOrOfTheData) {
  EXPECT_TRUE(marker_has_name(g.game.data, g.game.map_marker_names, MARKER_A));
  EXPECT_FALSE(marker_has_name(g.game.data, g.game.map_marker_names, MARKER_UNNAMED));
  // Being in the table is what counts, so even an empty script name makes the marker named.
  g.game.map_marker_names[MARKER_UNNAMED] = "";
  EXPECT_TRUE(marker_has_name(g.game.data, g.game.map_marker_names, MARKER_UNNAMED));
}

}  // namespace
}  // namespace ziz::game
