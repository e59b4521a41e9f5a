/*
 * Checks the commands of the nvse_rest module by calling its entry function directly, so a name it
 * does not own shows up as NotMine instead of passing to another module. NvseRest builds a small
 * game with one actor base, its packages, a quest and two settings; NvseRestFiles adds a temporary
 * folder with a script file for the compile commands. Many checks read the game state as well as
 * the answer, because most refusals answer 0 just as successes do.
 */
#include "ziz/game/extender/nvse_rest/nvse_rest.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

// NPC_CLONE gets no record of its own. It is tied to NPC only inside the clone test, through
// instance_parents.
constexpr FormId NPC = 0x8100, NPC_REF = 0x8200, EYES = 0x8300, PACKAGE_A = 0x8400, PACKAGE_B = 0x8401,
                 PACKAGE_C = 0x8402, NEW_PACKAGE = 0x8403, QUEST = 0x8500, NPC_CLONE = 0xFF000050,
                 CLONE_REF = 0x8201;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult err(std::string t) { return CommandResult{CommandResult::Failed{std::move(t)}}; }
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

// The two settings are of different kinds, so that a string command can be refused on fnumber. The
// package order A, B, C is what the index tests count in.
testing::DataParts parts() {
  testing::DataParts p;
  p.set_type(NPC, "NPC_");
  p.set_type(EYES, "EYES");
  for (FormId pack : {PACKAGE_A, PACKAGE_B, PACKAGE_C, NEW_PACKAGE}) p.set_type(pack, "PACK");
  snap::ActorBaseData npc;
  npc.signature = testing::sig("NPC_");
  npc.packages = {PACKAGE_A, PACKAGE_B, PACKAGE_C};
  p.data.actor_bases[NPC] = npc;
  p.place(NPC_REF, NPC, "ACHR", CELL);
  p.place(CLONE_REF, NPC_CLONE, "ACHR", CELL);
  p.data.quests[QUEST] = {};
  // Stored under a lower-case key, while the tests ask for sGreeting and SGREETING.
  p.sim.settings["sgreeting"] = std::string("Hello");
  p.sim.settings["fnumber"] = 2.0f;
  return p;
}

class NvseRest : public ::testing::Test {
 protected:
  testing::DataGame g{parts()};
  Game& game = g.game;
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> receiver = std::nullopt) {
    return nvse_rest_commands(
        game, DispatchCall{CommandContext{}, name, receiver.has_value(), receiver.value_or(0), receiver, args});
  }
  std::string setting(std::string_view name) {
    // A missing setting and one that is not text both give "?", which no test expects, so either
    // one fails the comparison.
    const snap::Setting* v = sim::game_setting(game.sim, name);
    return v != nullptr && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "?";
  }
};

TEST_F(NvseRest, FixedAndForwardedCommands) {
  for (std::string_view name : {"printf", "printdf", "printdebugf", "ar_dumpf", "dumpdocs", "dumpwikidoc",
                                "dumpcommandwikidoc", "mhk", "menuholdkey", "mrk", "menureleasekey",
                                "setaltcontrol"})
    EXPECT_EQ(run(name, {s("%g"), n(3)}), num(0)) << name;
  // The print commands accept their arguments but must leave nothing in the console.
  EXPECT_TRUE(game.console_output.empty());
  const CommandResult a = run("decompilescript", {r(NPC)});
  const CommandResult b = run("decompilescript");
  ASSERT_TRUE(std::get<ScriptValue>(a.v).is_array());
  EXPECT_NE(a, b);
  EXPECT_EQ(run("showlevelupmenu"), num(0));
  EXPECT_EQ(game.menu, std::optional<std::uint16_t>(1027));
  // Near misses of real names: a shortened one and some with letters added. The lookup has to
  // compare whole names, not beginnings.
  for (std::string_view name : {"mh", "setstringsettings", "printfx", "setowningfactionrequiredrankx"})
    EXPECT_TRUE(not_mine(run(name))) << name;
}

