/*
 * Runs extender commands by name against a small game built in memory, then checks both the answer
 * and the state the command left in the module or the game. Most tests share one fixture that
 * supplies the game, calls a command with or without a receiver, and unpacks array answers. Within
 * a test the calls build on one another, so their order matters: a later read checks what an
 * earlier write kept. The file tests add a temporary data folder and process-wide file settings,
 * which are put back afterwards.
 */
#include "ziz/game/extender/nvse_small/nvse_small_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <bit>
#include <chrono>
#include <cmath>
#include <random>

#include "testing/cpu_time.hpp"
#include "testing/data_fixture.hpp"
#include "testing/log_capture.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::CommandResult;
using script::ScriptValue;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r_(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
// NotMine is another alternative of the result than a script value, so a name nobody answers is
// told apart from a command that answers 0.
const CommandResult NOT_MINE{CommandResult::NotMine{}};

// The top byte of a form id is its plugin's place in the load order. ITEM's 01 is Extra.esp, the
// second name below, so the text "Extra.esp:abc" has to lead to 0x01000ABC. The other two belong
// to plugin 00.
constexpr FormId ITEM = 0x01000ABC, WEAPON = 0x00D00001, NAMED = 0x00D00002;

// The two plugins get a single version number on purpose, since the plugin list test depends on
// the difference in length. The editor id is entered in both directions, with the lookup key in
// lower case.
testing::DataParts small_parts() {
  testing::DataParts p;
  p.data.plugin_names = {"FalloutNV.esm", "Extra.esp"};
  p.data.plugin_versions = {std::bit_cast<std::uint32_t>(1.5f)};  // the plugins' version numbers
  p.set_type(ITEM, "MISC");
  p.set_type(WEAPON, "WEAP");
  p.set_type(NAMED, "MISC");
  p.data.editor_ids.insert_or_assign(NAMED, "NamedThing");
  p.data.forms_by_editor_id.insert_or_assign("namedthing", NAMED);
  return p;
}

// GoogleTest builds a new fixture object for each test, so no module state carries over from one
// test to the next.
struct SmallGame : ::testing::Test {
  testing::DataGame g{small_parts()};
  // Without a receiver the call passes false and form 0; the flag, not the 0, says that there is
  // none.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  // Drops the keys and returns the values in the array's own order. An answer that is no array
  // gives an empty vector too, so a test that must tell an empty array from no array has to look
  // at the result itself.
  std::vector<ScriptValue> elements(const CommandResult& result) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&result.v);
    if (v == nullptr || !v->is_array()) return out;
    for (const auto& [key, value] : script::array_get(g.game.arrays, v->as_array()->id)->entries) out.push_back(value);
    return out;
  }
};

// One call without a receiver and the answer it must give. Steps run on the same game, so a step
// may read what an earlier one set.
struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  CommandResult answer;
};

