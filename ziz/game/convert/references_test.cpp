#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/state/validate.hpp"

namespace ziz::game {
namespace {

using namespace testing::convert_sample;
using testing::FosBody;
using testing::FosRef;

class ReferencePlaces : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  testing::FosWriter save = testing::convert_save();

  FosConversion run() { return testing::convert(*cooked, save, testing::convert_options()); }
};

TEST_F(ReferencePlaces, FlagsAndPlacesOfPlacedReferences) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto moved = [](FosRef cell, std::array<float, 6> pos_rot) { return testing::fos_move_block(0x2, cell, pos_rot); };
  // Disabled, in place.
  save.change_form(0, CRATE_REF, 0x1, FosBody().u32s(0x800).take());
  // Deleted and moved: the block of the place comes before the flag word.
  save.change_form(0, DOOR_PLACED, 0x3, FosBody().body(moved(FosRef::form(CELL), {10, 20, 30, 0, 0, 1})).u32s(0x20).take());
  save.change_form(0, TERMINAL_REF, 0x2, moved(FosRef::form(CELL), {nan, 0, 0, 0, 0, 0}).take());
  save.change_form(0, MARKER_REF, 0x2, moved(FosRef::index(1), {1, 2, 3, 0, 0, 0}).take());
  save.change_form(0, TALKER_REF, 0x2, moved(FosRef::form(ROCK), {1, 2, 3, 0, 0, 0}).take());
  save.change_form(0, 0x9999, 0x1, FosBody().u32s(0).take());
  save.change_form(0, TALKER_REF_2, 0x1, {});
  const FosConversion out = run();
  const auto& refs = out.body.snapshot.sim.refs;

  EXPECT_FALSE(refs.at(CRATE_REF).enabled);
  const sim::RefState& door = refs.at(DOOR_PLACED);
  EXPECT_TRUE(door.deleted);
  EXPECT_EQ(door.cell, std::optional<FormId>(CELL));
  EXPECT_EQ(door.pos, (sim::Vec3{10, 20, 30}));
  EXPECT_EQ(door.rot, (sim::Vec3{0, 0, 1}));
  EXPECT_EQ(out.report.converted.at("references"), 2u);
  EXPECT_EQ(out.report.converted.at("reference_places"), 1u);

  const ReportCounts expected = {
      {"player_inventory: not read (missing player record or unmapped layout)", 1},
      {"reference: change flags of unmapped layout", 1},
      {"reference: not a placed reference of load order", 1},
      {"reference_place: cell or worldspace not present in load order", 1},
      {"reference_place: form of a plugin not loaded", 1},
      {"reference_place: non-finite transform", 1},
  };
  EXPECT_EQ(out.report.left_out, expected);
  ASSERT_TRUE(validate_snapshot(out.body.snapshot));
}

TEST_F(ReferencePlaces, AWorldspacePlaceFindsItsGridCell) {
  // CELL is the grid cell (0, 0) of WORLDSPACE, CELL_WEST (-1, 0).
  struct Case {
    float x, y;
    std::optional<FormId> cell;
  };
  const Case cases[] = {{100, 100, CELL}, {-0.5f, 4095, CELL_WEST}, {-4097, 0, std::nullopt}};
  for (const Case& k : cases) {
    save = testing::convert_save();
    save.change_form(0, CRATE_REF, 0x2, testing::fos_move_block(0x2, FosRef::form(WORLDSPACE), {k.x, k.y, 0, 0, 0, 0}).take());
    const FosConversion out = run();
    // No grid cell there: the worldspace itself is no cell of placed references.
    const std::optional<FormId> expected = k.cell ? k.cell : std::optional<FormId>(CELL);
    EXPECT_EQ(out.body.snapshot.sim.refs.contains(CRATE_REF) ? out.body.snapshot.sim.refs.at(CRATE_REF).cell
                                                             : std::optional<FormId>(CELL),
              expected)
        << k.x << "," << k.y;
    EXPECT_EQ(out.report.left_out.contains("reference_place: cell or worldspace not present in load order"),
              !k.cell.has_value());
  }
}

}  // namespace
}  // namespace ziz::game
