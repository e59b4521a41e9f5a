/*
 * Checks which cells attach around a given one, and when a cell that attaches again is reset and
 * its dead raider respawns. The data adds a 7 x 7 grid and four cells at the ends of the
 * coordinates to the sample world. Some tests call respawn_walk directly with a prepared detach
 * time or request, while others go through attach_cells_around so that leaving a cell writes the
 * detach time itself.
 */
#include "ziz/game/rules/cells.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "testing/weapon_mods_fixture.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/zones.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace sample = testing::sample;

constexpr FormId BIG_WORLD = 0x5000;
constexpr FormId BIG_CELL_FIRST = 0x5100;  // + 7 * (x + 3) + (y + 3), for x and y in -3..3
constexpr float DAYS_NOW = 3.25f;          // the sample's GameDaysPassed
constexpr FormId EDGE_CELL = 0x5200;

// Numbers the grid column by column: (-3, -3) is 0x5100, (0, 0) is 24 further at 0x5118 and (3, 3)
// is 0x5130, which stays below EDGE_CELL.
FormId big_cell(std::int32_t x, std::int32_t y) { return BIG_CELL_FIRST + static_cast<FormId>(7 * (x + 3) + (y + 3)); }

testing::DataParts parts() {
  testing::DataParts p;
  p.data.actor_bases.at(sample::RAIDER).signature = snap::NPC_SIGNATURE;
  for (std::int32_t x = -3; x <= 3; ++x)
    for (std::int32_t y = -3; y <= 3; ++y) {
      p.world.cell_worldspaces[big_cell(x, y)] = BIG_WORLD;
      p.world.cell_grid[BIG_WORLD][{x, y}] = big_cell(x, y);
    }
  // Cells at the ends of the coordinates, each next to the other only if the
  // grid wrapped around.
  const std::pair<std::int32_t, std::int32_t> ends[] = {
      {INT32_MAX, INT32_MAX}, {INT32_MAX - 1, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}};
  // The first two of these cells are real neighbours. The other two would touch each other or the
  // first pair only through a wrap in x or y.
  for (std::size_t i = 0; i < std::size(ends); ++i) {
    p.world.cell_worldspaces[EDGE_CELL + i] = BIG_WORLD;
    p.world.cell_grid[BIG_WORLD][ends[i]] = static_cast<FormId>(EDGE_CELL + i);
  }
  return p;
}

class Cells : public ::testing::Test {
 protected:
  testing::DataGame d{parts()};
  Game& g = d.game;

  void SetUp() override {
    g.sim.config.respawn_hours = 72.0f;
    g.zone_overrides[sample::ZONE_MATCH].never_resets = 0;  // the sample's zone of CELL never resets
    g.extra[sample::RAIDER_REF].dead = true;
    // The raider needs both the dead flag and this respawn flag to be picked by respawning_actors.
    g.base_flags_overrides[sample::RAIDER] = ACBS_RESPAWN;
  }
  // The clock counts days, so 72 hours ago is 3.25 - 3 = 0.25; 100 hours ago is a negative day,
  // which the subtraction in the walk treats the same way.
  void detached_hours_ago(FormId cell, double hours) {
    g.sim.detached_cells[cell] = static_cast<float>(DAYS_NOW - hours / 24.0);
  }
  // A respawn erases the raider's entry, so its absence is the sign. That holds while nothing
  // writes a new entry, as happens in the weapon mod test.
  bool raider_respawned() const { return !g.extra.contains(sample::RAIDER_REF); }
};