// The reads around a write show whether it took hold. Setting 3 reads 0, then 1.5 after the write,
// while the write to setting 0 reads back as 0. For the weapon state the setter answers the value
// it kept: 7 at index 19, but 0 at index 20.
TEST_F(SmallGame, SwitchesTablesAndFixedAnswers) {
  const Step steps[] = {
      {"getocsettings", {n(3)}, num(0)},
      {"setocsettings", {n(3), n(1.5)}, num(0)},
      {"getocsettings", {n(3)}, num(1.5)},
      {"setocsettings", {n(0), n(9)}, num(0)},
      {"setocsettings", {n(13), n(9)}, num(0)},
      {"getocsettings", {n(0)}, num(0)},
      {"getocsettings", {n(300)}, num(0)},
      {"setocweaponstate", {r_(WEAPON), n(19), n(7)}, num(7)},
      {"getocweaponstate", {r_(WEAPON), n(19)}, num(7)},
      {"setocweaponstate", {r_(WEAPON), n(20), n(7)}, num(0)},
      {"getocweaponstate", {r_(WEAPON), n(0)}, num(0)},
      {"getocweaponstate", {s("x"), n(19)}, num(0)},
      {"getcamerafov", {}, num(75)},
      {"getcamerafov", {n(1)}, num(55)},
      {"getoutgoingweather", {}, ref(0)},
      {"togeck", {n(1)}, num(0)},
      {"quitmeshinwithmeandupdatealready", {}, num(0)},
      {"getfps", {}, num(1 / g.game.config.frame_seconds)},
      {"stewiegetvalue", {s("fCriticalDamageMult")}, num(0)},  // no section
      {"stewval", {s("fNoSuchValue:Tweaks")}, num(0)},
      // Names of other lengths or case are not the module's.
      {"sfcl_", {}, NOT_MINE},
      {"getFPS", {}, NOT_MINE},
  };
  // The printed name and arguments identify the failing row, as all rows fail at this same line.
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  Game& game = g.game;
  // The OC weapon state is kept per holder: another receiver reads none.
  EXPECT_EQ(run("getocweaponstate", {r_(WEAPON), n(19)}, 0x00D0FFFF), num(0));
  // Without an argument the command flips the switch, so two calls restore it whatever its first
  // value was. With an argument it sets the switch instead: 0 turns it off.
  const bool before = module_state(game).muzzle_flash_lights;
  run("togglemuzzleflashlights");
  EXPECT_NE(module_state(game).muzzle_flash_lights, before);
  run("togglemuzzleflashlights");
  EXPECT_EQ(module_state(game).muzzle_flash_lights, before);
  run("togglemuzzleflashlights", {n(0)});
  EXPECT_FALSE(module_state(game).muzzle_flash_lights);
  // NaN counts as on here, not as 0.
  run("toggleitemquantitysuffix", {n(NAN)});
  EXPECT_TRUE(module_state(game).item_quantity_suffix);
  // The camera's recorded view first, then the INI's default.
  game.camera.fov_requested[1] = 70.0f;
  // At this point only the requested view of 70 is recorded, and it already wins over the default
  // of 55. Once a value stands in fov as well, that one is answered: 65.
  EXPECT_EQ(run("getcamerafov", {n(1)}), num(70));
  game.camera.fov[1] = 65.0f;
  EXPECT_EQ(run("getcamerafov", {n(1)}), num(65));
  EXPECT_EQ(run("isplayeridleplaying", {r_(ITEM)}), num(0));
  // 0x14 is the player's reference. The command compares the idle recorded for it with the form
  // asked about, so another form still answers 0.
  game.extra[0x14].playing_idle = ITEM;
  EXPECT_EQ(run("isplayeridleplaying", {r_(ITEM)}), num(1));
  EXPECT_EQ(run("isplayeridleplaying", {r_(NAMED)}), num(0));
  game.tweaks_emulation = 1;
  game.tweaks.fCriticalDamageMult = 2.5;
  game.tweaks.bCritChanceIgnoresFireRate = true;
  // The key is written as setting, colon, section, and letter case does not count in the setting's
  // name. A switch that is on answers as the number 1.
  EXPECT_EQ(run("stewiegetvalue", {s("fcriticaldamagemult:critical hits")}), num(2.5));
  EXPECT_EQ(run("stewval", {s("bCritChanceIgnoresFireRate:Tweaks")}), num(1));
  run("setfovratio", {n(80), n(3)});
  // The second number was given as 3 and is kept as 1, while the 80 is kept unchanged.
  EXPECT_EQ(module_state(game).fov_ratio, (std::pair<double, double>{80, 1}));
}

TEST_F(SmallGame, PluginsAndCellRegions) {
  Game& game = g.game;
  // One version number fewer than plugins: the list is as long as the shorter.
  const std::vector<ScriptValue> plugins = elements(run("ttw_getplugins"));
  // Stops the test here if the list is empty, because the next line indexes its first entry.
  ASSERT_EQ(plugins.size(), 1u);
  // An entry is itself an array of name, version and a text, so it is wrapped as a result again to
  // be unpacked by the same helper.
  EXPECT_EQ(elements(CommandResult{plugins[0]}), (std::vector<ScriptValue>{s("FalloutNV.esm"), n(1.5), s("")}));

  constexpr FormId OUTSIDE = 0x00D00010, INSIDE = 0x00D00011, REGION_A = 0x00D00012, REGION_B = 0x00D00013;
  // B is listed before A although its id is larger, so the comparison below also shows that the
  // list is kept in order and not sorted by id.
  game.cell_region_overrides[OUTSIDE] = {REGION_B, REGION_A};
  game.cell_region_overrides[INSIDE] = {REGION_A};
  // Both cells have a region override; this edit of the DATA field is what makes INSIDE answer no
  // regions.
  set_form_field(game.field_edits, INSIDE, "DATA/", n(3));
  EXPECT_EQ(elements(run("getcellregions", {r_(OUTSIDE)})), (std::vector<ScriptValue>{r_(REGION_B), r_(REGION_A)}));
  // A plain number is taken as a form id just like a reference.
  EXPECT_EQ(elements(run("getcellregions", {n(OUTSIDE)})), (std::vector<ScriptValue>{r_(REGION_B), r_(REGION_A)}));
  const CommandResult inside = run("getcellregions", {r_(INSIDE)});
  ASSERT_TRUE(std::get<ScriptValue>(inside.v).is_array());  // an empty array, not none
  EXPECT_TRUE(elements(inside).empty());
  EXPECT_TRUE(elements(run("getcellregions", {s("x")})).empty());
}

