#include <limits>

#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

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

// A run of placements longer than what is looked up ahead of them, among
// ids that do not map, ids that are not placed and placements that do not
// read: each placed reference takes its own place and flags (none those of
// another, as a look-up out of step with the visits would give, nor a
// second state beside the one its flags made), and each left out is
// counted for its reason.
TEST_F(ReferencePlaces, ALongRunOfPlacementsEachTakesItsOwnPlace) {
  constexpr FormId FIRST = 0x00300000;
  constexpr FormId N = 60;
  for (FormId i = 0; i < N; ++i) {
    snap::PlacedRef p;
    p.base = DOOR;
    cooked->world.refs.emplace(FIRST + 3 * i, p);
  }
  std::map<FormId, std::pair<sim::Vec3, bool>> expected;  // place, enabled
  std::size_t not_loaded = 0, not_placed = 0, unreadable = 0;
  for (FormId i = 0; i < N; ++i) {
    const std::array<float, 6> pos_rot = {static_cast<float>(i), static_cast<float>(2 * i), 3, 0, 0, 0};
    const auto moved = testing::fos_move_block(0x2, FosRef::form(CELL), pos_rot);
    const FormId ref = FIRST + 3 * i;
    switch (i % 7) {
      case 2:
        save.change_form(0, FosRef::index(1), 0x2, moved.take());
        ++not_loaded;
        break;
      case 4:
        save.change_form(0, ref, 0x3, FosBody().body(moved).u32s(0x800).take());
        expected[ref] = {sim::Vec3{pos_rot[0], pos_rot[1], 3}, false};
        break;
      case 5:
        save.change_form(0, ref + 1, 0x2, moved.take());
        ++not_placed;
        break;
      case 6:
        save.change_form(0, ref, 0x1, {});
        ++unreadable;
        break;
      default:
        save.change_form(0, ref, 0x2, moved.take());
        expected[ref] = {sim::Vec3{pos_rot[0], pos_rot[1], 3}, true};
    }
  }
  const FosConversion out = run();
  const auto& refs = out.body.snapshot.sim.refs;
  for (const auto& [id, want] : expected) {
    SCOPED_TRACE(::testing::Message() << std::hex << id);
    ASSERT_TRUE(refs.contains(id));
    const sim::RefState& s = refs.at(id);
    EXPECT_EQ(s.cell, std::optional<FormId>(CELL));
    EXPECT_EQ(s.pos, want.first);
    EXPECT_EQ(s.enabled, want.second);
  }
  for (FormId i = 0; i < N; ++i)
    if (!expected.contains(FIRST + 3 * i)) {
      EXPECT_FALSE(refs.contains(FIRST + 3 * i)) << i;
    }
  EXPECT_EQ(out.report.converted.at("reference_places"), expected.size());
  EXPECT_EQ(out.report.left_out.at("reference: form of a plugin not loaded"), not_loaded);
  EXPECT_EQ(out.report.left_out.at("reference: not a placed reference of load order"), not_placed);
  EXPECT_EQ(out.report.left_out.at("reference: change flags of unmapped layout"), unreadable);
}

