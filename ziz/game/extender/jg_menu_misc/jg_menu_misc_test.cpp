/*
 * Drives the commands by name through the same call-by-name entry that finds them for scripts,
 * then checks both the answer and what the command left in the game's menu state. Each test gets a
 * fixture with a freshly built game, so queues, icons and timers start anew. The combat music
 * switch and the file settings outlive a game; the fixture and a scope guard put those back.
 * Within a test, the calls build on one another, so their order matters.
 */
#include "ziz/game/extender/jg_menu_misc/jg_menu_misc.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "testing/data_fixture.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/jg_world_zone/jg_world_menu_state.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;
using namespace testing::sample;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult str(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }
ScriptValue R(FormId id) { return ScriptValue::ref(id); }
ScriptValue N(double x) { return ScriptValue::num(x); }
ScriptValue S(std::string s) { return ScriptValue::str(std::move(s)); }

// MARKERS gets no record in parts(); the icon test fills it in as a form list holding two of the
// markers.
constexpr FormId QUEST = 0x9500, SOUND = 0x9501, REPUTATION = 0x9502, MARKER = 0x9510, CAVE = 0x9511, VAULT_X = 0x9512,
                 MARKERS = 0x9520;

// Places three map markers that differ only in kind. The icon test relies on the numbers: kind 5
// answers the cave icon and kind 20 the settlement icon.
DataParts parts() {
  DataParts p;
  p.set_type(QUEST, "QUST");
  p.set_type(SOUND, "SOUN");
  p.set_type(REPUTATION, "REPU");
  for (auto [id, kind] : {std::pair{MARKER, 1}, {CAVE, 5}, {VAULT_X, 20}})
    p.place(id, ROCK, "REFR", CELL).extras.edit().map_marker = snap::MapMarkerData{.flags = 1, .kind = std::uint8_t(kind)};
  return p;
}

// The configuration files a test hands the game through the host.
struct HostFiles {
  // Initialised before the constructor body runs, so it holds the settings in force before the
  // hook replaces them.
  FileSettings saved = file_settings();
  explicit HostFiles(std::map<std::string, std::string> files) {
    FileSettings s;
    // The lambda keeps its own copy of the map, since the hook is called long after the
    // constructor's argument is gone. A path must match a key exactly, backslashes and case
    // included; any other path yields nullopt.
    s.read_hook = std::make_shared<const ReadHook>([files](std::string_view path) -> std::optional<FileBytes> {
      auto it = files.find(std::string(path));
      if (it == files.end()) return std::nullopt;
      return FileBytes(it->second.begin(), it->second.end());
    });
    set_file_settings(std::move(s));
  }
  ~HostFiles() { set_file_settings(saved); }
};

struct MenuMisc : ::testing::Test {
  DataGame g{parts()};
  // The switch belongs to the process, not to `g`, so a test that leaves music off would otherwise
  // change the answers of later tests.
  ~MenuMisc() override { set_combat_music_disabled(false); }
  // Leaving out `on` calls the command without an explicit receiver, with form id 0 in its place.
  // The icon test depends on that difference.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {},
                    const CommandContext& context = {}) {
    return call_function_by_name(g.game, context, name, on.has_value(), on.value_or(0), args);
  }
  JgMenuMiscState& state() { return jg_world_menu_state(g.game).menu_misc; }
  // Reads an array answer back through the game's array table, because the result carries just an
  // id. Keys are dropped, and each value must be a number.
  std::vector<double> numbers(const CommandResult& r) {
    const script::ArrayEntry* e = script::array_get(g.game.arrays, std::get<ScriptValue>(r.v).as_array()->id);
    std::vector<double> out;
    for (const auto& [key, value] : e->entries) out.push_back(value.as_num()->value);
    return out;
  }
};