TEST_F(SmallGame, TheAlternativeKeyTestCountsAHeldDisabledKey) {
  // Calls by name with neither receiver nor fixture helper, for the commands that only prepare or
  // contrast the key state.
  auto key = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g.game, CommandContext{}, name, false, 0, args);
  };
  EXPECT_EQ(run("iskeypressedalt", {n(17)}), num(0));
  // The key is held first and disabled second, so it is down and disabled at once. That is the
  // state in which the two tests differ: the plain one answers 0, the alternative one 1.
  key("holdkey", {n(17)});
  key("disablekey", {n(17)});
  EXPECT_EQ(key("iskeypressed", {n(17)}), num(0));
  EXPECT_EQ(run("iskeypressedalt", {n(17)}), num(1));
  EXPECT_EQ(run("iskeypressedalt", {n(18)}), num(0));
  EXPECT_EQ(run("iskeypressedalt"), num(0));  // no key: -1, never down
}

// Position i of the result is the step at which character i appears. For five characters in mode 2
// the middle one (index 2) has step 0, then left and right take turns: index 1 at step 1, index 3
// at 2, index 0 at 3, index 4 at 4. Mode 3 reversed starts at the outer ends and reaches the
// middle last, at step 4. Modes 4 and -3 run straight through the text.
TEST(SmallCommands, TypewriterOrders) {
  struct Case {
    std::int64_t mode;
    bool reverse;
    std::vector<std::uint64_t> steps;
  };
  for (const Case& c : {Case{0, false, {0, 1, 2, 3, 4}}, Case{4, true, {4, 3, 2, 1, 0}},
                        Case{-3, true, {4, 3, 2, 1, 0}}, Case{2, false, {3, 1, 0, 2, 4}},
                        Case{3, true, {0, 2, 4, 3, 1}}}) {
    // Names the mode in a failure message, since the loop checks all cases on one line.
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(typewriter_order(5, c.mode, c.reverse), c.steps);
  }
  // The shuffle is a permutation, the same on every call and either way round.
  std::vector<std::uint64_t> shuffled = typewriter_order(9, 5, false);
  EXPECT_EQ(typewriter_order(9, 6, true), shuffled);
  EXPECT_NE(shuffled, typewriter_order(9, 0, false));
  // Sorted, the shuffle must equal the plain order 0 to 8, which holds only if no step is lost or
  // repeated. This comes last because it destroys the shuffled order compared above.
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, typewriter_order(9, 0, false));
  EXPECT_TRUE(typewriter_order(0, 5, false).empty());
}

