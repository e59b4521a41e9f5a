/*
 * Tests the map and fast-travel functions in two ways: through console scripts, and by calling
 * handlers directly with bad arguments. The fixture places three markers that differ only in their
 * flags, beside a sample reference without marker data. Script cases compare the script's result
 * and, where the effect is stored rather than answered, inspect the player's state afterwards.
 * Rows that only care about state end by setting the result to 1, which shows that the script ran
 * on past the calls under test.
 */
#include "ziz/game/actors/map_marker_functions.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "ziz/game/actors/map_markers.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;

constexpr FormId PLAIN_MARKER = 0x6500;   // marker data, no flags
constexpr FormId OPEN_MARKER = 0x6501;    // visible and travel
constexpr FormId HIDDEN_MARKER = 0x6502;  // hidden from showing all
// sample::ROCK_REF has no marker data.

class MapMarkers : public ::testing::Test {
 protected:
  // Shared by the cases as a description only; the game that a case changes is built from it in
  // the run.
  testing::ActorParts parts;

  // The marker data has to be placed before a case runs, because flags are looked up on the placed
  // record and a reference without one is no marker. The value 3 combines visible (1) and travel
  // (2), and 4 is hidden alone.
  MapMarkers() {
    parts.add_script_library();
    parts.name_sample_items();
    for (auto [id, name, flags] : {std::tuple{PLAIN_MARKER, "PlainMarker", 0}, std::tuple{OPEN_MARKER, "OpenMarker", 3},
                                   std::tuple{HIDDEN_MARKER, "HiddenMarker", 4}}) {
      parts.place(id, sample::ROCK, "REFR", sample::CELL).extras.edit().map_marker =
          snap::MapMarkerData{static_cast<std::uint8_t>(flags), 0};
      parts.name(id, name, "REFR");
    }
    // The scripts need these parameter lists to pass arguments; the cases also leave out trailing
    // ones to reach the defaults.
    parts.declare("ShowMap", {"form", "Integer"});
    parts.declare("ShowAllMapMarkers", {"Integer", "Integer", "Integer"});
    parts.declare("EnableFastTravel", {"Integer", "Integer", "Integer"});
  }

  using Case = testing::ConsoleCase;
  void run(const Case& c) const { testing::run_console_case(parts, c); }
};

// A found reference answers 2 even without marker data. Showing all with a travel argument of 0
// gives 1 and with 1 gives 2. The hidden marker stays at 0 when the third argument is left out,
// because skipping hidden markers is the default, and answers 2 once that argument is 0.
TEST_F(MapMarkers, Visibility) {
  const Case cases[] = {
      {"set ActorsResult to RockRef.GetMapMarkerVisible", 2, [](Game& g) { g.player.found_markers.insert(sample::ROCK_REF); }},
      {"set ActorsResult to PlainMarker.GetMapMarkerVisible", 0},
      {"set ActorsResult to OpenMarker.GetMapMarkerVisible", 2},  // its own data shows it
      {"ShowMap RockRef 1\nset ActorsResult to RockRef.GetMapMarkerVisible", 2},
      {"ShowMap RockRef\nset ActorsResult to RockRef.GetMapMarkerVisible", 1},
      {"ShowAllMapMarkers 1 0\nset ActorsResult to PlainMarker.GetMapMarkerVisible", 1},
      {"ShowAllMapMarkers 1 1\nset ActorsResult to PlainMarker.GetMapMarkerVisible", 2},
      {"ShowAllMapMarkers 1\nset ActorsResult to HiddenMarker.GetMapMarkerVisible", 0},
      {"ShowAllMapMarkers 1 1 0\nset ActorsResult to HiddenMarker.GetMapMarkerVisible", 2},
      // A visibility a script took away stays hidden until all are shown.
      {"set ActorsResult to PlainMarker.GetMapMarkerVisible", 0,
       [](Game& g) {
         // Being found would give 2 by itself. The explicit visible bit over flags of 0 is the
         // state a script leaves after hiding the marker, and it has to win.
         g.player.found_markers.insert(PLAIN_MARKER);
         g.marker_explicit_bits.insert_or_assign(PLAIN_MARKER, MARKER_VISIBLE);
       }},
  };
  for (const Case& c : cases) run(c);
}