TEST_F(MenuMisc, ColourConversions) {
  struct Case {
    const char* name;
    std::vector<double> args;
    std::vector<double> answer;
  };
  // Every answer is four numbers, with a 0 ahead of the three channels. Hues wrap round the
  // circle: -60 acts as 300 and 750 as 30. For {210, 0.5, 2} the value clamps to 1 and 210 / 60 =
  // 3.5, giving 0.5, 0.75 and 1, or 128, 191 and 255 once scaled and rounded. For {51, 102, 204}
  // the spread is 153, so saturation is 153 / 204 = 0.75 and hue is 60 * (4 - 51 / 153) = 220.
  // Black must answer zeros although its spread and maximum are both 0.
  const Case cases[] = {
      {"hsvtorgb", {-60, 1, 1}, {0, 255, 0, 255}},
      {"hsvtorgb", {0, 0, 0.5}, {0, 128, 128, 128}},  // 127.5 rounds up
      {"hsvtorgb", {120, 1, 1}, {0, 0, 255, 0}},
      {"hsvtorgb", {210, 0.5, 2}, {0, 128, 191, 255}},  // the value clamps to 1
      {"hsvtorgb", {720 + 30, 1, 1}, {0, 255, 128, 0}},
      {"rgbtohsv", {0, 0, 0}, {0, 0, 0, 0}},
      {"rgbtohsv", {255, 0, 255}, {0, 300, 1, 1}},
      {"rgbtohsv", {0, 255, 0}, {0, 120, 1, 1}},
      {"rgbtohsv", {51, 102, 204}, {0, 220, 0.75, 0.8}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptValue> args;
    for (double a : c.args) args.push_back(N(a));
    const std::vector<double> got = numbers(run(c.name, args));
    // Must be an ASSERT: a shorter answer would make got[i] below read past the end.
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.answer[i], 1e-9) << c.name << " " << c.args[0] << " " << i;
  }
}

TEST_F(MenuMisc, FrontEndRequestsAndTextQueues) {
  for (const char* name : {"exitgamealt", "rollcredits", "stopvatscam", "setcamerashake"}) EXPECT_EQ(run(name), num(0));
  run("setcamerashake", {N(3), N(-2)});
  run("sethudshudderpower", {N(0.5)});
  // Requests stay in call order, the first field telling the kinds apart. Camera shake without
  // arguments is stored as 1 and 0, and a negative second argument, here -2, becomes 0.
  EXPECT_EQ(state().ui_requests, (std::vector<UiRequest>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {3, 3, 0}, {4, 0.5, 0}}));

  // The fourth argument places the text: 0 appends, 1 goes to the front, 2 replaces the whole
  // queue. Arguments of the wrong type fall back to defaults rather than failing the call: a
  // number in place of the second text gives an empty one. Fractions are not truncated, so 7.5
  // leaves the last field empty and 2.5 leaves the fifth at 0.
  run("queuecinematictext", {S("a"), S("b"), S(""), N(0), N(5), N(6), N(7.5)});
  run("queuecinematictext", {S("front"), N(1), S("third"), N(1)});
  EXPECT_EQ(state().cinematic_text_queue,
            (std::deque<CinematicText>{{"front", "", "third", 1, 0, {}, {}}, {"a", "b", {}, 0, 5, 6, {}}}));
  run("queuecinematictext", {S("only"), S("x"), S("y"), N(2), N(2.5)});
  EXPECT_EQ(state().cinematic_text_queue, (std::deque<CinematicText>{{"only", "x", "y", 2, 0, {}, {}}}));

  run("queueobjectivetext", {S("Find it"), N(1), N(0)});
  // The string "1" does not count as true, while NaN does, being a number other than 0.
  run("queueobjectivetext", {S("Again"), S("1"), N(std::nan(""))});
  EXPECT_EQ(state().objective_text_queue, (std::vector<ObjectiveText>{{"Find it", true, false}, {"Again", false, true}}));
}

