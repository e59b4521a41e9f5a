/*
 * Runs the clamp, editor id, clock, item and weapon-mod commands by name and compares both the
 * answer and the game state each one leaves. The fixture gives every test its own game, built from
 * a few named forms and placed references, and wraps the dispatch call, the calendar globals and
 * the item counts. Rows and calls within a test share that game and run in order, so later ones
 * can rest on what earlier ones wrote. The restock test stands outside the fixture and builds a
 * new game for each case, since each needs a chest that has not restocked yet.
 */
#include "ziz/game/extender/item_clock/item_clock_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

// n, r_ and s build arguments; num, str and ref below wrap the same kinds of value as whole
// answers, so that one comparison covers both the kind of result and its value.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
// The largest finite 32-bit float, written as a double. It is what getdistance3d answers when
// there is no distance to measure, so tests compare with it exactly.
constexpr double FAR = 3.4028234663852886e+38;

constexpr FormId NAMED = 0x00D40001, NEAR_REF = 0x00D40002, INSIDE_REF = 0x00D40003, OTHER_INSIDE = 0x00D40004;
// Used only as the place of OTHER_INSIDE, which keeps that reference in a different space from
// INSIDE_REF.
constexpr FormId OTHER_ROOM = 0x00D40005;

// The two editor-id maps serve one direction each and are filled by hand: the id leads to the name
// in its own case, while the name lookup is keyed in lower case.
testing::DataParts clock_parts() {
  testing::DataParts p;
  p.set_type(NAMED, "MISC");
  p.data.editor_ids.insert_or_assign(NAMED, "NamedThing");
  p.data.forms_by_editor_id.insert_or_assign("namedthing", NAMED);
  // Chosen for a whole distance from the origin: 9 + 16 + 144 = 169, whose root is 13.
  p.place(NEAR_REF, sample::ROCK, "REFR", sample::CELL).pos = {3, 4, 12};
  p.place(INSIDE_REF, sample::ROCK, "REFR", sample::INTERIOR);
  p.place(OTHER_INSIDE, sample::ROCK, "REFR", OTHER_ROOM);
  return p;
}

struct ItemClockGame : ::testing::Test {
  testing::DataGame g{clock_parts()};
  // Leaving out the caller passes has-caller as false with id 0, which is how the tests reach each
  // command's answer for a call on nothing.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // A failed ASSERT here leaves only this helper, not the calling test, which would go on with a
  // partly set clock.
  void set_clock(float year, float month, float day, float hour) {
    ASSERT_TRUE(sim::set_global(g.game.sim, sample::GAME_YEAR, year));
    ASSERT_TRUE(sim::set_global(g.game.sim, sample::GAME_MONTH, month));
    ASSERT_TRUE(sim::set_global(g.game.sim, sample::GAME_DAY, day));
    ASSERT_TRUE(sim::set_global(g.game.sim, sample::GAME_HOUR, hour));
  }
  // A failed count reads as -1, so it cannot pass for a holder that has none of the item.
  std::int32_t units(FormId holder, FormId item) { return sim::item_count(g.game.sim, holder, item).value_or(-1); }
};

struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  std::optional<FormId> on;
  CommandResult answer;
};