TEST_F(SmallGame, TypewritersAreKeptPerTileUntilTheyEnd) {
  // A reference into the module state, so the checks below see what later commands change.
  auto& typewriters = module_state(g.game).typewriters;
  g.game.time = 100;
  // No duration: the alphas are set to 0 at once and nothing is kept.
  EXPECT_EQ(run("setuitypewriter", {s("HUDMainMenu/Line"), s("abc")}), num(0));
  EXPECT_TRUE(typewriters.empty());
  // 300 characters (two bytes each) are cut to 260.
  std::string long_text;
  // A cut counted in bytes would leave 130 characters here, so the 260 below shows that whole
  // characters are counted.
  for (int i = 0; i < 300; ++i) long_text += "\u00e9";
  // After the tile and the text come the duration 2, the fade -1, the mode 6 and a switch. The
  // negative fade is kept as 0.
  run("setuitypewriter", {s("HUDMainMenu/Line"), s(long_text), n(2), n(-1), n(6), n(1)});
  ASSERT_EQ(typewriters.size(), 1u);
  EXPECT_EQ(typewriters[0].reveal_order.size(), 260u);
  EXPECT_EQ(typewriters[0].start, 100);
  EXPECT_EQ(typewriters[0].fade, 0);
  EXPECT_TRUE(typewriters[0].there_and_back);
  EXPECT_TRUE(typewriters[0].inverted);
  // The same tile in other letters replaces it; another tile is kept beside it.
  run("setuitypewriter", {s("hudmainmenu/line"), s("abcd"), n(1), n(0.5), n(2)});
  run("setuitypewriter", {s("HUDMainMenu/Other"), s("xy"), n(10)});
  ASSERT_EQ(typewriters.size(), 2u);
  EXPECT_EQ(typewriters[0].tile_path, "hudmainmenu/line");
  // With four characters there is no exact middle: index 1 starts, index 2 follows, then the ends,
  // index 0 at step 2 and index 3 at step 3.
  EXPECT_EQ(typewriters[0].reveal_order, (std::vector<std::uint64_t>{2, 0, 1, 3}));
  EXPECT_FALSE(typewriters[0].there_and_back);
  // Each call advances all of them: once its duration and fade have passed,
  // an entry ends.
  g.game.time = 101.6;
  // The first entry began at 100 and lasts 1 with a fade of 0.5, so it is over at 101.5. The
  // second lasts 10 and stays, which moves it to the front, and the new one is added behind it.
  run("setuitypewriter", {s("HUDMainMenu/Third"), s("z"), n(100)});
  ASSERT_EQ(typewriters.size(), 2u);
  EXPECT_EQ(typewriters[0].tile_path, "HUDMainMenu/Other");
  EXPECT_EQ(typewriters[1].tile_path, "HUDMainMenu/Third");
}

TEST_F(SmallGame, TypewriterDurationsAndFadesThatNeverEndKeepNoEntry) {
  // The menu has to exist in the UI tree before the command runs, so that the alphas it writes can
  // be read back by path.
  const ui::TileId menu = ui::add_tile(*g.game.ui, "menu", "HUDMainMenu", std::nullopt);
  g.game.ui->roots.push_back(menu);
  // The alphas start at 7, a value no case expects, so a 0 or 255 found later was written by the
  // command and is not left from the setup.
  ui::set_trait(*g.game.ui, menu, "Line_TA0", 7.0);
  ui::set_trait(*g.game.ui, menu, "Line_TA1", 7.0);
  auto& typewriters = module_state(g.game).typewriters;
  g.game.time = 100;
  struct Case {
    // The cases share a tile and run in order, so a case that keeps nothing must also drop the
    // entry of the case before it: the first leaves one entry and the second, with duration 0,
    // leaves none.
    double duration;
    double fade;
    std::size_t kept;
    double first_alpha;  // the character that starts at once
  };
  // An endless fade would keep the entry running with its alphas at 0 for
  // ever; a negative or NaN fade is a hard switch.
  for (const Case c : {Case{1, 0, 1, 255}, Case{0, 0, 0, 0}, Case{-INFINITY, 0, 0, 0}, Case{NAN, 0, 0, 0},
                       Case{INFINITY, 0, 0, 0}, Case{1, INFINITY, 0, 0}, Case{INFINITY, INFINITY, 0, 0},
                       Case{1, -INFINITY, 1, 255}, Case{1, NAN, 1, 255}, Case{1, 1e300, 1, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.duration << " " << c.fade);
    // The clock stays at 100, so the first character has had no time to fade. With a hard switch
    // it is at 255 at once, while a fade of 1e300 is finite, keeps its entry and still shows 0.
    EXPECT_EQ(run("setuitypewriter", {s("HUDMainMenu/Line"), s("ab"), n(c.duration), n(c.fade)}), num(0));
    EXPECT_EQ(typewriters.size(), c.kept);
    for (const char* trait : {"HUDMainMenu/Line_TA0", "HUDMainMenu/Line_TA1"}) {
      const std::optional<double> alpha = ui::trait_number_at_path(*g.game.ui, trait);
      ASSERT_TRUE(alpha) << trait;
      // Dividing infinity by infinity or zero by zero gives NaN, and the endless and zero
      // durations must not let one reach the UI.
      EXPECT_FALSE(std::isnan(*alpha)) << trait;
    }
    EXPECT_EQ(ui::trait_number_at_path(*g.game.ui, "HUDMainMenu/Line_TA0"), c.first_alpha);
  }
}

TEST_F(SmallGame, EveryNameOfTheTableIsTaken) {
  // The table's names beside the two sorting-trait names.
  EXPECT_EQ(NVSE_SMALL_NAMES.size(), 46u);
  for (std::string_view name : NVSE_SMALL_NAMES) {
    if (name == "getquestfailedalt") continue;  // it answers as the command it asks
    // Calls the module's entry directly, without a receiver or arguments. A listed name must
    // answer some value even then, and not NotMine; which value it is does not matter here. All
    // the commands run on the same game, one after another.
    EXPECT_TRUE(std::holds_alternative<ScriptValue>(
        nvse_small_commands(g.game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, {}}).v))
        << name;
  }
}