TEST_F(MenuMisc, SwitchesAndStoredValues) {
  struct Step {
    const char* name;
    std::vector<ScriptValue> args;
    CommandResult answer;
  };
  // One running sequence: each getter checks what the setters above it stored, so steps can't be
  // reordered freely. Light indices run from 0 to 2, and 3 or 0.5 answers 0. An infinite clip
  // distance is ignored and 12.5 stays. The LOD level truncates toward zero, -3.9 giving -3, and a
  // call without arguments brings back -1.
  const Step steps[] = {
      {"iscombatmusicenabled", {}, num(1)},
      {"togglecombatmusic", {N(0)}, num(0)},
      {"iscombatmusicenabled", {}, num(0)},
      {"togglecombatmusic", {S("0")}, num(0)},  // not the number 0: enables
      {"iscombatmusicenabled", {}, num(1)},
      {"islevelupmenuenabled", {}, num(1)},
      {"togglelevelupmenu", {N(0)}, num(0)},
      {"islevelupmenuenabled", {}, num(0)},
      {"togglelevelupmenu", {}, num(0)},
      {"islevelupmenuenabled", {}, num(1)},
      {"togglenthpipboylight", {N(2), N(1)}, num(1)},
      {"togglenthpipboylight", {N(3), N(1)}, num(0)},
      {"togglenthpipboylight", {N(0.5), N(1)}, num(0)},
      {"getviewmodelclipdistance", {}, num(0)},
      {"setviewmodelclipdistance", {N(12.5)}, num(0)},
      {"setviewmodelclipdistance", {N(INFINITY)}, num(0)},
      {"getviewmodelclipdistance", {}, num(12.5)},
      {"getnilodlevel", {}, num(-1)},
      {"setnilodlevel", {N(-3.9)}, num(0)},
      {"getnilodlevel", {}, num(-3)},
      {"setnilodlevel", {}, num(0)},
      {"getnilodlevel", {}, num(-1)},
      {"getlocationspecificloadscreensonly", {}, num(0)},
      {"refaddr", {}, num(0)},
      {"isitembarterhiddenex", {R(PISTOL)}, num(0)},
  };
  for (const Step& s : steps)
    EXPECT_EQ(run(s.name, s.args), s.answer) << s.name << " " << ::testing::PrintToString(s.args);
  EXPECT_EQ(state().pipboy_lights, (std::array<bool, 3>{false, false, true}));
  run("disablemenuarrowkeys");
  EXPECT_TRUE(state().menu_arrow_keys_disabled);
  run("enablemenuarrowkeys");
  EXPECT_FALSE(state().menu_arrow_keys_disabled);
  // The flags are 32 bits wide and out-of-range numbers saturate: 5e9 ends at the largest value
  // and -1 at 0, with no wrapping.
  run("setdisableplayercontrolshudvisibilityflags", {N(5e9)});
  EXPECT_EQ(state().hud_visibility_flags, 4294967295u);
  run("setdisableplayercontrolshudvisibilityflags", {N(-1)});
  EXPECT_EQ(state().hud_visibility_flags, 0u);
  g.game.player.location_load_screens_only = true;
  EXPECT_EQ(run("getlocationspecificloadscreensonly"), num(1));
}

TEST_F(MenuMisc, YieldTimerCountsDownOnTheGameClock) {
  // Set to 10 at time 100, the timer has 6 left at 104 and stops at 0 instead of going below. A
  // negative setting is not counted down: -5 still reads -5 much later.
  g.game.time = 100;
  run("setyieldtimer", {N(10)});
  g.game.time = 104;
  EXPECT_EQ(run("getyieldtimer"), num(6));
  g.game.time = 200;
  EXPECT_EQ(run("getyieldtimer"), num(0));
  run("setyieldtimer", {N(-5)});
  g.game.time = 1e6;
  EXPECT_EQ(run("getyieldtimer"), num(-5));
}

TEST_F(MenuMisc, PipBoyAndPausedMenus) {
  EXPECT_EQ(run("ismenupaused"), num(0));
  // An argument of 2 answers 1 even though no menu is up.
  EXPECT_EQ(run("ismenupaused", {N(2)}), num(1));
  run("togglepipboy", {N(1023)});
  EXPECT_EQ(g.game.menu, 1023);
  EXPECT_EQ(run("ismenupaused"), num(1));
  run("togglepipboy", {N(1003)});  // a Pip-Boy menu is up: closes it
  EXPECT_EQ(g.game.menu, std::nullopt);
  // 1035 is not opened as asked; the command falls back to menu 1002.
  run("togglepipboy", {N(1035)});
  EXPECT_EQ(g.game.menu, 1002);
  // Closes 1002 first. With it still up, the next call would close the menu rather than open 1003.
  run("togglepipboy");
  run("togglepipboy", {N(1003)});
  EXPECT_EQ(g.game.menu, 1003);
}