TEST_F(NvseRest, StringSettings) {
  EXPECT_EQ(run("setstringsetting", {s("sGreeting"), n(1)}),
            err("SetStringSetting requires a setting name and string value"));
  EXPECT_EQ(run("setstringsetting", {s("sGreeting")}), err("SetStringSetting requires a setting name and string value"));
  EXPECT_EQ(run("setstringsetting", {s("sNoSuch"), s("x")}), err("No game setting sNoSuch"));
  EXPECT_EQ(run("setstringsetting", {s("fNumber"), s("x")}), err("fNumber is not a string setting"));
  // The name matches in any case, and the change is read back under another spelling.
  EXPECT_EQ(run("setstringsetting", {s("SGREETING"), s("Hi")}), num(0));
  EXPECT_EQ(setting("sGreeting"), "Hi");
  // The console form: a name and a value in one text.
  EXPECT_EQ(run("setstringgamesettingex", {s("sGreeting|Hello there")}), num(0));
  EXPECT_EQ(setting("sGreeting"), "Hello there");
  // Without a bar there is no value to set; the setting read at the end shows that nothing
  // changed.
  EXPECT_EQ(run("setstringgamesettingex", {s("sGreeting")}), num(0));
  EXPECT_EQ(run("setstringgamesettingex", {s("fNumber|x")}), num(0));  // refused by the console, still 0
  EXPECT_EQ(setting("sGreeting"), "Hello there");
}

TEST_F(NvseRest, UdfPaths) {
  struct Case {
    std::string_view text;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"Fn.txt", "nvse\\user_defined_functions\\fn.txt"},
      {"Sub/..\\./Fn.txt", "nvse\\user_defined_functions\\fn.txt"},
      {"..\\other\\fn.txt", "nvse\\other\\fn.txt"},
      {"..\\..\\fn.txt", "fn.txt"},
      {"..\\..\\..\\fn.txt", std::nullopt},
      {"C:\\fn.txt", std::nullopt},
      {"\\fn.txt", std::nullopt},
      {"/fn.txt", std::nullopt},
      {"", std::nullopt},
      {std::string_view("a\0b", 3), std::nullopt},
  };
  // The cases step up one folder at a time: two ".." still end in the game folder, a third has
  // nothing left to remove.
  for (const Case& c : cases) EXPECT_EQ(udf_file_path(c.text), c.path) << c.text;
}