TEST_F(ItemClockGame, ClampAndEditorIds) {
  // The player keeps "PlayerRef" as its answered name despite this entry, yet "someone" finds the
  // player too: the two directions do not have to mirror each other.
  g.game.runtime_editor_ids.insert_or_assign(PLAYER_REF, "Someone");
  g.game.runtime_editor_ids.insert_or_assign(sample::ROCK_REF, "MyRock");
  const double nan = std::nan("");
  // With crossed bounds the lower one is tried first: 2 against 4 and 1 gives 4, while 5 is not
  // below 4 and so falls to 1. NaN bounds fail both comparisons and let the value through. The
  // seteditorid row must stay ahead of the last three, which depend on its write.
  const Step steps[] = {
      {"clamp", {n(5), n(0), n(3)}, {}, num(3)},
      {"clamp", {n(-1), n(0), n(3)}, {}, num(0)},
      {"clamp", {n(2), n(4), n(1)}, {}, num(4)},
      {"clamp", {n(5), n(4), n(1)}, {}, num(1)},
      {"clamp", {n(2), n(nan), n(nan)}, {}, num(2)},
      {"clamp", {s("9"), n(1)}, {}, num(1)},
      {"geteditorid", {r_(PLAYER_REF)}, {}, str("PlayerRef")},
      {"geteditorid", {r_(sample::ROCK_REF)}, {}, str("MyRock")},
      {"geteditorid", {n(NAMED)}, {}, str("NamedThing")},
      {"geteditorid", {n(1.5)}, NAMED, str("NamedThing")},  // no form: the caller
      {"geteditorid", {}, {}, str("")},
      {"geteditorid", {r_(0xFE7F0002)}, {}, str("JG_CameraOverlayRef_PreUI")},
      {"editoridtoformid", {s("PLAYERref")}, {}, ref(PLAYER_REF)},
      {"editoridtoformid", {s("someone")}, {}, ref(PLAYER_REF)},
      {"editoridtoformid", {s("MYROCK")}, {}, ref(sample::ROCK_REF)},
      {"editoridtoformid", {s("NamedThing")}, {}, ref(NAMED)},
      {"editoridtoformid", {s("jg_cameraoverlayref_preis")}, {}, ref(0xFE7F0001)},
      {"editoridtoformid", {s("nothing")}, {}, ref(0)},
      {"editoridtoformid", {n(5)}, {}, ref(0)},
      // A form whose editor id a script set to the empty text is named
      // neither by a number nor by the empty text.
      {"seteditorid", {r_(sample::ROCK), s("")}, {}, num(0)},
      {"editoridtoformid", {n(5)}, {}, ref(0)},
      {"editoridtoformid", {r_(sample::ROCK)}, {}, ref(0)},
      {"editoridtoformid", {s("")}, {}, ref(0)},
  };
  for (const Step& step : steps) EXPECT_EQ(run(step.name, step.args, step.on), step.answer) << step.name;
  // Pins the size of the name table, so adding or dropping a command has to be matched here.
  EXPECT_EQ(ITEM_CLOCK_NAMES.size(), 11u);
  EXPECT_EQ(run("clampx"), CommandResult{CommandResult::NotMine{}});
}

TEST_F(ItemClockGame, DaysPassedSinceADate) {
  // The month global counts from 0, so 9 is October, while the command's month argument counts
  // from 1. January to September hold 273 days, 12 full days of October follow, and 6 of 24 hours
  // add 0.25: 285.25 since the new year.
  set_clock(2281, 9, 13, 6);
  struct Case {
    std::vector<ScriptValue> args;
    double days;
  };
  // No arguments count from the start of today, and a year alone from its first day. Fractions are
  // dropped, so 2280.9 is 2280. A text year stands for the current one, and month 13 counts all
  // twelve months, 365 days, which gives -79.75.
  const Case cases[] = {
      {{}, 0.25},
      {{n(2281)}, 285.25},
      {{n(2281), n(10), n(13)}, 0.25},
      {{n(2281), n(10)}, 12.25},
      {{n(2281), n(0), n(1)}, 285.25},  // a month below 1 counts no months
      {{n(2280.9), n(10.9), n(13.9)}, 365.25},
      {{s("x"), n(13), n(1)}, 285.25 - 365},  // months held to the year
      // Months far below the range count none, as a month of 0 does.
      {{n(2281), n(-INFINITY), n(1)}, 285.25},
      {{n(2281), n(-1e300), n(1)}, 285.25},
      {{n(2281), n(-9.3e18), n(1)}, 285.25},
      {{n(2281), n(NAN), n(1)}, 285.25},
      {{n(2281), n(1e300), n(1)}, 285.25 - 365},
  };
  for (const Case& c : cases) EXPECT_EQ(run("getgamedayspassed", c.args), num(c.days)) << c.args.size();
}

// The game-hour jump fields: the jump flag, the hour it is measured from,
// the hour last set.
struct Hours {
  bool jump;
  // Stays put while a jump lasts, so that small steps after a big one are still compared with the
  // hour before it.
  float measured_from;
  float hour;
  friend bool operator==(const Hours&, const Hours&) = default;
};

