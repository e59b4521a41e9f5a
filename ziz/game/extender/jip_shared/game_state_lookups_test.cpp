/*
 * Checks lookups against a small hand-built world: which references count as loaded, which
 * receivers are references, which menu states count as character generation, and how sound flags
 * resolve. The fixture builds the placed references, worldspaces and sound records anew for each
 * test, which then changes the live game state on top of them. Steps within a test depend on their
 * order, since live references, loaded cells and flag overrides set earlier stay in force for
 * later expectations.
 */
#include "ziz/game/extender/jip_shared/game_state_lookups.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using testing::DataGame;
using testing::DataParts;

constexpr FormId PLAYER = 0x14;
constexpr FormId ROOM = 0x8100, OTHER_ROOM = 0x8101, OUTSIDE = 0x8102, OUTSIDE_NEAR = 0x8103, FAR_AWAY = 0x8104;
constexpr FormId WORLD = 0x8110, OTHER_WORLD = 0x8111, ROCK = 0x8120;
constexpr FormId IN_ROOM = 0x8130, IN_OTHER_ROOM = 0x8131, NEAR = 0x8132, FAR = 0x8133, NO_CELL = 0x8134;
constexpr FormId SOUND = 0x8140, SOUND_X = 0x8141, SILENT = 0x8142, SOUND_CLONE = 0xFF000140;

// Three exterior cells get a worldspace: OUTSIDE and OUTSIDE_NEAR share WORLD, FAR_AWAY lies in
// OTHER_WORLD. The two rooms have none.
DataParts parts() {
  DataParts p;
  p.place(IN_ROOM, ROCK, "REFR", ROOM);
  p.place(IN_OTHER_ROOM, ROCK, "REFR", OTHER_ROOM);
  p.place(NEAR, ROCK, "REFR", OUTSIDE_NEAR);
  p.place(FAR, ROCK, "REFR", FAR_AWAY);
  // A placed reference left at its defaults, so that one entry exists without a cell.
  p.world.refs.insert_or_assign(NO_CELL, snap::PlacedRef{});
  p.world.cell_worldspaces.insert_or_assign(OUTSIDE, WORLD);
  p.world.cell_worldspaces.insert_or_assign(OUTSIDE_NEAR, WORLD);
  p.world.cell_worldspaces.insert_or_assign(FAR_AWAY, OTHER_WORLD);
  // The flags sit under "value" in SNDD but are a plain number in SNDX; SILENT has neither field
  // and is expected to give 0, not none.
  p.add_record(SOUND, "SOUN", {{"SNDD", R"({"flags":{"value":5,"set":["a"]}})"}});
  p.add_record(SOUND_X, "SOUN", {{"SNDX", R"({"flags":8})"}});
  p.add_record(SILENT, "SOUN", {{"FNAM", R"("x.wav")"}});
  return p;
}

class GameStateLookups : public ::testing::Test {
 protected:
  // The clone has no record of its own, so the parent link is the way to SOUND's flags.
  GameStateLookups() : g(parts()) { g.game.instance_parents[SOUND_CLONE] = SOUND; }
  void player_in(FormId cell) {
    g.game.sim.live_refs.insert_or_assign(PLAYER, sim::RefState{.base = 7, .cell = cell});
  }
  DataGame g;
};

TEST_F(GameStateLookups, ReferencesInTheLoadedArea) {
  player_in(ROOM);
  EXPECT_TRUE(ref_in_loaded_area(g.game, PLAYER));
  EXPECT_TRUE(ref_in_loaded_area(g.game, IN_ROOM));
  EXPECT_FALSE(ref_in_loaded_area(g.game, IN_OTHER_ROOM));  // another interior
  EXPECT_TRUE(ref_in_loaded_area(g.game, NO_CELL));
  // This id is neither placed nor live; like a reference without a cell, it is expected to count
  // as loaded.
  EXPECT_TRUE(ref_in_loaded_area(g.game, 0x81FF));
  player_in(OUTSIDE);
  EXPECT_TRUE(ref_in_loaded_area(g.game, NEAR));   // the same worldspace
  EXPECT_FALSE(ref_in_loaded_area(g.game, FAR));
  EXPECT_FALSE(ref_in_loaded_area(g.game, IN_ROOM));
  // A live reference moved out of its placed cell is where it is now.
  g.game.sim.live_refs.insert_or_assign(FAR, sim::RefState{.base = ROCK, .cell = OUTSIDE_NEAR});
  EXPECT_TRUE(ref_in_loaded_area(g.game, FAR));
  // The loaded cells, when known, decide alone.
  g.game.loaded_cells = {OTHER_ROOM};
  EXPECT_TRUE(ref_in_loaded_area(g.game, IN_OTHER_ROOM));
  // NEAR still shares the player's worldspace, but its cell is not in the loaded set.
  EXPECT_FALSE(ref_in_loaded_area(g.game, NEAR));
}

