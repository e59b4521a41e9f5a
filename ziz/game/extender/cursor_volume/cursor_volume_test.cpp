/*
 * Checks the interface commands by calling them by name on a test game, then looking at the
 * answers and at the state left behind. Most tests are tables of steps run in order on one game,
 * so a step's expected answer often depends on the steps before it. Setters mostly answer 0 either
 * way, so their effect is shown by a later read or by the pending queues. Two tests reach further:
 * one follows the immortal mode into hits and damage, the other follows menu, radio and cursor
 * state through a save and load.
 */
#include "ziz/game/extender/cursor_volume/cursor_volume.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/actors/hits.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/rules/damage.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/state_taking.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
// Tells a declined name from an answer by the kind of result held, so an answer of 0 still counts
// as handled.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

constexpr FormId PLAYER = 0x14;
constexpr std::uint16_t SOME_MENU = 1002;

// The references are bound to the game inside g, so g has to stay the first member.
struct Interface : ::testing::Test {
  testing::DataGame g{testing::ActorParts{}};
  Game& game = g.game;
  JipModuleState& jip = jip_state(game);

  // Uses an empty context, and the receiver flag is set only when an id is given.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> on = std::nullopt) {
    return call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  // One call with its expected numeric answer; steps share the fixture's game and must keep their
  // order.
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    double answer;
  };
  void run(std::span<const Step> steps) {
    for (const Step& st : steps) EXPECT_EQ(call(st.name, st.args), num(st.answer)) << st.name;
  }
};

TEST_F(Interface, TheModuleTakesItsNineteenNames) {
  EXPECT_EQ(CURSOR_VOLUME_NAMES.size(), 19u);
  // The names are called with neither arguments nor receiver, which the handlers must tolerate.
  for (std::string_view name : CURSOR_VOLUME_NAMES)
    EXPECT_FALSE(not_mine(cursor_volume_commands(game, DispatchCall{{}, name}))) << name;
  for (std::string_view other : {"getpose", "getposexx", "togglehudcursors", "setinteractiondisabledtypes"})
    EXPECT_TRUE(not_mine(cursor_volume_commands(game, DispatchCall{{}, other}))) << other;
  // Channel 0 still has its starting volume after the calls above, since setgamevolume without a
  // channel changes nothing.
  EXPECT_EQ(call("getgamevolume", {n(0)}), num(100));
  EXPECT_EQ(command_entry_of("getgamevolume"), 45);
}

// Each answer is the value before the call, so a store becomes visible one step later. The string
// "0" and infinity are no finite numbers and store nothing, which is why the step after each shows
// the old value again.
TEST_F(Interface, RememberedToggles) {
  const Step steps[] = {
      {"togglevanitywheel", {n(0)}, 1},      {"togglevanitywheel", {}, 0},       {"togglevanitywheel", {n(2)}, 0},
      {"togglevanitywheel", {s("0")}, 1},    {"togglecameracollision", {n(0)}, 1},
      {"togglecameracollision", {}, 0},      {"togglemousemovement", {n(7)}, 3}, {"togglemousemovement", {n(256)}, 3},
      {"togglemousemovement", {}, 0},        {"toggleimmortalmode", {n(2)}, 0},  {"toggleimmortalmode", {}, 2},
      {"toggleimmortalmode", {n(-1)}, 2},    {"toggleimmortalmode", {n(std::numeric_limits<double>::infinity())}, 255},
      {"toggleimmortalmode", {}, 255},
  };
  run(steps);
  // The command takes a full byte, so the field can hold 255 and not just the modes tested below.
  EXPECT_EQ(game.immortal_mode, ImmortalMode{255});
}