TEST_F(ItemClockGame, SetGameHourMovesForwardOnly) {
  set_clock(2281, 9, 13, 6);
  const auto hours = [&] { return Hours{g.game.hour_jump, g.game.hour_before_jump, g.game.tracked_hour}; };
  // The clock already shows 6, so this must not count as going round to the next day.
  EXPECT_EQ(run("setgamehour", {n(6)}), num(0));
  EXPECT_EQ(hours(), (Hours{false, 0, 0}));  // nothing moved
  EXPECT_EQ(sim::clock_globals(g.game.sim)->day, 13);
  EXPECT_EQ(run("setgamehour", {n(5)}), num(0));  // an hour earlier: the next day
  auto clock = sim::clock_globals(g.game.sim);
  EXPECT_EQ(clock->day, 14);
  EXPECT_EQ(clock->hour, 5);
  // The jump rule of a script's write of GameHour: the short way round.
  EXPECT_EQ(hours(), (Hours{false, 6, 5}));
  // Four hours on from 5 counts as a jump, and 5 is kept as the hour to measure from.
  EXPECT_EQ(run("setgamehour", {n(9)}), num(0));
  EXPECT_EQ(hours(), (Hours{true, 5, 9}));
  EXPECT_EQ(run("setgamehour", {n(9.5)}), num(0));
  EXPECT_EQ(hours(), (Hours{true, 5, 9.5f}));  // measured from before the jump
  // Only half an hour from the kept 5, so the jump ends, although the last hour set was 9.5.
  EXPECT_EQ(run("setgamehour", {n(5.5)}), num(0));
  EXPECT_EQ(hours(), (Hours{false, 5, 5.5f}));
}

// Moving the hour restocks the listed respawning chest only on a restock day
// after the old day: a day count past the 64-bit range, or an infinite one,
// crosses none.
TEST(ItemClockRestock, OnlyADayCrossedRestocks) {
  struct Case {
    float days;
    std::optional<float> restocked;
  };
  // Moving from hour 0 to 5 adds 5/24, about 0.21 days: 2.9 becomes 3.11 and crosses day 3, while
  // 3.5 becomes 3.71 and crosses nothing.
  const Case cases[] = {{2.9f, 3.0f}, {3.5f, std::nullopt}, {1e19f, std::nullopt}, {INFINITY, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    testing::DataParts p = clock_parts();
    p.world.container_refs.assign(sample::CHEST_REF, {});
    testing::DataGame g{p};
    ASSERT_TRUE(sim::ref_mut(g.game.sim, sample::CHEST_REF));  // only live references restock
    ASSERT_TRUE(sim::set_global(g.game.sim, sample::GAME_HOUR, 0));
    ASSERT_TRUE(sim::set_global(g.game.sim, sample::DAYS_PASSED, c.days));
    EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "setgamehour", false, 0, {n(5)}), num(0));
    EXPECT_EQ(g.game.sim.live_ref(sample::CHEST_REF)->rare->last_restock, c.restocked);
  }
}

// With a calendar global that reads NaN, setting the hour the clock already
// shows writes none of the five globals.
TEST_F(ItemClockGame, TheSameHourWritesNothingBesideANaNGlobal) {
  // NaN is unequal to itself, so a plain comparison of old and new values would take the year for
  // changed and write it.
  ASSERT_TRUE(sim::set_global(g.game.sim, sample::GAME_YEAR, NAN));
  const auto before = g.game.sim.globals;
  // 13.5 is what the clock shows with no GameHour stored, so the missing entry below proves that
  // nothing was written.
  EXPECT_EQ(run("setgamehour", {n(13.5)}), num(0));
  EXPECT_EQ(g.game.sim.globals.size(), before.size());
  EXPECT_FALSE(g.game.sim.globals.contains(sample::GAME_HOUR));
}