TEST(SmallCommands, CameraFovFromTheIniTexts) {
  testing::DataParts p;
  // The 90 is taken over as the default for the world view. The 0 for first person is not: that
  // view keeps 55, the same answer as without any INI text.
  p.data.ini_texts = {"[Display]\nfDefaultWorldFOV = 90.0\nfDefault1stPersonFOV=0\n"};
  testing::DataGame g(p);
  EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "getcamerafov", false, 0, {}), num(90));
  EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "getcamerafov", false, 0, {ScriptValue::num(1)}), num(55));
}

TEST_F(SmallGame, FormsFromTextFrameLoopsAndTileScripts) {
  Game& game = g.game;
  // A piece is the player, an editor id, or a plugin name and a hexadecimal id with a colon
  // between. Spaces around the parts and letter case do not count. The unknown name and the empty
  // piece are skipped and leave no gap, so five pieces give three forms.
  EXPECT_EQ(elements(run("splitstringtoref", {s(" extra.ESP : abc , player ,NoSuchName,,NamedThing"), s(",")})),
            (std::vector<ScriptValue>{r_(ITEM), r_(0x14), r_(NAMED)}));
  // Three ways to name no form: an id that is not hexadecimal, an id the data does not have, and a
  // plugin that is not loaded.
  EXPECT_EQ(elements(run("splitstringtoref", {s("Extra.esp:zz,FalloutNV.esm:D0FFFF,Missing.esp:abc"), s(",")})),
            (std::vector<ScriptValue>{}));
  // An empty separator leaves the text in one piece. "player,player" as a whole names nothing,
  // while " Player " in the next check does.
  EXPECT_EQ(elements(run("splitstringtoref", {s("player,player"), s("")})), (std::vector<ScriptValue>{}));
  EXPECT_EQ(elements(run("splitstringtoref", {s(" Player "), s("")})), (std::vector<ScriptValue>{r_(0x14)}));
  {
    // A separator that nearly matches at every place costs one walk of the
    // text, not a comparison with the separator at each place.
    const std::string run_of_a(1 << 20, 'a');
    // The separator differs from the run only in its last character. Comparing afresh at each
    // place would take about 2^19 places times 2^19 characters, some 2.7e11 steps, far over the
    // limit below.
    const std::string separator = std::string(1 << 19, 'a') + "|";
    // Processor time of this process is measured rather than the clock, so waiting for other
    // processes does not count against the limit.
    const auto start = testing::process_cpu_time();
    EXPECT_EQ(elements(run("splitstringtoref", {s("player" + separator + run_of_a), s(separator)})),
              (std::vector<ScriptValue>{r_(0x14)}));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(testing::process_cpu_time() - start).count(),
              1000);
  }

  // Both spellings of the command fill the same list. The first number switches the loop on; the
  // -2 is not kept as a negative number but ends as 0, and the 5 stays.
  run("sfcl", {s("k"), n(1), n(-2), n(5)});
  run("setframecontrollerloop", {n(3), n(1), n(0.5)});
  ASSERT_EQ(module_state(game).frame_controller_loops.size(), 2u);
  EXPECT_EQ(module_state(game).frame_controller_loops[0], (FrameControllerLoop{{}, s("k"), 0, 5, 0}));
  run("sfcl", {s("k"), n(0)});  // removed, none added
  ASSERT_EQ(module_state(game).frame_controller_loops.size(), 1u);
  // The entry left is the one added second, which shows that the removal went by key. Keys may be
  // numbers as well as texts.
  EXPECT_EQ(module_state(game).frame_controller_loops[0].key, n(3));

  // The sink has to exist before the tile script calls, since the events counted at the end are
  // theirs.
  ziz::testing::CapturingSink sink;
  run("settilescript", {s("HUDMainMenu/Tile"), s("callback")});
  // The path matches the one set before in other letters, so the earlier script goes.
  run("settilescript", {s("hudmainmenu/tile"), n(1)});  // a number removes and adds nothing
  EXPECT_TRUE(module_state(game).tile_scripts.empty());
  run("settilescript", {s("A/B"), r_(ITEM)});
  // An array is accepted as the script, unlike the number above.
  run("settilescript", {s("C"), ScriptValue::array(4)});
  run("removetilescript", {s("a/b")});
  ASSERT_EQ(module_state(game).tile_scripts.size(), 1u);
  EXPECT_EQ(module_state(game).tile_scripts[0].first, "C");
  const auto events = sink.events("ziz_game::nvse_small", log::Level::info);
  // Five calls leave four events. The second belongs to the call with the number and gives the
  // path in the letters of that call.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].message, "tile script: path=hudmainmenu/tile callable=false");
}