// The byte ToggleImmortalMode sets is the one the hits, the damage kills
// and DamageActorValue consult.
TEST(ImmortalMode, SparesThePlayerFromHitsAndDamage) {
  struct Case {
    double mode;
    double health_after_hit;  // a hit of 500 on the player's 100 Health
    std::optional<double> health_after_damage;  // then DamageActorValue Health 500
  };
  // Mode 0 lets the hit take all 100 Health. Mode 1 stops the hit at 1, but the later damage still
  // subtracts: 1 - 500 = -499. Mode 2 leaves Health at 100 through both.
  const Case cases[] = {
      {0, 0, std::nullopt},
      {1, 1, -499},
      {2, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A new game for each case keeps the damage and the mode of one from reaching the next.
    testing::DataGame g{testing::ActorParts{}};
    Game& game = g.game;
    ASSERT_TRUE(set_actor_value_base(game, PLAYER, av::HEALTH, 100));
    // The answer is 0 because that is the mode a new game starts with.
    EXPECT_EQ(testing::call_command(game, "toggleimmortalmode", {n(c.mode)}), num(0));
    const HitOutcome hit = apply_hit(game, PLAYER, 500, HitData{.limb_damage_mode = 2});
    EXPECT_EQ(hit.health_after, c.health_after_hit);
    // The second half applies only to modes the player is expected to survive.
    if (!c.health_after_damage) continue;
    EXPECT_FALSE(hit.killed);
    EXPECT_FALSE(testing::call_function(game, "DamageActorValue", {testing::code_arg(av::HEALTH), testing::num_arg(500)},
                                        PLAYER)
                     .error);
    // If the value cannot be read, the fallback of -1e9 matches no case, so the check fails.
    EXPECT_EQ(actor_value(game, PLAYER, av::HEALTH).value_or(-1e9), *c.health_after_damage);
    // Even at -499 Health the player must not count as dead in mode 1.
    EXPECT_FALSE(actor_is_dead(game, PLAYER));
  }
}

// Refused steps are mixed with accepted ones, and the checks after the run show that the refused
// ones left no trace.
TEST_F(Interface, VolumesColoursFontsAndInteractions) {
  const Step steps[] = {
      {"setgamevolume", {n(1), n(20)}, 0}, {"getgamevolume", {n(1)}, 20}, {"setgamevolume", {n(1)}, 0},
      {"getgamevolume", {n(1)}, 50},       {"setgamevolume", {n(2), n(150)}, 0}, {"getgamevolume", {n(2)}, 60},
      {"setgamevolume", {n(3), n(40.5)}, 0}, {"setgamevolume", {n(3), n(-5)}, 0}, {"getgamevolume", {n(3)}, 100},
      {"setgamevolume", {n(6), n(10)}, 0}, {"getgamevolume", {n(6)}, 0},   {"getgamevolume", {n(-1)}, 0},
      {"setsystemcolor", {n(0), n(1)}, 0}, {"setsystemcolor", {n(6), n(1)}, 0},
      {"setsystemcolor", {n(3), n(300), n(0), n(255)}, 0}, {"setsystemcolor", {n(1), n(-1)}, 0},
      {"setfontfile", {n(9), s("a.fnt")}, 0}, {"setfontfile", {n(90), s("a.fnt")}, 0},
      {"setfontfile", {n(0), s("a.fnt")}, 0}, {"setfontfile", {n(89), s("")}, 0},
      {"setfontfile", {n(89), s("Fonts\\Big.fnt")}, 1}, {"setfontfile", {n(8.7), s("Fonts\\Small.fnt")}, 1},
      {"setinteractiondisabledtype", {n(1), n(4)}, 0}, {"setinteractiondisabledtype", {n(1)}, 0},
      {"getinteractiondisabledtype", {n(4)}, 1}, {"getinteractiondisabledtype", {n(5)}, 0},
      {"setinteractiondisabledtype", {n(0), n(4.5)}, 0}, {"getinteractiondisabledtype", {n(4)}, 0},
  };
  run(steps);
  // The volume of 150 and channel 6 queued nothing. A reset queues the default it resolved to,
  // hence 50 for channel 1 and 100 for channel 3.
  EXPECT_EQ(jip.pending_volume_changes,
            (std::vector<std::pair<std::uint64_t, float>>{{1, 20}, {1, 50}, {3, 40.5f}, {3, 100}}));
  // Indexes 0 and 6 were refused, leaving 3 and 1.
  EXPECT_EQ(jip.system_colors.size(), 2u);
  // 300 keeps its low byte, 300 - 256 = 44.
  EXPECT_EQ(jip.system_colors.at(3), (std::array<std::uint8_t, 3>{44, 0, 255}));
  EXPECT_EQ(jip.system_colors.at(1), (std::array<std::uint8_t, 3>{255, 0, 0}));
  // In call order, not index order. The second entry has no green or blue bits because those
  // arguments were left out.
  EXPECT_EQ(jip.pending_system_colors, (std::vector<std::uint32_t>{3u | 44u << 8 | 255u << 24, 1u | 255u << 8}));
  // Font 8.7 was stored as 8. Fonts 0, 9 and 90 and the empty path are absent.
  EXPECT_EQ(jip.font_files, (std::map<std::int64_t, std::string>{{8, "Fonts\\Small.fnt"}, {89, "Fonts\\Big.fnt"}}));
}

TEST_F(Interface, TheCursorInAndOutOfMenus) {
  // Outside menus, with no HUD cursor: the display's centre, and no change.
  run(std::vector<Step>{{"getcursorpos", {s("x")}, 640}, {"getcursorpos", {s("Y")}, 360},
                        {"getcursorpos", {s("x"), n(1)}, 640 / 0.75}, {"getcursorpos", {}, 0},
                        {"setcursorpos", {n(10), n(20)}, 0}, {"getcursorpos", {s("x")}, 640}});
  // The refused set must not leave a screen cursor behind, or the centre would no longer be
  // answered.
  EXPECT_EQ(jip.screen_cursor, std::nullopt);

  // In a menu on a 1280 by 720 display a menu unit is 0.75 screen units.
  game.menu = SOME_MENU;
  // Set in menu units, 480 reads as 480 * 0.75 = 360 on the screen and as 480 in menu units. The
  // axis "xx" is not x, so it reads y.
  run(std::vector<Step>{{"setcursorpos", {n(480), n(270), n(1)}, 0}, {"getcursorpos", {s("x")}, 360},
                        {"getcursorpos", {s("x"), n(1)}, 480}, {"getcursorpos", {s("xx")}, 270 * 0.75}});
  // Once another menu opens or closes the request no longer counts.
  ++game.menu_counter;
  // The same numbers now come from the screen cursor kept beside the request: 360 directly, and
  // 360 / 0.75 = 480.
  run(std::vector<Step>{{"getcursorpos", {s("x")}, 360}, {"getcursorpos", {s("x"), n(1)}, 480}});
  // With both cursors known, each unit reads its own: y is 50 from this one in menu units, and
  // still 202.5 from the screen cursor in screen units.
  jip.ui_cursor = std::pair(100.0, 50.0);
  run(std::vector<Step>{{"getcursorpos", {s("y"), n(1)}, 50}, {"getcursorpos", {s("y")}, 202.5}});

  // The HUD cursor follows the toggle only outside menus.
  run(std::vector<Step>{{"togglehudcursor", {n(1)}, 0}, {"togglehudcursor", {}, 0}});
  // The menu set earlier is still open, so the request to switch on had no effect.
  EXPECT_FALSE(game.hud_cursor);
  game.menu.reset();
  // Taken just before the toggles, because the counter was already moved by hand above.
  const std::uint64_t counter = game.menu_counter;
  run(std::vector<Step>{{"togglehudcursor", {n(1)}, 0}, {"togglehudcursor", {n(1)}, 1}});
  EXPECT_TRUE(game.hud_cursor);
  // Two calls but one change: the second asked for the state already in force and must not move
  // the counter.
  EXPECT_EQ(game.menu_counter, counter + 1);
  // With the HUD cursor on, a position is accepted although no menu is open.
  run(std::vector<Step>{{"setcursorpos", {n(100), n(50)}, 0}, {"getcursorpos", {s("x")}, 100}});

  // The Pip-Boy pending counts as a menu; the Pip-Boy under the open menu
  // does not while the game loads.
  game.hud_cursor = false;
  // No menu is open and the HUD cursor is off, so the pending menu alone makes the next set count.
  jip.pending_menu = 1013;
  run(std::vector<Step>{{"setcursorpos", {n(7), n(8)}, 0}, {"getcursorpos", {s("x")}, 7}});
  jip.pending_menu.reset();
  game.menu_under = 1013;
  game.loading_menu = true;
  run(std::vector<Step>{{"getcursorpos", {s("x")}, 7}});  // the screen cursor set last
}

// Covers reading and setting hotkeys, the position array, the radio and the enemy target,
// including the calls that must answer nothing.
TEST_F(Interface, HotkeysPositionsRadioAndTargets) {
  ASSERT_TRUE(sim::add_item_plain(game.sim, PLAYER, sample::STIMPAK, 2, {}));
  // Slots count from 1 and the array from 0, so slot 3 is index 2.
  module_state(game).hotkeys[2] = sample::STIMPAK;  // slot 3
  module_state(game).hotkeys[3] = sample::PISTOL;   // slot 4, not carried
  const CommandResult got = call("gethotkeyitemref", {n(3)});
  // Asks for the reference to the same item again; the test expects the same id as the command
  // gave.
  const Result<FormId> expected = temp_inventory_ref(game, PLAYER, sample::STIMPAK);
  ASSERT_TRUE(expected);
  EXPECT_EQ(got, ref(*expected));
  EXPECT_EQ(call("gethotkeyitemref", {n(4)}), ref(0));
  // Slot 9 is out of range and slot 1 is empty; both answer reference 0.
  EXPECT_EQ(call("gethotkeyitemref", {n(9)}), ref(0));
  EXPECT_EQ(call("gethotkeyitemref", {n(1)}), ref(0));

  // Slot 2 is refused even with a valid item reference; the same reference works for slot 1 below.
  EXPECT_EQ(call("sethotkeyitemref", {n(2)}, *expected), num(0));
  EXPECT_EQ(call("sethotkeyitemref", {n(1)}, sample::STIMPAK), num(0));  // not an inventory reference
  const Result<FormId> raider_item = temp_inventory_ref(game, sample::RAIDER_REF, sample::PISTOL);
  ASSERT_TRUE(raider_item);
  EXPECT_EQ(call("sethotkeyitemref", {n(1)}, *raider_item), num(0));  // not the player's
  EXPECT_EQ(call("sethotkeyitemref", {n(1)}, *expected), num(1));
  // The slot holds the item's form, not the temporary reference passed in.
  EXPECT_EQ(module_state(game).hotkeys[0], sample::STIMPAK);

  const CommandResult pos = call("getposex", {}, sample::ROCK_REF);
  const auto* v = std::get_if<ScriptValue>(&pos.v);
  // Must hold before the array id is read through v below.
  ASSERT_TRUE(v != nullptr && v->as_array() != nullptr);
  const script::ArrayEntry* a = script::array_get(game.arrays, v->as_array()->id);
  ASSERT_NE(a, nullptr);
  // One filler of 0 at the front, then x, y and z.
  ASSERT_EQ(a->entries.size(), 4u);
  EXPECT_EQ(a->entries[0].second, n(0));
  // Without a receiver the answer is the plain number 0, not an empty array.
  EXPECT_EQ(call("getposex"), num(0));

  EXPECT_EQ(call("getpipboyradio"), ref(0));
  game.pipboy_station = sample::ROCK_REF;
  EXPECT_EQ(call("getpipboyradio"), ref(0));  // the radio is off
  game.pipboy_radio_on = true;
  EXPECT_EQ(call("getpipboyradio"), ref(sample::ROCK_REF));
  EXPECT_EQ(call("getenemyhealthtarget"), ref(0));
  jip.enemy_health_target = sample::RAIDER_REF;
  EXPECT_EQ(call("getenemyhealthtarget"), ref(sample::RAIDER_REF));
}

// The fields set on the game itself survive, while those in the JIP state come back unset. Values
// are placed in both beforehand, so the check cannot pass merely because they were empty.
TEST_F(Interface, ASaveKeepsTheOpenMenuAndTheRadioAndDropsThePendingMenu) {
  game.menu = SOME_MENU;
  game.menu_under = 1013;
  game.pipboy_radio_on = true;
  game.pipboy_station = sample::ROCK_REF;
  jip.pending_menu = 1013;
  jip.screen_cursor = std::pair(1.0, 2.0);
  Result<GameSnapshot> saved = save_game_taking_refs(game);
  ASSERT_TRUE(saved) << saved.error().message;
  // The world is rebuilt from the snapshot first, since load_game takes it over by move.
  auto world = sim::build_world_taking_refs(g.cooked->sim, g.cooked->world, saved->sim);
  ASSERT_TRUE(world);
  Result<Game> loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->menu, SOME_MENU);
  EXPECT_EQ(loaded->menu_under, 1013);
  EXPECT_TRUE(loaded->pipboy_radio_on);
  EXPECT_EQ(loaded->pipboy_station, sample::ROCK_REF);
  // Read from the loaded game's own state; the fixture's jip still belongs to the old game.
  EXPECT_EQ(jip_state(*loaded).pending_menu, std::nullopt);
  EXPECT_EQ(jip_state(*loaded).screen_cursor, std::nullopt);
}

}  // namespace
}  // namespace ziz::game