TEST_F(ItemClockGame, ItemsAddedMovedAndMeasured) {
  const std::int32_t before = units(PLAYER_REF, sample::STIMPAK);
  // A count below one still adds one unit.
  EXPECT_EQ(run("additemalt", {r_(sample::STIMPAK), n(0.5)}, PLAYER_REF), num(0));
  EXPECT_EQ(units(PLAYER_REF, sample::STIMPAK), before + 1);
  EXPECT_EQ(run("additemalt", {r_(sample::STIMPAK), n(3), n(50)}, PLAYER_REF), num(0));
  EXPECT_EQ(units(PLAYER_REF, sample::STIMPAK), before + 4);
  EXPECT_EQ(run("additemalt", {r_(sample::STIMPAK)}), num(0));  // no caller
  EXPECT_EQ(run("additemalt", {n(1.5)}, PLAYER_REF), num(0));
  // The rock cannot take items, and that is reported as a failure, unlike the missing caller and
  // the bad item above, which answer 0.
  const CommandResult refused = run("additemalt", {r_(sample::STIMPAK)}, sample::ROCK_REF);
  EXPECT_TRUE(std::holds_alternative<CommandResult::Failed>(refused.v));

  EXPECT_EQ(run("removeitemtarget", {r_(sample::STIMPAK), r_(sample::CHEST_REF), n(2)}, PLAYER_REF), num(0));
  EXPECT_EQ(units(PLAYER_REF, sample::STIMPAK), before + 2);
  const std::int32_t chest = units(sample::CHEST_REF, sample::STIMPAK);
  // A count of 0 moves everything left, here before + 2 units, and the chest must gain exactly
  // what the player loses.
  EXPECT_EQ(run("removeitemtarget", {r_(sample::STIMPAK), r_(sample::CHEST_REF), n(0)}, PLAYER_REF), num(0));
  EXPECT_EQ(units(PLAYER_REF, sample::STIMPAK), 0);
  EXPECT_EQ(units(sample::CHEST_REF, sample::STIMPAK), chest + before + 2);
  // Asking for more than is held moves what there is and is no error.
  EXPECT_EQ(run("removeitemtarget", {r_(sample::STIMPAK), r_(PLAYER_REF), n(99)}, sample::CHEST_REF), num(0));
  EXPECT_EQ(units(PLAYER_REF, sample::STIMPAK), chest + before + 2);

  sim::ref_mut(g.game.sim, sample::ROCK_REF).value()->pos = {0, 0, 0};
  EXPECT_EQ(run("getdistance3d", {r_(NEAR_REF)}, sample::ROCK_REF), num(13));
  // From here on each call lacks something to measure: a shared space, a caller, or a form to
  // measure to.
  EXPECT_EQ(run("getdistance3d", {r_(INSIDE_REF)}, sample::ROCK_REF), num(FAR));
  EXPECT_EQ(run("getdistance3d", {r_(OTHER_INSIDE)}, INSIDE_REF), num(FAR));
  EXPECT_EQ(run("getdistance3d", {r_(NEAR_REF)}), num(FAR));
  EXPECT_EQ(run("getdistance3d", {n(0)}, sample::ROCK_REF), num(FAR));
}

TEST_F(ItemClockGame, WeaponModFlagsOfInventoryStacks) {
  sim::RefState* player = sim::ref_mut(g.game.sim, PLAYER_REF).value();
  if (!player->inventory) player->inventory.emplace();
  // Different flags on the two stacks show which one is read: the item reference answers the first
  // stack's 3, the equipped query the worn stack's 5.
  player->inventory->items[sample::PISTOL] = {snap::ItemStack{1, {.mods = 3}},
                                              snap::ItemStack{1, {.equipped = true, .mods = 5}}};
  // The stacks were written straight into the map, so the list of equipped items has to be brought
  // in line by hand.
  sim::sync_equipped_index(*player->inventory, sample::PISTOL);
  // The pair at position 0 answers to 0xFE400000. The next id has no pair and must give 0.
  g.game.temp_inventory_refs = {{PLAYER_REF, sample::PISTOL}};
  EXPECT_EQ(run("getweaponrefmodflags", {}, 0xFE400000), num(3));
  EXPECT_EQ(run("getweaponrefmodflags", {}, 0xFE400001), num(0));
  EXPECT_EQ(run("getweaponrefmodflags", {}, PLAYER_REF), num(0));
  EXPECT_EQ(run("getequippedweaponmodflags", {}, PLAYER_REF), num(5));
  EXPECT_EQ(run("getequippedweaponmodflags"), num(0));
}

}  // namespace
}  // namespace ziz::game