// Paused as MenuMode 0 tells it: while the game loads, not because a script
// asked for the loading menu.
TEST_F(MenuMisc, PausedWhileTheGameLoads) {
  g.game.loading_menu = true;
  EXPECT_EQ(run("ismenupaused"), num(0));
  g.game.loading = true;
  EXPECT_EQ(run("ismenupaused"), num(1));
}

TEST_F(MenuMisc, IconsBarterAndRegistrations) {
  EXPECT_EQ(run("getcustommapmarkericon", {}, CAVE), str("Interface\\Icons\\World Map\\icon_map_cave.dds"));
  EXPECT_EQ(run("getcustommapmarkericon", {}, VAULT_X), str("Interface\\Icons\\World Map\\icon_map_settlement.dds"));
  EXPECT_EQ(run("getcustommapmarkericon", {}, ROCK_REF), str(""));
  // Giving the command a form list sets the icon on every marker in it.
  g.game.form_list_copies[MARKERS] = {MARKER, CAVE};
  run("setcustommapmarkericon", {R(MARKERS), S("my.dds")});
  EXPECT_EQ(run("getcustommapmarkericon", {}, CAVE), str("my.dds"));
  EXPECT_EQ(run("getcustommapmarkericon", {}, MARKER), str("my.dds"));
  EXPECT_EQ(run("getcustommapmarkericon"), str(""));  // no explicit receiver
  // A blank path removes the custom icon, so the marker's own kind decides again and just MARKER
  // keeps an entry.
  run("setcustommapmarkericon", {R(CAVE), S("  ")});
  EXPECT_EQ(run("getcustommapmarkericon", {}, CAVE), str("Interface\\Icons\\World Map\\icon_map_cave.dds"));
  EXPECT_EQ(state().custom_map_marker_icons, (std::map<std::uint32_t, std::string>{{MARKER, "my.dds"}}));

  EXPECT_EQ(run("setcustomreputationchangeicon", {R(REPUTATION), N(4), S("r.dds")}), num(1));
  // Index 4 is accepted and 5 refused; the next call is refused because its form is not a
  // reputation.
  EXPECT_EQ(run("setcustomreputationchangeicon", {R(REPUTATION), N(5), S("r.dds")}), num(0));
  EXPECT_EQ(run("setcustomreputationchangeicon", {R(QUEST), N(1), S("r.dds")}), num(0));
  EXPECT_EQ(state().reputation_change_icons.size(), 1u);

  run("pushuiquesttotop", {R(SOUND)});
  EXPECT_EQ(state().quest_pushed_to_top, std::nullopt);
  run("pushuiquesttotop", {R(QUEST)});
  EXPECT_EQ(state().quest_pushed_to_top, QUEST);
  run("setuiupdatesound", {R(SOUND), N(2)});
  // Neither this call, with index 0, nor the next, with a form that is no sound, stores anything.
  run("setuiupdatesound", {R(SOUND), N(0)});
  run("setuiupdatesound", {R(QUEST), N(1)});
  EXPECT_EQ(state().ui_update_sounds, (std::map<std::uint8_t, std::uint32_t>{{2, SOUND}}));

  run("hideitembarterex", {R(PISTOL), N(1), N(2)});
  // Entries are keyed by item and optional reference, so this one stands beside the general pistol
  // entry. The fraction 1.5 is not taken as flags, and the entry gets 3.
  run("hideitembarterex", {R(PISTOL), N(1), N(1.5), R(RAIDER_REF)});
  run("hideitembarterex", {R(STIMPAK), N(1)});
  run("hideitembarterex", {R(STIMPAK)});
  using Key = std::pair<std::uint32_t, std::optional<std::uint32_t>>;
  EXPECT_EQ(state().hidden_barter_items, (std::map<Key, std::uint8_t>{{{PISTOL, {}}, 2}, {{PISTOL, RAIDER_REF}, 3}}));

  // The plugin of the calling script: the action reference, else its own.
  run("toggledisablesaves", {N(1)}, {}, CommandContext{.self_ref = 0x05001234, .action_ref = 0x07000001});
  run("toggledisablesaves", {N(1)}, {}, CommandContext{.self_ref = 0x05001234});
  // The plugin is the top byte of the form id: 0x05001234 gives 5 and 0x07000001 gives 7. With
  // neither reference in the context, 255 is recorded.
  run("toggledisablesaves", {N(1)});
  EXPECT_EQ(state().save_disabling_plugins, (std::set<std::uint8_t>{5, 7, 255}));
  run("toggledisablesaves", {N(0)}, {}, CommandContext{.action_ref = 0x07000001});
  EXPECT_EQ(state().save_disabling_plugins, (std::set<std::uint8_t>{5, 255}));
}