// Adds real files to the game fixture. The file settings belong to the process and not to the game
// object, so they must be reset after each test or later tests would read from a deleted folder.
class FileCrc : public SmallGame {
 protected:
  // The random part of the name keeps test processes that run side by side out of each other's
  // folders. The folders exist before SetUp points the settings at them.
  fs::path top = [] {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / fmt::format("ziz_crc_{:08x}", rd());
    fs::create_directories(p / "Data" / "Sub");
    return p;
  }();
  void SetUp() override {
    FileSettings settings;
    // Only Data is a root. Files put directly into top therefore lie outside what the commands may
    // read.
    settings.roots = {top / "Data"};
    set_file_settings(std::move(settings));
  }
  void TearDown() override {
    set_file_settings({});
    std::error_code ec;
    // The overload with an error code does not throw, so a file that cannot be deleted does not
    // fail the test.
    fs::remove_all(top, ec);
  }
  // Binary mode keeps line ends as given, which matters for a checksum. The temporary stream is
  // closed at the end of the statement, so the bytes are on disk before a command reads them.
  void put(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }
};

TEST_F(FileCrc, ReadOncePerPathWhateverItsSpelling) {
  put(top / "Data" / "Sub" / "check.txt", "123456789");
  put(top / "Data" / "empty.txt", "");
  // It has the same content as check.txt, so a path that did get out of the data folder would
  // answer that checksum and not -1.
  put(top / "outside.txt", "123456789");
  // 0xCBF43926 is the standard check value of CRC-32 for the text "123456789".
  EXPECT_EQ(run("ttw_crc32", {s("Sub/CHECK.txt")}), num(0xCBF43926));
  // With the file gone, the same answer to the next call can come only from the cache.
  fs::remove(top / "Data" / "Sub" / "check.txt");
  EXPECT_EQ(run("ttw_crc32", {s("sub\\check.TXT")}), num(0xCBF43926));  // cached
  // An empty file has the checksum 0, which is why a file that cannot be read answers -1 instead.
  EXPECT_EQ(run("ttw_crc32", {s("empty.txt")}), num(0));
  EXPECT_EQ(run("ttw_crc32", {s("missing.txt")}), num(-1));
  put(top / "Data" / "missing.txt", "x");
  EXPECT_EQ(run("ttw_crc32", {s("missing.txt")}), num(-1));  // the miss is kept
  // Paths the file layer refuses are never read.
  for (const char* refused : {"..\\outside.txt", "Sub/../../outside.txt", "\\outside.txt", "C:outside.txt", "./empty.txt"})
    EXPECT_EQ(run("ttw_crc32", {s(refused)}), num(-1)) << refused;
}

// The tweaks values that the plugin's own settings do not hold come from
// its main INI and its INI folder, a text the scripts wrote standing in
// for the file on disk.
using TweaksFiles = FileCrc;