TEST_F(GameStateLookups, ReceiversThatAreReferences) {
  EXPECT_EQ(receiver_is_reference(1, PLAYER, g.game), (FormTest{true, PLAYER}));
  EXPECT_EQ(receiver_is_reference(1, NEAR, g.game), (FormTest{true, NEAR}));
  // A first argument of 0 makes the answer false, yet the form is still handed back.
  EXPECT_EQ(receiver_is_reference(0, NEAR, g.game), (FormTest{false, NEAR}));
  EXPECT_EQ(receiver_is_reference(1, ROCK, g.game), (FormTest{false, ROCK}));
  // This reference has a live state and no placed entry, which is enough.
  g.game.sim.live_refs.insert_or_assign(0xFF300000, sim::RefState{.base = ROCK});
  EXPECT_TRUE(receiver_is_reference(1, 0xFF300000, g.game).is);
}

TEST_F(GameStateLookups, CharacterGenerationMenus) {
  struct Case {
    std::optional<std::uint16_t> open, under, base;
    bool moving;
    std::uint8_t vats;
    bool in_chargen;
  };
  // An open or underlying menu counts whatever the other fields say, while a base menu has
  // conditions: 1048 counts when not moving and fails when moving, and 1084 fails with VATS mode 1
  // but counts with 4.
  const Case cases[] = {
      {1048, {}, {}, true, 1, true},     {{}, 1048, {}, false, 0, true},  {{}, {}, 1048, false, 0, true},
      {{}, {}, 1048, true, 0, false},    {1074, {}, {}, true, 0, true},   {{}, {}, 1074, true, 0, false},
      {{}, {}, 1084, false, 1, false},   {{}, 1084, {}, false, 1, true},  {{}, {}, 1084, false, 4, true},
      {1002, 1003, 1013, false, 0, false},
  };
  for (const Case& c : cases) {
    g.game.menu = c.open;
    g.game.menu_under = c.under;
    g.game.base_menu = c.base;
    g.game.moving_into_new_space = c.moving;
    g.game.vats_mode = c.vats;
    EXPECT_EQ(menu_mode_input_flags(g.game), c.in_chargen)
        << c.open.value_or(0) << " " << c.under.value_or(0) << " " << c.base.value_or(0) << " " << c.moving;
  }
  EXPECT_TRUE(menu_open_any({1, 1008}));
  EXPECT_FALSE(menu_open_any({1001, 1009}));
}

TEST_F(GameStateLookups, SoundFlagsFromTheOverrideThenTheRecord) {
  EXPECT_EQ(sound_flags(g.game, SOUND), 5u);
  EXPECT_EQ(sound_flags(g.game, SOUND_CLONE), 5u);
  EXPECT_EQ(sound_flags(g.game, SOUND_X), 8u);
  EXPECT_EQ(sound_flags(g.game, SILENT), 0u);
  EXPECT_EQ(sound_flags(g.game, ROCK), std::nullopt);
  EXPECT_TRUE(set_sound_flag(g.game, SOUND_CLONE, 1, true));
  // Setting bit 1 of 5 gives 7 under the clone's own id, so SOUND keeps its 5.
  EXPECT_EQ(sound_flags(g.game, SOUND_CLONE), 7u);
  EXPECT_EQ(sound_flags(g.game, SOUND), 5u);
  EXPECT_TRUE(set_sound_flag(g.game, SOUND, 0, false));
  EXPECT_EQ(sound_flags(g.game, SOUND), 4u);
  EXPECT_FALSE(set_sound_flag(g.game, SOUND, 32, true));
  EXPECT_FALSE(set_sound_flag(g.game, ROCK, 0, true));
  // A refused change must leave no override behind, or the rock would start to answer as a sound.
  EXPECT_FALSE(g.game.sound_flag_overrides.contains(ROCK));
}

}  // namespace
}  // namespace ziz::game