TEST_F(MenuMisc, ConfigurationFiles) {
  EXPECT_EQ(run("getjohnnypatch", {N(1)}), num(1));
  EXPECT_EQ(run("getjohnnypatch", {N(3)}), num(0));  // no file
  EXPECT_EQ(run("getdefaultheapsize"), num(200));
  {
    // Two patches answer 1, matching the two keys under [MAIN] whose first line holds a nonzero
    // number, 1 and 2.5. Keys before that section, under [General] or behind a semicolon don't
    // count. Spaces, letter case and a trailing comment do no harm.
    HostFiles files({{"NVSE\\Plugins\\JohnnyGuitar.ini",
                      "bFixFleeing=1\r\n[General]\nbFixItemStackCount=1\n[ MAIN ]\n[MAIN]\n"
                      "  bfixnpcshootingangle = 1 ; a comment\n;bNoMuzzleFlashCooldown=1\nbJIPFixes=0\n"
                      "bReset3rdPersonCamera=2.5\nbReset3rdPersonCamera=0\n"},
                     {"NVSE\\nvse_config.ini", "[Memory]\nnothing\n DefaultHeapInitialAllocMB = 450 \n"}});
    struct Case {
      double patch;
      double answer;
    };
    for (const Case& c : {Case{3, 0}, Case{4, 0}, Case{5, 1}, Case{6, 0}, Case{7, 1}, Case{8, 0}, Case{2, 0},
                          Case{9, 0}, Case{5.5, 0}})
      EXPECT_EQ(run("getjohnnypatch", {N(c.patch)}), num(c.answer)) << c.patch;
    // The heap size is found under [Memory] here and with no section header further down, so its
    // reader does not depend on sections.
    EXPECT_EQ(run("getdefaultheapsize"), num(450));
  }
  {
    HostFiles files({{"NVSE\\Plugins\\JohnnyGuitar.ini", "[main]\nbFixFleeing=yes\n"},
                     {"NVSE\\nvse_config.ini", "DefaultHeapInitialAllocMB=lots\nDefaultHeapInitialAllocMB=300\n"}});
    EXPECT_EQ(run("getjohnnypatch", {N(3)}), num(0));
    EXPECT_EQ(run("getdefaultheapsize"), num(200));  // the first line decides
  }
  // Common number parsers such as strtod accept these words, so the readers must refuse them
  // explicitly or a NaN would pass as nonzero.
  for (const char* word : {"nan", "NaN", "inf", "-infinity"}) {
    HostFiles files({{"NVSE\\Plugins\\JohnnyGuitar.ini", fmt::format("[main]\nbFixFleeing={}\n", word)},
                     {"NVSE\\nvse_config.ini", fmt::format("DefaultHeapInitialAllocMB={}\n", word)}});
    EXPECT_EQ(run("getjohnnypatch", {N(3)}), num(0)) << word;  // no decimal number
    EXPECT_EQ(run("getdefaultheapsize"), num(200)) << word;
  }
}

}  // namespace
}  // namespace ziz::game