// The conversion's searches of the placed references and of the cells start
// where the last one ended, and its worldspaces are found among their own
// few; whatever order the ids come in, they find what a search of the whole
// tables finds, placed or not, a cell, a worldspace, both, or neither.
TEST(ConversionPlacedRef, AnyOrderFindsWhatTheWholeTableHolds) {
  auto cooked = testing::convert_cooked_game();
  constexpr FormId FIRST = 0x00300000;
  for (FormId i = 0; i < 300; ++i) {
    snap::PlacedRef p;
    p.base = FIRST + i;
    cooked->world.refs.emplace(FIRST + 3 * i, p);  // every third id placed
    cooked->world.cell_refs.assign(FIRST + 3 * i + 1, {});  // an interior cell beside each
    // Now and then a worldspace between them, whose grid has the cell (0, 0),
    // and one that is also a cell of placed references.
    if (i % 40 == 0) cooked->world.cell_grid[FIRST + 3 * i + 2].emplace(snap::GridCoord{0, 0}, FIRST + 3 * i + 1);
    if (i == 120) cooked->world.cell_grid[FIRST + 3 * i + 1].emplace(snap::GridCoord{0, 0}, FIRST + 1);
  }
  // A grid cell numbered 0 is still a cell found, not taken for none.
  cooked->world.cell_grid[FIRST + 2].emplace(snap::GridCoord{1, 0}, 0);
  const FormId below = cooked->world.refs.begin()->first - 1;
  const FormId above = std::prev(cooked->world.refs.end())->first + 1;
  std::vector<FormId> up;
  for (FormId id = FIRST - 2; id < FIRST + 3 * 300 + 2; ++id) up.push_back(id);
  const std::vector<FormId> down(up.rbegin(), up.rend());
  std::vector<FormId> jumps;  // far, back, near, past both ends
  for (FormId i = 0; i < 300; i += 7)
    jumps.insert(jumps.end(), {FIRST + 3 * (299 - i), FIRST + 3 * i, FIRST + 3 * i + 1, FIRST + 3 * i + 3, above,
                               below, PLAYER_REF, FIRST + 3 * (i / 2)});
  const struct {
    const char* name;
    const std::vector<FormId>& ids;
  } orders[] = {{"rising", up}, {"falling", down}, {"jumping", jumps}};
  for (const auto& order : orders) {
    testing::FosWriter save = testing::convert_save();
    testing::StageRun stage(*cooked, save);
    for (const FormId id : order.ids) {
      SCOPED_TRACE(::testing::Message() << order.name << " " << std::hex << id);
      EXPECT_EQ(stage.c.placed_ref(id), sim::placed_ref(cooked->world, id));
      for (const float x : {0.0f, 5000.0f, 9000.0f})  // in a grid cell, in the one numbered 0, past every grid's
        EXPECT_EQ(stage.c.place_cell(id, x, 0), find_place_cell(cooked->world, id, x, 0)) << x;
    }
  }
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using testing::FosBody;
using testing::FosRef;

using testing::counts_added;

// Placed grenades and projectiles: the form flags and the place of a PGRE
// change form, and whether the final scan still reports it.
TEST(PlacedGrenades, FlagsAndPlacesOfPgreChangeForms) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto move = [](FosRef cell, std::array<float, 6> pos_rot) { return testing::fos_move_block(0x2, cell, pos_rot); };
  // The form flags follow a byte the game does not keep.
  const auto form_flags = [](std::uint32_t flags) { return FosBody().u8s(0).u32s(flags); };
  const FosBody in_cell = move(FosRef::form(CELL), {10, 20, 30, 0, 0, 1});
  const char* scanned = "changed_form: PGRE (kind 4) unmapped";
  struct Case {
    const char* name;
    FosRef ref;
    std::uint32_t flags;
    FosBody body;
    bool enabled;
    bool deleted;
    FormId cell;  // where the grenade stands afterwards
    sim::Vec3 pos;
    ReportCounts converted;
    ReportCounts left_out;
  };
  const Case cases[] = {
      {"flags alone", FosRef::form(GRENADE_REF), 0x1, form_flags(0x820), false, true, CELL, {}, {{"pgre_flags", 1}}, {}},
      {"flags and a place in a cell", FosRef::form(GRENADE_REF), 0x3, FosBody(in_cell).body(form_flags(0)), true, false,
       CELL, {10, 20, 30}, {{"pgre_flags", 1}, {"pgre_places", 1}}, {}},
      {"a place in a worldspace takes its grid cell", FosRef::form(GRENADE_REF), 0x2,
       move(FosRef::form(WORLDSPACE), {-1, 4095, 5, 0, 0, 0}), true, false, CELL_WEST, {-1, 4095, 5},
       {{"pgre_places", 1}}, {}},
      // The flags stand; the place is dropped without a report.
      {"a place of a plugin not loaded beside flags", FosRef::form(GRENADE_REF), 0x3,
       FosBody(move(FosRef::index(1), {1, 2, 3, 0, 0, 0})).body(form_flags(0x800)), false, false, CELL, {},
       {{"pgre_flags", 1}}, {}},
      {"a non-finite place beside flags", FosRef::form(GRENADE_REF), 0x3,
       FosBody(move(FosRef::form(CELL), {nan, 0, 0, 0, 0, 0})).body(form_flags(0x20)), true, true, CELL, {},
       {{"pgre_flags", 1}}, {{"pgre_place: non-finite transform", 1}}},
      // A place alone that cannot be used leaves the change form to the scan.
      {"a place alone of a plugin not loaded", FosRef::form(GRENADE_REF), 0x2, move(FosRef::index(1), {1, 2, 3, 0, 0, 0}),
       true, false, CELL, {}, {}, {{scanned, 1}}},
      {"a place alone in a cell created in the save", FosRef::form(GRENADE_REF), 0x2,
       move(FosRef::created(1), {1, 2, 3, 0, 0, 0}), true, false, CELL, {}, {}, {{scanned, 1}}},
      {"a place alone outside the worldspace's grid", FosRef::form(GRENADE_REF), 0x2,
       move(FosRef::form(WORLDSPACE), {-4097, 0, 0, 0, 0, 0}), true, false, CELL, {}, {}, {{scanned, 1}}},
      {"a non-finite place alone", FosRef::form(GRENADE_REF), 0x2, move(FosRef::form(CELL), {0, 0, 0, 0, nan, 0}), true,
       false, CELL, {}, {}, {{"pgre_place: non-finite transform", 1}, {scanned, 1}}},
      {"a body without its flag word", FosRef::form(GRENADE_REF), 0x1, FosBody(), true, false, CELL, {}, {},
       {{"pgre: change flags of unmapped layout", 1}, {scanned, 1}}},
      {"no placed reference", FosRef::form(0x9999), 0x1, form_flags(0x800), true, false, CELL, {}, {},
       {{"pgre: not a placed reference of load order", 1}, {scanned, 1}}},
      {"a grenade of a plugin not loaded", FosRef::index(1), 0x1, form_flags(0x800), true, false, CELL, {}, {},
       {{"pgre: form of a plugin not loaded", 1}, {scanned, 1}}},
      {"a grenade of id 0", FosRef::null(), 0x1, form_flags(0x800), true, false, CELL, {}, {},
       {{"pgre: zero form ID", 1}, {scanned, 1}}},
      {"change flags of no form flags or place", FosRef::form(GRENADE_REF), 0x10, FosBody().f32s(2), true, false, CELL,
       {}, {}, {{scanned, 1}}},
      {"a grenade created in the save", FosRef::created(3), 0x1, form_flags(0x800), true, false, CELL, {}, {},
       {{"changed_form: created PGRE (0xFF) unsupported", 1}}},
  };
  const auto cooked = testing::convert_cooked_game();
  testing::FosWriter empty = testing::convert_save();
  const FosConversion baseline = testing::convert(*cooked, empty, testing::convert_options());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing::FosWriter save = testing::convert_save();
    save.change_form(4, k.ref, k.flags, k.body.take());
    const FosConversion out = testing::convert(*cooked, save, testing::convert_options());
    const auto& refs = out.body.snapshot.sim.refs;
    const auto it = refs.find(GRENADE_REF);
    const sim::RefState unchanged = [] {
      sim::RefState s;
      s.cell = CELL;
      return s;
    }();
    const sim::RefState& grenade = it != refs.end() ? it->second : unchanged;
    EXPECT_EQ(grenade.enabled, k.enabled);
    EXPECT_EQ(grenade.deleted, k.deleted);
    EXPECT_EQ(grenade.cell, std::optional<FormId>(k.cell));
    EXPECT_EQ(grenade.pos, k.pos);
    EXPECT_EQ(counts_added(out.report.converted, baseline.report.converted), k.converted);
    EXPECT_EQ(counts_added(out.report.left_out, baseline.report.left_out), k.left_out);
    EXPECT_TRUE(validate_snapshot(out.body.snapshot));
  }
}

}  // namespace
}  // namespace ziz::game