// In the first row the travel permission from the first call survives the second call's 0. The
// last row needs ShowMap's travel argument of 1: without it only the visible bit would be dropped,
// and the entry would remain with the travel bit.
TEST_F(MapMarkers, ShowingAndHidingAll) {
  const Case cases[] = {
      {"ShowAllMapMarkers 1 1\nShowAllMapMarkers 1 0\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.all_markers, (MarkerOptions{true, true, true})); }},
      {"ShowMap PlainMarker 1\nShowAllMapMarkers 0\nset ActorsResult to 1", 1, {}, [](Game& g) {
         EXPECT_TRUE(g.player.map_markers.empty());
         // Hiding all leaves the travel set alone, so a marker shown again later is a travel
         // target without a new argument.
         EXPECT_TRUE(g.player.travel_markers.contains(PLAIN_MARKER));
         EXPECT_EQ(g.player.all_markers, (MarkerOptions{false, false, true}));
       }},
      // Showing a marker drops the explicit bits its flags no longer carry.
      {"ShowMap PlainMarker 1\nset ActorsResult to 1", 1,
       [](Game& g) { g.marker_explicit_bits.insert_or_assign(PLAIN_MARKER, MARKER_VISIBLE | MARKER_TRAVEL); },
       [](Game& g) { EXPECT_FALSE(g.marker_explicit_bits.contains(PLAIN_MARKER)); }},
  };
  for (const Case& c : cases) run(c);
}

// A zero second argument sets the middle field too, and a third argument of 1 makes the disabling
// last. After 0 0 1 a plain 0 changes nothing, where it would otherwise have given {true, false,
// false}. Enabling clears all three fields, and a call without arguments counts as enabling.
TEST_F(MapMarkers, FastTravel) {
  const Case cases[] = {
      {"EnableFastTravel 0 0 1\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.fast_travel, (FastTravelState{true, true, true})); }},
      {"EnableFastTravel 0 0 1\nEnableFastTravel 0\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.fast_travel, (FastTravelState{true, true, true})); }},
      {"EnableFastTravel 0 0 1\nEnableFastTravel 1\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.fast_travel, FastTravelState{}); }},
      {"EnableFastTravel 0\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.player.fast_travel, (FastTravelState{true, false, false})); }},
      {"EnableFastTravel\nset ActorsResult to 1", 1, [](Game& g) { g.player.fast_travel = {true, true, false}; },
       [](Game& g) { EXPECT_EQ(g.player.fast_travel, FastTravelState{}); }},
  };
  for (const Case& c : cases) run(c);
}

// Handlers are called directly so that argument lists a script might not be able to produce can be
// tried. The messages count parameters from 1, while the handlers index them from 0.
TEST_F(MapMarkers, Errors) {
  testing::DataGame g(parts);
  struct Row {
    std::uint16_t opcode;
    std::vector<script::CallArg> args;
    const char* error;
  };
  const Row cases[] = {
      {0x1055, {testing::ref_arg(0)}, "parameter 1 is not a form"},
      {0x11ec, {}, "no calling reference"},
      {0x11f8, {}, "parameter 1 is missing"},
  };
  for (const Row& c : cases) {
    // No reference is supplied for any row, though only GetMapMarkerVisible asks for one.
    const CallResult r = vanilla_function_by_opcode(c.opcode)->handler(g.game, testing::call_on(std::nullopt), c.args);
    // An unexpected success must stop here, since there would be no error to read below.
    ASSERT_FALSE(r) << c.opcode;
    EXPECT_EQ(r.error().message, c.error);
  }
  // The refused ShowMap must not have added an entry for the bad form.
  EXPECT_TRUE(g.game.player.map_markers.empty());
}

}  // namespace
}  // namespace ziz::game