TEST_F(TweaksFiles, ValuesOfTheMainIniTheFolderAndWrittenTexts) {
  const fs::path plugins = top / "Data" / "NVSE" / "Plugins";
  fs::create_directories(plugins / "Tweaks" / "INIs");
  // iMainOnly stands in this file alone and iBoth in both files with different values, so an
  // answer shows which file it came from. The quotes around Boone are not part of the value.
  put(plugins / "nvse_stewie_tweaks.ini", "[Tweaks]\niMainOnly=7\nsName=\"Boone\"\niBoth=1\n");
  put(plugins / "Tweaks" / "INIs" / "extra.ini", "[Tweaks]\niBoth=3\n");
  const struct {
    const char* name;
    const char* key;
    CommandResult answer;
  } cases[] = {
      {"stewiegetvalue", "iMainOnly:Tweaks", num(7)},
      {"stewval", "imainonly:TWEAKS", num(7)},
      {"stewval", "iBoth:Tweaks", num(3)},  // the folder's files come after the main INI
      {"stewval", "sName:Tweaks", CommandResult{s("Boone")}},
      {"stewval", "iMainOnly:Other", num(0)},
  };
  // The section has to match as well as the name: iMainOnly exists under Tweaks, and asking for it
  // under Other answers 0.
  for (const auto& c : cases) EXPECT_EQ(run(c.name, {s(c.key)}), c.answer) << c.key;
  // The file on disk still says 7. The 9 shows that the written text takes its place, even though
  // the value was already read from the file before.
  ASSERT_TRUE(write_data_text(g.game.mod_files, "NVSE\\Plugins\\nvse_stewie_tweaks.ini", "[Tweaks]\niMainOnly=9\n"));
  EXPECT_EQ(run("stewiegetvalue", {s("iMainOnly:Tweaks")}), num(9));
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

// The command answers 0 for open, 1 for locked and 2 for a broken lock or a locked-out terminal.
// The steps change the state of the same references, and each later kind of record must win over
// the ones already there.
TEST(SmallCommands, LockedStatesOfTerminalsAndLocks) {
  constexpr FormId TERMINAL_BASE = 0x00D10001, TERMINAL = 0x00D10002, CHEST_BASE = 0x00D10003, CHEST = 0x00D10004,
                   OPEN_CHEST = 0x00D10005, CELL = 0x00D1FFFF;
  testing::DataParts p;
  p.set_type(TERMINAL_BASE, "TERM");
  p.data.terminals.insert_or_assign(TERMINAL_BASE, snap::TerminalData{});
  p.set_type(CHEST_BASE, "CONT");
  p.place(TERMINAL, TERMINAL_BASE, "REFR", CELL);
  // Only this chest is placed with a lock; the other one has the same base, so the answer depends
  // on the reference.
  p.place(CHEST, CHEST_BASE, "REFR", CELL).set_lock(snap::RefLock{20, {}, false});
  p.place(OPEN_CHEST, CHEST_BASE, "REFR", CELL);
  testing::DataGame g(p);
  Game& game = g.game;
  auto locked = [&](std::optional<FormId> on) {
    return call_function_by_name(game, CommandContext{}, "getlockedalt", on.has_value(), on.value_or(0), {});
  };
  EXPECT_EQ(locked(CHEST), num(1));
  // The lock itself stays in the data. The entry among the broken ones raises the answer from 1 to
  // 2.
  game.locks.broken.insert(CHEST);
  EXPECT_EQ(locked(CHEST), num(2));
  EXPECT_EQ(locked(OPEN_CHEST), num(0));
  EXPECT_EQ(locked(0x00D1EEEE), num(0));  // unknown
  EXPECT_EQ(locked(std::nullopt), num(0));
  // The flag decides between open and locked. When it is set, the number picks the answer: 2 gives
  // 1, and 5 gives 2.
  game.terminal_locks.insert_or_assign(TERMINAL, TerminalLock{false, 0});
  EXPECT_EQ(locked(TERMINAL), num(0));
  game.terminal_locks.insert_or_assign(TERMINAL, TerminalLock{true, 2});
  EXPECT_EQ(locked(TERMINAL), num(1));
  game.terminal_locks.insert_or_assign(TERMINAL, TerminalLock{true, 5});
  EXPECT_EQ(locked(TERMINAL), num(2));
  // A lock-out the game recorded comes first: locked out 2, hacked 0.
  game.terminals.insert_or_assign(TERMINAL, TerminalState::Hacked);
  EXPECT_EQ(locked(TERMINAL), num(0));
  game.terminals.insert_or_assign(TERMINAL, TerminalState::LockedOut);
  EXPECT_EQ(locked(TERMINAL), num(2));
}

}  // namespace
}  // namespace ziz::game