TEST_F(Cells, AnExteriorCellAttachesItsGridNeighbours) {
  struct Case {
    const char* what;
    FormId cell;
    std::size_t count;
  };
  // Each count is the number of positions in reach that hold a cell: (2, 0) reaches x 0 to 3 and y
  // -2 to 2, so 4 x 5 = 20, and (3, 3) has 3 x 3 = 9.
  const Case cases[] = {
      {"an interior cell alone", sample::INTERIOR, 1},
      {"the sample's two exterior cells", sample::CELL, 2},
      {"the middle of a 7 x 7 grid", big_cell(0, 0), 25},
      {"one cell in from the edge", big_cell(2, 0), 20},
      {"a corner", big_cell(3, 3), 9},
      {"a cell no worldspace knows", 0x5999, 1},
      {"the end of the coordinates", EDGE_CELL, 2},
      {"the other end", EDGE_CELL + 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FormSet cells = attached_cells_of(g, c.cell);
    EXPECT_EQ(cells.size(), c.count);
    EXPECT_TRUE(cells.contains(c.cell));
  }
  // The block is a square, so a cell two away on both axes belongs to it; three away on one axis
  // is outside.
  EXPECT_TRUE(attached_cells_of(g, big_cell(0, 0)).contains(big_cell(-2, 2)));
  EXPECT_FALSE(attached_cells_of(g, big_cell(0, 0)).contains(big_cell(-3, 0)));
}

TEST_F(Cells, ComingOutOfAnInteriorEnablesFastTravelUnlessKept) {
  g.player.fast_travel.travel_disabled = true;
  attach_cells_around(g, sample::CELL);  // the first arrival leaves it
  EXPECT_TRUE(g.player.fast_travel.travel_disabled);
  EXPECT_EQ(g.current_worldspace, sample::WORLDSPACE);
  EXPECT_EQ(g.attached_cells, (FormSet{sample::CELL, sample::CELL_WEST}));
  EXPECT_EQ(g.processed_cells, g.attached_cells);

  attach_cells_around(g, sample::INTERIOR);
  EXPECT_EQ(g.current_worldspace, sample::WORLDSPACE);  // kept indoors
  EXPECT_TRUE(g.player.fast_travel.travel_disabled);
  // The interior is now the previous set, so the next arrival outdoors counts as leaving one, and
  // keep alone holds travel disabled.
  g.player.fast_travel.keep = true;
  attach_cells_around(g, sample::CELL);
  EXPECT_TRUE(g.player.fast_travel.travel_disabled);
  // Back inside, so that the same way out can be tried without keep.
  attach_cells_around(g, sample::INTERIOR);
  g.player.fast_travel.keep = false;
  attach_cells_around(g, big_cell(0, 0));
  EXPECT_FALSE(g.player.fast_travel.travel_disabled);
  EXPECT_EQ(g.current_worldspace, BIG_WORLD);

  attach_cells_around(g, std::nullopt);  // nowhere: nothing changes
  EXPECT_EQ(g.attached_cells.size(), 25u);
}

TEST_F(Cells, ACellLeftLongEnoughRespawnsItsDeadActors) {
  struct Case {
    const char* what;
    std::optional<double> hours;  // since the cell was detached
    bool no_reset_zone;
    bool forced;
    bool respawns;
  };
  // With a wait of 72 hours and the allowance of 0.001, 71.9995 comes to 72.0005 and is due, while
  // 71.99 comes to 71.991 and is not.
  const Case cases[] = {
      {"72 hours", 72.0, false, false, true},
      {"within the allowance", 71.9995, false, false, true},
      {"too soon", 71.99, false, false, false},
      {"never detached", std::nullopt, false, false, false},
      {"a no-reset zone", 100.0, true, false, false},
      {"a no-reset zone, forced", 100.0, true, true, true},
      {"too soon, forced", 1.0, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The walk consumes requests and erases entries, so each case needs a game of its own.
    testing::DataGame fresh{parts()};
    Game& game = fresh.game;
    game.sim.config.respawn_hours = 72.0f;
    game.extra[sample::RAIDER_REF].dead = true;
    game.base_flags_overrides[sample::RAIDER] = ACBS_RESPAWN;
    game.instances[InstanceOwner::ref(sample::RAIDER_REF)];  // the raider runs no script either way: kept
    if (c.hours) game.sim.detached_cells[sample::CELL] = static_cast<float>(DAYS_NOW - *c.hours / 24.0);
    game.zone_overrides[*sim::zone_of(game.sim, sample::CELL)].never_resets = c.no_reset_zone ? 1 : 0;
    if (c.forced) game.forced_respawn_cells.insert(sample::CELL);

    const FormId cells[] = {sample::CELL};
    const std::vector<FormId> produced = respawn_walk(game, cells);
    EXPECT_EQ(produced.empty(), !c.respawns);
    EXPECT_EQ(!game.extra.contains(sample::RAIDER_REF), c.respawns);
    EXPECT_EQ(game.respawned_actors.contains(sample::RAIDER_REF), c.respawns);
    EXPECT_TRUE(game.forced_respawn_cells.empty());
    EXPECT_TRUE(game.instances.contains(InstanceOwner::ref(sample::RAIDER_REF)));
    if (c.respawns) {
      ASSERT_EQ(game.cell_resets.size(), 1u);
      EXPECT_EQ(game.cell_resets[0].cell, sample::CELL);
      EXPECT_EQ(game.cell_resets[0].actors, std::vector<FormId>{sample::RAIDER_REF});
      // The hours are worked out from a float day count, so they are compared with a tolerance.
      EXPECT_NEAR(game.cell_resets[0].hours, c.hours.value_or(0), 0.01);
      const sim::RefState* live = game.sim.live_ref(sample::RAIDER_REF);
      ASSERT_NE(live, nullptr);
      EXPECT_EQ(live->cell, sample::CELL);
    } else {
      EXPECT_TRUE(game.cell_resets.empty());
    }
  }
}

TEST_F(Cells, ADeadActorWhoseBaseDoesNotRespawnStaysDead) {
  g.base_flags_overrides[sample::RAIDER] = 0;
  // At 100 hours the cell is due and takes the full respawn path; only the actor filter turns the
  // raider away, so a record is made with an empty actor list.
  detached_hours_ago(sample::CELL, 100);
  const FormId cells[] = {sample::CELL};
  EXPECT_EQ(respawn_walk(g, cells), std::vector<FormId>{sample::CELL});  // the cell itself resets
  EXPECT_FALSE(raider_respawned());
  ASSERT_EQ(g.cell_resets.size(), 1u);
  EXPECT_TRUE(g.cell_resets[0].actors.empty());
}

TEST_F(Cells, AResetRequestResetsTheCellOnItsNextAttachOnly) {
  g.cells_to_reset.insert(sample::INTERIOR);
  const FormId cells[] = {sample::INTERIOR};
  EXPECT_EQ(respawn_walk(g, cells), std::vector<FormId>{sample::INTERIOR});
  ASSERT_EQ(g.cell_resets.size(), 1u);
  // The references are copied from the record itself, so this checks the other fields: no actors,
  // 0 hours for a cell without a detach time, and the cell.
  EXPECT_EQ(g.cell_resets[0], (CellReset{{}, g.cell_resets[0].references, 0, sample::INTERIOR}));
  EXPECT_TRUE(g.cells_to_reset.empty());
  // With the request used up and no detach time, nothing makes the cell reset again.
  EXPECT_TRUE(respawn_walk(g, cells).empty());
  EXPECT_EQ(g.cell_resets.size(), 1u);
}

TEST_F(Cells, TheAttachWorkRecordsDetachTimesAndRespawnsOnReturn) {
  attach_cells_around(g, sample::CELL);
  EXPECT_FALSE(raider_respawned());  // never detached
  attach_cells_around(g, sample::INTERIOR);
  EXPECT_EQ(g.sim.detached_cells.at(sample::CELL), DAYS_NOW);
  EXPECT_EQ(g.sim.detached_cells.at(sample::CELL_WEST), DAYS_NOW);
  // From 3.25 to 6.25 days is exactly 72 hours, the configured wait, and a float holds both values
  // exactly.
  ASSERT_TRUE(sim::set_global(g.sim, sample::DAYS_PASSED, DAYS_NOW + 3));
  attach_cells_around(g, sample::CELL);
  EXPECT_TRUE(raider_respawned());
  // The reset used up this cell's detach time, while the interior just left has gained one.
  EXPECT_FALSE(g.sim.detached_cells.contains(sample::CELL));
  EXPECT_TRUE(g.sim.detached_cells.contains(sample::INTERIOR));
}

TEST_F(Cells, ARespawnedNpcHasItsWeaponRolledForModsAgain) {
  // The raider's pistol takes mods in its first and third slot.
  for (const char* slot : {"WMI1/", "WMI3/"})
    g.field_edits.values.insert_or_assign(FieldKey{sample::PISTOL, slot}, script::ScriptValue::ref(0x7500));
  ASSERT_TRUE(sim::ensure_outfitted(g.sim, sample::RAIDER_REF));
  sim::RefState& armed = **sim::ref_mut(g.sim, sample::RAIDER_REF);
  ASSERT_TRUE(armed.inventory && sim::equip_one_unit(*armed.inventory, sample::PISTOL, {}));
  g.npc_weapon_mods_switch = true;
  g.extra[sample::RAIDER_REF].npc_weapon_mods_rolled = true;  // rolled in its first life
  // Read before the walk, because the same level has to feed both the seed search and the expected
  // roll at the end.
  const auto level = static_cast<std::int32_t>(std::round(actor_level(g, sample::RAIDER_REF)));
  g.sim.config.seed = testing::seed_giving_mods(sample::RAIDER_REF, 0, level);
  g.forced_respawn_cells.insert(sample::CELL);

  const std::vector<FormId> cells{sample::CELL};
  ASSERT_EQ(respawn_walk(g, cells), cells);
  // The respawn erased the old entry together with its rolled mark, so the mark found here was set
  // anew.
  const ActorEntry* raider = actor_entry(g, sample::RAIDER_REF);
  ASSERT_NE(raider, nullptr);
  EXPECT_FALSE(raider->dead);
  EXPECT_TRUE(raider->npc_weapon_mods_rolled);
  const sim::RefState& live = **sim::ref_mut(g.sim, sample::RAIDER_REF);
  ASSERT_TRUE(live.inventory);
  EXPECT_EQ(sim::equipped_mods(*live.inventory, sample::PISTOL),
            weapon_mod_roll(g.sim.config.seed, sample::RAIDER_REF, sample::PISTOL, 0, level, testing::PISTOL_MOD_SLOTS));
}

}  // namespace
}  // namespace ziz::game