class NvseRestFiles : public NvseRest {
 protected:
  // The random name keeps test runs that share the temporary folder apart. `file` is built from
  // `top`, so `top` has to be declared first.
  fs::path top = [] {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / fmt::format("ziz_rest_{:08x}", rd());
    fs::create_directories(p / "Data" / "nvse" / "user_defined_functions");
    return p;
  }();
  fs::path file = top / "Data" / "nvse" / "user_defined_functions" / "fn.txt";
  void SetUp() override {
    put("scn Fn\nBegin Function {}\nEnd\n");
    FileSettings settings;
    // The root is the Data folder itself, so a path that begins with "nvse" is found directly
    // below it.
    settings.roots = {top / "Data"};
    set_file_settings(std::move(settings));
  }
  void TearDown() override {
    // The settings are not part of the Game object, so they are put back by hand or later tests
    // would look in a deleted folder.
    set_file_settings({});
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    fs::remove_all(top, ec);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next command reads it. Binary mode keeps the line ends as written.
  void put(std::string_view text) { std::ofstream(file, std::ios::binary) << text; }
};

TEST_F(NvseRestFiles, CompiledFunctionsAreCachedByPath) {
  // The detour through "sub" and the capitals normalize to the same path as "fn.txt", so the later
  // calls meet this cache entry.
  const CommandResult first = run("getudffromfile", {s("sub\\..\\FN.TXT")});
  ASSERT_TRUE(std::get<ScriptValue>(first.v).is_ref());
  const FormId id = std::get<ScriptValue>(first.v).as_ref()->id;
  EXPECT_NE(id, 0u);
  // Cached: the file is not read again, even when it is gone.
  fs::remove(file);
  EXPECT_EQ(run("compilescript", {s("fn.txt")}), ref(id));
  EXPECT_EQ(run("compilescript", {s("fn.txt"), n(1)}), ref(0));  // a reload reads, and finds nothing
  EXPECT_EQ(run("compilescript", {s("fn.txt")}), ref(0));         // the failure is cached
  put("scn Fn\nBegin Function {}\nEnd\n");
  const CommandResult again = run("compilescript", {s("fn.txt"), n(1)});
  EXPECT_NE(again, ref(0));
  // A reload compiles a new function, so its id must differ from the first one even though the
  // text is the same.
  EXPECT_NE(again, ref(id));
  EXPECT_EQ(run("compilescript", {s("..\\..\\..\\fn.txt")}), ref(0));
  EXPECT_EQ(run("compilescript", {s("C:\\fn.txt")}), ref(0));
  put("scn Bad\nBegin Function {}\n  set NoSuchGlobal to 1\nEnd\n");
  // This time the file is there and readable; the unknown global is what makes the compile fail
  // and the answer 0.
  EXPECT_EQ(run("compilescript", {s("fn.txt"), n(1)}), ref(0));
}

// The warning of a file that does not compile holds at most 192
// characters, however long the text of the file it quotes.
TEST_F(NvseRestFiles, ACompileWarningIsCutToAPrintedMessage) {
  std::string name = "\xC3\xA9";  // a two-byte character
  // Gives 20001 characters in 40002 bytes, far beyond the limit, so an uncut message could not
  // pass.
  for (int i = 0; i < 20000; ++i) name += "\xC3\xA9";
  put("scn Bad\nBegin Function {}\n  set " + name + " to 1\nEnd\n");
  EXPECT_EQ(run("compilescript", {s("fn.txt")}), ref(0));
  const event::ScriptWarning* warning = nullptr;
  // Keeps the last warning in the log, which is the one the failed compile just left.
  for (const LoggedEvent& e : game.event_log)
    if (const auto* w = e.event.as<event::ScriptWarning>()) warning = w;
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(warning->message.starts_with("CompileScript nvse\\user_defined_functions\\fn.txt: line 3"))
      << warning->message.substr(0, 80);
  std::size_t characters = 0;
  // Counts the bytes that do not continue a UTF-8 character. The two bytes C3 A9 count as one,
  // since A9 has the form 10xxxxxx.
  for (const char c : warning->message) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  EXPECT_LE(characters, 192u);
  // No character in the message takes more than two bytes, so 192 of them fit in 384.
  EXPECT_LE(warning->message.size(), 2u * 192);
}

TEST_F(NvseRest, RecordSetters) {
  // The first two calls are refused, one for want of a receiver and one because NPC is not an EYES
  // form. Only the third may store the edit.
  EXPECT_EQ(run("seteyes", {r(EYES)}), num(0));
  EXPECT_EQ(run("seteyes", {r(NPC)}, NPC_REF), num(0));
  EXPECT_EQ(run("seteyes", {r(EYES)}, NPC_REF), num(1));
  // The edit lies under the base NPC although the command was called on NPC_REF.
  ASSERT_NE(game.field_edits.find(NPC, "ENAM/"), nullptr);
  EXPECT_EQ(*game.field_edits.find(NPC, "ENAM/"), r(EYES));

  // Bit 3 lies in the low half and bit 17 in the high half, so the next call must keep the first
  // and replace the second.
  game.base_flags_overrides[NPC] = (1u << 3) | (1u << 17);
  EXPECT_EQ(run("setactorbaseflagshigh", {n(1)}, NPC_REF), num(0));
  EXPECT_EQ(actor_base_flags(game, NPC), (1u << 3) | (1u << 16));
  EXPECT_EQ(*game.field_edits.find(NPC, "ACBS/flags"), n((1u << 3) | (1u << 16)));
  // A negative value counts as 0 and clears the high half. The base comes from the second
  // argument, as there is no receiver.
  EXPECT_EQ(run("setactorbaseflagshigh", {n(-5), r(NPC)}), num(0));
  EXPECT_EQ(actor_base_flags(game, NPC), 1u << 3);
  // Writing the low half takes 2 from 0x10002 and ignores bit 16 of the value. Bit 3 goes, as it
  // belongs to the half replaced.
  set_actor_base_flags_half(game, NPC, 0x10002, false);
  EXPECT_EQ(actor_base_flags(game, NPC), 2u);

  EXPECT_EQ(run("setowningfactionrequiredrank", {n(3e10)}, ROCK_REF), num(0));
  // 3e10 does not fit a signed 32-bit number and is held at its maximum.
  EXPECT_EQ(game.owning_rank_overrides.at(ROCK_REF), 2147483647u);
  EXPECT_EQ(run("setcurrentquest", {r(NPC)}), num(0));
  EXPECT_EQ(game.active_quest, std::nullopt);
  EXPECT_EQ(run("setcurrentquest", {r(QUEST)}), num(0));
  EXPECT_EQ(game.active_quest, QUEST);
  // One change only: the refused call with NPC must not have counted.
  EXPECT_EQ(game.active_quest_changes, 1u);
}

TEST_F(NvseRest, RefCountsAndPackages) {
  EXPECT_EQ(run("setrefcount", {n(7.9)}, ROCK_REF), num(0));
  EXPECT_EQ((*sim::ref_mut(game.sim, ROCK_REF))->count, 7);
  EXPECT_EQ(run("setrefcount", {n(0.5)}, ROCK_REF), num(0));
  // Still 7: a count below 1 is refused, not cut to 0 or raised to 1.
  EXPECT_EQ((*sim::ref_mut(game.sim, ROCK_REF))->count, 7);

  // The list has entries 0 to 2, so 3 is just past its end. The next two calls lack an index and
  // name a form that is no package.
  EXPECT_EQ(run("setnthpackage", {r(NEW_PACKAGE), n(3)}, NPC_REF), ref(0));
  EXPECT_EQ(run("setnthpackage", {r(NEW_PACKAGE)}, NPC_REF), ref(0));
  EXPECT_EQ(run("setnthpackage", {r(NPC), n(0)}, NPC_REF), ref(0));
  // Index -1 means the last entry, and the answer is the package that stood there.
  EXPECT_EQ(run("setnthpackage", {r(NEW_PACKAGE), n(-1)}, NPC_REF), ref(PACKAGE_C));
  EXPECT_EQ(package_list_of(game, NPC_REF), (std::vector<FormId>{PACKAGE_A, PACKAGE_B, NEW_PACKAGE}));
  // 0.7 is cut to entry 0. The replacement works on the list already changed above, so NEW_PACKAGE
  // stays last.
  EXPECT_EQ(run("setnthpackage", {r(PACKAGE_C), n(0.7)}, NPC_REF), ref(PACKAGE_A));
  EXPECT_EQ(package_list_of(game, NPC_REF), (std::vector<FormId>{PACKAGE_C, PACKAGE_B, NEW_PACKAGE}));
}

// An actor whose base is a clone made in the running game has the source's
// packages until a script sets the clone's own; the source keeps its list.
TEST_F(NvseRest, AClonedBaseHasItsSourcesPackages) {
  // Without this link the clone has no packages to answer with, since no actor base was entered
  // for it.
  game.instance_parents[NPC_CLONE] = NPC;
  EXPECT_EQ(package_list_of(game, CLONE_REF), (std::vector<FormId>{PACKAGE_A, PACKAGE_B, PACKAGE_C}));
  // Copies the source's list, replaces entry 1 and stores the result under the clone. That is why
  // NPC_REF still shows A, B, C below.
  EXPECT_EQ(run("setnthpackage", {r(NEW_PACKAGE), n(1)}, CLONE_REF), ref(PACKAGE_B));
  EXPECT_EQ(package_list_of(game, CLONE_REF), (std::vector<FormId>{PACKAGE_A, NEW_PACKAGE, PACKAGE_C}));
  EXPECT_EQ(package_list_of(game, NPC_REF), (std::vector<FormId>{PACKAGE_A, PACKAGE_B, PACKAGE_C}));
}

}  // namespace
}  // namespace ziz::game
