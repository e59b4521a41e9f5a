/*
 * Runs the commands for mods' settings and data files and compares their answers, turned into
 * text, and the files they leave behind. Tables of cases pass through one runner, which fills a
 * new game's files, makes each argument in that game's array store, calls the commands in order
 * and then reads the files back. The same tables run with no folders set, where written files stay
 * with the game, and again over a temporary folder on disk. Separate tests measure step costs,
 * nesting depth, memory, processor time and exact bytes. The file settings outlive a game, so the
 * fixture resets them after each test.
 */
#include "ziz/game/extender/mod_files/mod_files_commands.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/command_calls.hpp"
#include "testing/cpu_time.hpp"
#include "testing/game_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "testing/platform.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/base/path.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/files/ini_text.hpp"
#include "ziz/game/files/json_documents.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/runs/nest_thread.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/context.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::ArrayElement;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;

// An argument as a table writes it; arrays are made in the game's store
// just before the call.
struct Arg {
  // The kind decides which of the other fields count: a value uses only the script value, a list
  // only the items, and a map the keys and items together.
  enum class Kind : std::uint8_t { value, list, map } kind = Kind::value;
  ScriptValue value = ScriptValue::num(0);
  // Used by maps alone and matched to the items by position, so a map needs at least as many keys
  // as items.
  std::vector<std::string> keys;
  std::vector<Arg> items;
};
Arg N(double x) { return {Arg::Kind::value, ScriptValue::num(x), {}, {}}; }
Arg S(std::string s) { return {Arg::Kind::value, ScriptValue::str(std::move(s)), {}, {}}; }
Arg R(std::uint32_t id) { return {Arg::Kind::value, ScriptValue::ref(id), {}, {}}; }
Arg L(std::vector<Arg> items) { return {Arg::Kind::list, ScriptValue::num(0), {}, std::move(items)}; }
Arg M(std::vector<std::string> keys, std::vector<Arg> items) {
  return {Arg::Kind::map, ScriptValue::num(0), std::move(keys), std::move(items)};
}
// An array value whose id no test has made. Being of the value kind, it passes through made()
// unchanged, which lets a case tell an array that is not in the store from an argument that is no
// array: setinisection writes an empty file for the first and nothing for the second.
const Arg MISSING_ARRAY{Arg::Kind::value, ScriptValue::array(0xDEAD), {}, {}};

// Builds an argument from the inside out: the items are made first, so the outer array can hold
// the ids of arrays that already exist. Each call makes new arrays, even for an argument made
// before, and their ids belong to the game passed in.
ScriptValue made(Game& g, const Arg& a) {
  if (a.kind == Arg::Kind::value) return a.value;
  std::vector<ArrayElement> elements;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    // List keys are the positions as numbers, so L({N(5), N(6)}) gets the keys 0 and 1.
    script::ArrayKey key = a.kind == Arg::Kind::list ? script::ArrayKey(static_cast<double>(i)) : script::ArrayKey(a.keys[i]);
    elements.emplace_back(std::move(key), made(g, a.items[i]));
  }
  const ArrayKind kind = a.kind == Arg::Kind::list ? ArrayKind::List : ArrayKind::StringMap;
  return ScriptValue::array(script::new_array(g.arrays, kind, std::move(elements)));
}

// An answer as text: numbers bare, strings quoted, references "ref" and
// eight digits, arrays "[...]" or "{key: value, ...}", errors "error: ...".
std::string shown(const Game& g, const ScriptValue& v) {
  // Tries the kinds in turn and takes what is left for an array, whose elements it then shows by
  // calling itself. Text inside strings is not escaped, so a value that carries its own quotes
  // shows two on each side, as in \"\"Iron Sight\"\".
  if (const auto* n = v.as_num()) return shortest_text(n->value);
  if (const auto* s = v.as_str()) return fmt::format("\"{}\"", s->text);
  if (const auto* r = v.as_ref()) return fmt::format("ref {:08X}", r->id);
  const script::ArrayEntry* e = script::array_get(g.arrays, v.as_array()->id);
  // An id without an entry is shown in words, so a test that meets one fails on its text instead
  // of reading through a null pointer.
  if (e == nullptr) return "no array";
  std::string out = e->kind == ArrayKind::List ? "[" : "{";
  for (std::size_t i = 0; i < e->entries.size(); ++i) {
    if (i > 0) out += ", ";
    if (e->kind != ArrayKind::List) {
      const script::ArrayKey& k = e->entries[i].first;
      // A key is either text or a number; a number key prints in its shortest form, so a map with
      // the key 0 shows as {0: ...}.
      out += (k.as_str() ? *k.as_str() : shortest_text(*k.as_num())) + ": ";
    }
    out += shown(g, e->entries[i].second);
  }
  return out + (e->kind == ArrayKind::List ? "]" : "}");
}

// Covers the three outcomes of a command, so one string comparison can tell a name that was not
// taken from a call that failed and from a plain answer. A returned string keeps its quotes, so it
// cannot be mistaken for "not mine".
std::string shown(const Game& g, const CommandResult& r) {
  return std::visit(Overloaded{
                        [](const CommandResult::NotMine&) -> std::string { return "not mine"; },
                        [](const CommandResult::Failed& f) { return "error: " + f.text; },
                        [&](const ScriptValue& v) { return shown(g, v); },
                    },
                    r.v);
}

struct Call {
  std::string_view name;
  std::vector<Arg> args;
  // Written in the form that shown() gives, so a string answer includes its quotes.
  std::string answer;
};

// A file of the written-files store: a Data file, or a game-root file; no
// text means the file must not exist.
struct File {
  bool game_root = false;
  std::string_view path;
  // Files set up before the calls must have a text, since run() reads it without asking. No text
  // makes sense only among the files checked afterwards, where it differs from an empty text: that
  // one means the file exists with nothing in it.
  std::optional<std::string_view> text;
};
File D(std::string_view path, std::optional<std::string_view> text) { return {false, path, text}; }
File G(std::string_view path, std::optional<std::string_view> text) { return {true, path, text}; }

// The calls share one game and run in the order written, so a later call sees the files and caches
// that earlier ones left. Files that a case does not name are not checked.
struct Case {
  std::string_view title;
  std::vector<File> before;
  std::vector<Call> calls;
  std::vector<File> after;
};

class ModFileCommands : public ::testing::Test {
 protected:
  // Built once for a whole suite and used to start a new game in each test or case, so game state
  // does not pass from one to the next.
  static inline std::unique_ptr<testing::CookedGame> cooked;
  static void SetUpTestSuite() { cooked = testing::sample_cooked_game(); }
  static void TearDownTestSuite() { cooked.reset(); }
  // The settings are not part of a game, so without this a test with folders would hand them to
  // the test that follows it.
  void TearDown() override { set_file_settings({}); }

  // Goes straight to the module's entry function, past the dispatcher, so a name the module does
  // not take comes back as "not mine" and is not offered elsewhere. The arguments are made in the
  // same game that runs the command, because array ids mean nothing in another.
  static std::string call(Game& g, std::string_view name, const std::vector<Arg>& args) {
    std::vector<ScriptValue> values;
    for (const Arg& a : args) values.push_back(made(g, a));
    return shown(g, mod_files_commands(g, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, values}));
  }

  // The runner behind all the tables. It also serves the tests on disk, so a case must give the
  // same result with a write folder and without one.
  static void run(const Case& c) {
    SCOPED_TRACE(c.title);
    // Each case starts from an empty write folder.
    if (const std::optional<fs::path> w = file_settings().write_folder) {
      fs::remove_all(*w);
      fs::create_directories(*w);
    }
    Game g = cooked->new_game();
    // The default INI file takes its name from the calling plugin without the extension, which is
    // why cases that name no file expect Config/mymod.ini.
    g.calling_source.name = "mymod.esp";
    for (const File& f : c.before) {
      const bool stored = f.game_root ? write_game_root_text(g.mod_files, f.path, *f.text)
                                      : write_data_text(g.mod_files, f.path, *f.text);
      // A failed set-up leaves this function at once, so the calls are not compared against files
      // that were not stored; a table's loop still goes on to its next case.
      ASSERT_TRUE(stored) << f.path;
    }
    for (const Call& k : c.calls) EXPECT_EQ(call(g, k.name, k.args), k.answer) << k.name;
    for (const File& f : c.after) {
      const std::optional<std::string> now =
          f.game_root ? read_game_root_text(g.mod_files, f.path) : read_data_text(g.mod_files, f.path);
      // Compares optional texts, so a missing file and an empty one are not equal.
      EXPECT_EQ(now, f.text ? std::optional<std::string>(*f.text) : std::nullopt) << f.path;
    }
  }
};

TEST(ModFileCommandNames, FortyTwoNamesInTheirLengthGroups) {
  EXPECT_EQ(MOD_FILE_COMMAND_NAMES.size(), 42u);
  std::set<std::size_t> lengths;
  std::set<std::string_view> names;
  for (std::string_view n : MOD_FILE_COMMAND_NAMES) {
    lengths.insert(n.size());
    names.insert(n);
  }
  // The set drops repeats, so a size equal to the table's own shows that no name is listed twice.
  EXPECT_EQ(names.size(), 42u);
  // The lengths in use are fixed here, so a new command whose length is not in this set has to be
  // added to it as well as to the count of 42.
  EXPECT_EQ(lengths, (std::set<std::size_t>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 23, 26, 27, 28}));
  // The table runs from the shortest names to the longest.
  std::size_t last = 0;
  for (std::string_view n : MOD_FILE_COMMAND_NAMES) {
    EXPECT_GE(n.size(), last) << n;
    last = n.size();
  }
}

TEST_F(ModFileCommands, NamesOutsideTheTableAreNotTaken) {
  Game g = cooked->new_game();
  // Near misses: names without their ending, a different case, one letter too few or too many. The
  // match has to be of the whole name and its exact case.
  for (std::string_view name : {"getfiles", "getfolders", "hasinisetting", "GetINIFloat", "getinifloa", "getinifloatx", "x"})
    EXPECT_EQ(call(g, name, {}), "not mine") << name;
  // The same stem with its final "c" is taken, and a setting that is not there answers 0 rather
  // than "not mine".
  EXPECT_EQ(call(g, "hasinisettingc", {S("a:b")}), "0");
  // The dispatcher hands the module's names to entry 70.
  const CommandResult r = call_function_by_name(g, CommandContext{}, "getinisectionnames", false, 0, {});
  EXPECT_EQ(shown(g, r), "[]");
  EXPECT_EQ(command_entry_of("getinisectionnames"), 70);
}

// The first text of every file below is the store's; none of it is on disk.
std::vector<Case> ini_file_cases() {
  // A write normalises the whole file: in the replacement case "  key = old ; c" becomes
  // "key=new", and even the untouched lines end in \r\n, while the header keeps its spelling [A].
  // Removing an absent key leaves the text as it was, with its bare \n. Plain setters write the
  // shortest number, so 0.1 stays 0.1, while setmodinisetting writes four decimals, so 2 becomes
  // 2.0000. For getinistring a setting name without a separator, such as "abc", answers 0, but a
  // missing key answers an empty string.
  return {
      {"a setting is read from its section",
       {D("Config/X.ini", "[Display]\r\niSize W = 1.5 ; wide\r\nName=\"Iron Sight\"\r\n")},
       {{"getinifloat", {S("Display:iSize W"), S("X")}, "1.5"},
        {"getinistring", {S("display/name"), S("X")}, "\"\"Iron Sight\"\""},
        {"getinistring", {S("Display\\Missing"), S("X")}, "\"\""},
        {"getinifloat", {S("Display:Name"), S("X")}, "0"},
        {"getinistring", {S("abc"), S("X")}, "0"},
        {"getinistring", {}, "0"},
        {"getinistring", {S("Display:iSize W"), S("Y")}, "\"\""}},
       {}},
      {"a setting is written into the calling plugin's file",
       {},
       {{"setinistring", {S(" Main : Name "), S("v")}, "0"},
        {"setinifloat", {S("Main:Rate"), N(3)}, "0"},
        {"setinifloat", {S("main:tenth"), N(0.1)}, "0"},
        {"setinifloat", {S("MAIN:Other"), S("7")}, "0"},
        {"setinistring", {S("abc"), S("v")}, "0"},
        {"setinistring", {}, "0"}},
       {D("Config/mymod.ini", "[Main]\r\nName=v\r\nRate=3\r\ntenth=0.1\r\nOther=0\r\n")}},
      {"an existing line is replaced where it stands",
       {D("Config/X.ini", "[A]\n  key = old ; c\n\n[B]\nkey=b")},
       {{"setinistring", {S("a:KEY"), S("new"), S("X")}, "0"}},
       {D("Config/X.ini", "[A]\r\nkey=new\r\n\r\n[B]\r\nkey=b\r\n")}},
      {"keys go, all of them; an absent key leaves the file unwritten",
       {D("Config/X.ini", "[S]\na=1\nA=2\nb=3\n[T]\na=4\n"), D("Config/Y.ini", "[S]\nb=1\n")},
       {{"removeinikey", {S("S:a"), S("X")}, "0"}, {"removeinikey", {S("S:a"), S("Y")}, "0"},
        {"removeinikey", {S("S:a"), S("Missing")}, "0"}},
       {D("Config/X.ini", "[S]\r\nb=3\r\n[T]\r\na=4\r\n"), D("Config/Y.ini", "[S]\nb=1\n"), D("Config/Missing.ini", std::nullopt)}},
      {"a section goes with every block; a padded name finds no section to list",
       {D("Config/X.ini", "top=1\n[Main]\na=1\n[Other]\nb=2\n[main]\nc=3\n")},
       {{"getinisection", {S("  main "), S("X")}, "{}"},
        {"getinisection", {S("main"), S("X")}, "{a: \"1\", c: \"3\"}"},
        {"removeinisection", {S("  MAIN "), S("X")}, "0"}},
       {D("Config/X.ini", "top=1\r\n[Other]\r\nb=2\r\n")}},
      {"section values as numbers",
       {D("Config/X.ini", "[N]\nx=abc\ny= 2.50\n;z=1\n")},
       {{"getinisection", {S("n"), S("X"), N(1)}, "{x: 0, y: 2.5}"},
        {"getinisection", {S("n"), S("X")}, "{x: \"abc\", y: \"2.50\"}"},
        {"getinisectionnames", {S("X")}, "[\"N\"]"},
        {"getinisectionnames", {S("Missing")}, "[]"}},
       {}},
      {"a section is written from an array, even an empty one",
       {},
       {{"setinisection", {S(" Keys "), M({"a", "b"}, {N(1), S("x")})}, "0"},
        {"setinisection", {S("Keys"), L({N(2.5), R(0x1ABCD)})}, "0"},
        {"setinisection", {S("E"), MISSING_ARRAY, S("Empty")}, "0"},
        {"setinisection", {S("E"), N(1)}, "0"},
        {"setinisection", {S(" "), L({N(1)})}, "0"}},
       {D("Config/mymod.ini", "[Keys]\r\na=1\r\nb=x\r\n0=2.5\r\n1=0001ABCD\r\n"), D("Config/Empty.ini", "")}},
      {"a mod's setting by file/section/key",
       {},
       {{"setmodinisetting", {S("MyMod/Main/Rate"), N(2)}, "0"},
        {"setmodinisetting", {S("MyMod/Main/Half"), N(0.5)}, "0"},
        {"setmodinisetting", {S("MyMod\\Main\\Word"), S("text")}, "0"},
        {"getmodinisetting", {S("MyMod/Main/Rate")}, "2"},
        {"getmodinisetting", {S("MyMod/main/WORD")}, "\"text\""},
        {"getmodinisetting", {S("MyMod/Main")}, "0"},
        {"getmodinisetting", {S("MyMod/Main/None")}, "0"},
        {"setmodinisetting", {S("x//Key/y"), N(-1)}, "0"}},
       {D("Config/MyMod.ini", "[Main]\r\nRate=2.0000\r\nHalf=0.5000\r\nWord=text\r\n"),
        D("Config/x.ini", "[]\r\nKey/y=-1.0000\r\n")}},
      {"files named from the game folder",
       {G("cfg/a.ini", "\xEF\xBB\xBF[S]\nf=1.25\nw=abc\n[b]\n[A]\n[a]\n[B]\n[a]\nk2=1\nK1=2\nk1=3\n")},
       {{"readinifloatfromfile", {S(" cfg/a.ini "), S(" S "), S(" f ")}, "1.25"},
        {"readinifloatfromfilealt", {S("cfg/a.ini"), S("s"), S("w")}, "0"},
        {"readinifloatfromfilealt", {S("cfg/a.ini"), S("s"), S("none")}, "NaN"},
        {"readinifloatfromfilealt", {S("cfg/none.ini"), S("s"), S("f")}, "NaN"},
        {"readinifloatfromfile", {S("cfg/none.ini"), S("s"), S("f")}, "0"},
        {"readinistringfromfile", {S("cfg/a.ini"), S("S"), S("w")}, "\"abc\""},
        {"readinistringfromfile", {S("cfg/none.ini"), S("S"), S("w")}, "\"\""},
        {"readinisectionsfromfile", {S("cfg/a.ini")}, "[\"A\", \"B\", \"S\", \"a\", \"b\"]"},
        {"readinisectionkeysfromfile", {S("cfg/a.ini"), S(" A ")}, "[\"K1\", \"k2\"]"},
        {"readinisectionsfromfile", {S("cfg/none.ini")}, "0"}},
       {}},
  };
}

TEST_F(ModFileCommands, IniFileCommands) {
  for (const Case& c : ini_file_cases()) run(c);
}

std::vector<Case> cached_ini_cases() {
  const std::string_view iron = "[Main]\r\nName=\"Iron Sight\"\r\n";
  // One header and as many settings as the cache holds entries: one past it.
  static const std::string big_ini = [] {
    std::string text = "[Main]\r\n";
    // The settings all repeat one key, so the answers expected below show that the cache limit
    // counts the lines of a file and not its distinct settings.
    for (std::size_t i = 0; i < INI_CACHE_ENTRY_LIMIT; ++i) text += "a=1\r\n";
    return text;
  }();
  // The "orcreate" reads add a missing setting to the cache alone; the file changes when the cache
  // is saved. Saving writes the cached values, so quotes are lost and the created key appears as
  // "speed", in lower case. The cached setters write the file at once and keep the key as spelled.
  // Integers are cut toward zero: 3.9 gives 3 and -2.7 gives -2. A file that was looked for and
  // not found is remembered as such, so a later plain write stays unseen by cached reads until
  // reloadinicache.
  return {
      {"the cache drops the quotes that the file keeps",
       {D("Config/mymod.ini", iron)},
       {{"getinistringordefault_cached", {S("Main:Name")}, "\"Iron Sight\""},
        {"getinistring", {S("Main:Name")}, "\"\"Iron Sight\"\""},
        {"getinistringordefault_cached", {S("Main:None"), S(""), S("dflt")}, "\"dflt\""},
        {"getinistringordefault_cached", {S("Main:None"), S(""), N(-0.5)}, "\"-0.5\""},
        {"getinistringordefault_cached", {S("Main:None"), S(""), N(3)}, "\"3\""},
        {"getinistringordefault_cached", {S("Main:None"), S(""), R(5)}, "\"\""},
        {"getinistringordefault_cached", {S("Main:None")}, "\"\""},
        {"getinifloatordefault_cached", {S("Main:None"), S(""), N(7)}, "7"},
        {"getinifloatordefault_cached", {S("Main:Name"), S(""), N(7)}, "0"},
        {"getinifloatorcreate_cached", {S("Main:Speed"), S(""), N(5)}, "5"},
        {"hasinisetting_cached", {S("main:speed")}, "1"},
        {"hasinisettingc", {S("main:other")}, "0"},
        {"hasinisettingc", {S("nokey")}, "0"}},
       {D("Config/mymod.ini", iron)}},
      {"saving writes the whole cached map",
       {D("Config/mymod.ini", iron)},
       {{"getinistringorcreate_cached", {S("Main:Speed"), S(""), S("5")}, "\"5\""},
        {"savecachedini", {}, "1"},
        {"savecachedinifile", {S("Other")}, "0"}},
       {D("Config/mymod.ini", "[Main]\r\nName=Iron Sight\r\nspeed=5\r\n")}},
      {"the cached setters write the cache and the file",
       {},
       {{"setiniinteger_cached", {S("Main:Count"), N(3.9)}, "1"},
        {"setiniinteger_cached", {S("Main:Neg"), N(-2.7)}, "1"},
        {"setinivalue_cached", {S("Main:Word"), S("w"), S("Other")}, "1"},
        {"getinifloatordefault_cached", {S("main:count")}, "3"},
        {"getinistringordefault_cached", {S("main:word"), S("Other")}, "\"w\""}},
       {D("Config/mymod.ini", "[Main]\r\nCount=3\r\nNeg=-2\r\n"), D("Config/Other.ini", "[Main]\r\nWord=w\r\n")}},
      {"a file cached while missing stays so until reloaded",
       {},
       {{"getinistringordefault_cached", {S("Main:Key"), S("Late"), S("none")}, "\"none\""},
        {"reloadinicache", {S("Late")}, "0"},
        {"setinistring", {S("Main:Key"), S("here"), S("Late")}, "0"},
        {"getinistringordefault_cached", {S("Main:Key"), S("Late"), S("none")}, "\"none\""},
        {"reloadinicache", {S("Late")}, "1"},
        {"getinistringordefault_cached", {S("Main:Key"), S("Late"), S("none")}, "\"here\""}},
       {}},
      {"a file of more sections and settings than the cache holds is read, never cached: the cached reads fail",
       {D("Config/Big.ini", big_ini)},
       {{"hasinisettingc", {S("main:a"), S("Big")}, "0"},
        {"reloadinicache", {S("Big")}, "0"},
        {"getinistringordefault_cached", {S("Main:a"), S("Big"), S("none")}, "0"},
        {"getinistring", {S("Main:a"), S("Big")}, "\"1\""}},
       {}},
      {"clearing by the end of the file's name",
       {D("Config/MyMod.ini", "[A]\r\nk=1\r\n"), G("saves/mymod.ini", "{}")},
       {{"hasinisettingc", {S("a:k")}, "1"},
        {"readfromjson", {S("saves/mymod.ini"), S(""), N(0), N(1)}, "{}"},
        {"clearfilecacheshowoff", {}, "0"},
        {"clearfilecacheshowoff", {S("MyMod.ini")}, "1"},
        {"clearfilecacheshowoff", {S("MyMod.ini")}, "0"},
        {"savecachedini", {}, "0"}},
       {}},
  };
}

TEST_F(ModFileCommands, CachedIniCommands) {
  for (const Case& c : cached_ini_cases()) run(c);
}

std::vector<Case> json_file_cases() {
  // For readfromjson a fourth argument of 1 asks for the cached document. For writetojson the
  // fifth asks for the cache, the sixth for saving and the seventh for compact text. In a pointer
  // "~1" stands for a slash, so "/a~1b" finds the key "a/b", and "01" is no index. When writing,
  // "-" and an index past the end both append: index 7 on a list of three adds a fourth element.
  // In the last case a saved write made outside the cache also ends the unsaved change: /v reads 1
  // again, not 2.
  return {
      {"values by pointer",
       {G("j/a.json", "\xEF\xBB\xBF{\"a\":[10,20],\"a/b\":1,\"r\":\"@FalloutNV.esm:00000A\"}")},
       {{"readfromjson", {S("j/a.json"), S("/a/1")}, "20"},
        {"readfromjson", {S("j/a.json"), S("/a")}, "[10, 20]"},
        {"readfromjson", {S("j/a.json"), S("")}, "{a: [10, 20], a/b: 1, r: ref 0000000A}"},
        {"readfromjson", {S("j/a.json"), S("a")}, "0"},
        {"readfromjson", {S("j/a.json"), S("/a/2")}, "0"},
        {"readfromjson", {S("j/a.json"), S("/a/01")}, "0"},
        {"readfromjson", {S("j/a.json"), S("/a~1b")}, "1"},
        {"readfromjson", {S("j/none.json")}, "error: ReadFromJSON: no JSON file j/none.json"},
        {"readfromjson", {}, "error: ReadFromJSON: no JSON file "}},
       {}},
      {"text that is not JSON",
       {G("j/bad.json", "{\"a\":")},
       {{"readfromjson", {S("j/bad.json")}, "error: ReadFromJSON: no JSON file j/bad.json"}},
       {}},
      {"a new file is written indented",
       {},
       {{"writetojson", {N(5), S("j/new.json"), S("/x")}, "1"}},
       {G("j/new.json", "{\n  \"x\": 5.0\n}")}},
      {"appending to arrays; a way that does not exist writes nothing",
       {G("j/l.json", "{\"list\":[1,2]}")},
       {{"writetojson", {S("a"), S("j/l.json"), S("/list/-"), N(0), N(0), N(1), N(1)}, "1"},
        {"writetojson", {N(7), S("j/l.json"), S("/list/7"), N(0), N(0), N(1), N(1)}, "1"},
        {"writetojson", {N(1), S("j/l.json"), S("/a/b")}, "0"},
        {"writetojson", {N(1), S("j/l.json"), S("x")}, "0"},
        {"writetojson", {N(1), S("../l.json"), S("/x")}, "0"},
        {"writetojson", {N(1), S(" "), S("/x")}, "0"},
        {"writetojson", {}, "0"}},
       {G("j/l.json", "{\"list\":[1,2,\"a\",7.0]}")}},
      {"a repeated key is one key: its last value at its first place",
       {G("j/r.json", "{\"a\":\"first\",\"b\":0,\"a\":[1,2]}")},
       {{"readfromjson", {S("j/r.json"), S("/a")}, "[1, 2]"},
        {"readfromjson", {S("j/r.json"), S("")}, "{a: [1, 2], b: 0}"},
        {"writetojson", {N(5), S("j/r.json"), S("/a"), N(0), N(0), N(1), N(1)}, "1"},
        {"readfromjson", {S("j/r.json"), S("/a")}, "5"}},
       {G("j/r.json", "{\"a\":5.0,\"b\":0}")}},
      {"a cached change without saving",
       {G("j/c.json", "{\"v\":1}")},
       {{"writetojson", {N(2), S("j/c.json"), S("/v"), N(0), N(1), N(0)}, "1"},
        {"readfromjson", {S("j/c.json"), S("/v"), N(0), N(1)}, "2"},
        {"readfromjson", {S("j/c.json"), S("/v")}, "1"},
        {"writetojson", {L({N(1), S("s")}), S("j/c.json"), S("/w"), N(0), N(0), N(1), N(1)}, "1"},
        {"readfromjson", {S("j/c.json"), S("/v"), N(0), N(1)}, "1"}},
       {G("j/c.json", "{\"v\":1,\"w\":[1.0,\"s\"]}")}},
  };
}

TEST_F(ModFileCommands, JsonFileCommands) {
  for (const Case& c : json_file_cases()) run(c);
}

// Cached writes that each place a value 64 levels deep at the document's
// tip: the one that would pass the reader's 127 levels answers 0 and caches
// nothing, so every cached document can still be read on the 1 MiB stack
// of a nested run's worker.
TEST_F(ModFileCommands, CachedDocumentsStayWithinTheReadersDepth) {
  Game g = cooked->new_game();
  // Starts as one map and is wrapped 63 times, which makes 64 levels. The keys are empty, so a
  // pointer made of slashes alone leads down through them, one slash for each level.
  Arg deep = M({""}, {N(1)});
  for (int i = 1; i < 64; ++i) deep = M({""}, {deep});
  std::vector<std::string> answers;
  std::string pointer = "/";
  // The first write puts the value below the root, giving 1 + 64 = 65 levels. The second pointer
  // has 65 slashes and reaches the innermost value; placing 64 more levels there would make 129,
  // so it is refused. The later pointers lead to places that were therefore not made. Were none
  // refused, the document would end with 1 + 257 * 64 = 16,449 levels.
  for (int k = 0; k < 257; ++k) {
    answers.push_back(call(g, "writetojson", {deep, S("j/deep.json"), S(pointer), N(0), N(1), N(0)}));
    pointer += std::string(64, '/');
  }
  EXPECT_EQ(answers[0], "1");
  // Together with the line before, this says that the first write succeeded and the other 256 did
  // not.
  EXPECT_EQ(std::ranges::count(answers, "1"), 1);
  // The cache files a document under its path with backslashes, whichever slash the script used.
  const JsonValue& cached = g.mod_files.json_documents.at("j\\deep.json");
  EXPECT_EQ(json_levels(cached), 65u);
  std::string read;
  // Reading the cached document and turning it into text both recurse with its depth, and both run
  // here on a stack of 1 MiB. The assertion stops the test if the work could not be run, as the
  // text would then be empty.
  ASSERT_TRUE(platform_nest_threads().run_scoped("json read", std::size_t{1} << 20, [&] {
    read = call(g, "readfromjson", {S("j/deep.json"), S(""), N(0), N(1)});
  }));
  // Each map opens one brace, so 65 braces show that the whole depth came back.
  EXPECT_EQ(std::ranges::count(read, '{'), 65);
  // A value that fits still goes in beside it.
  EXPECT_EQ(call(g, "writetojson", {N(2), S("j/deep.json"), S("/v"), N(0), N(1), N(0)}), "1");
}

// A JSON document is read, copied from the cache and written whole: inside
// a script's run the bytes and values are paid from its steps, and a call
// the run cannot pay for reads nothing and writes over nothing.
TEST_F(ModFileCommands, JsonCommandsPayForTheDocumentsTheyReadAndWrite) {
  Game g = cooked->new_game();
  // Makes an array of 200,000 ones, about two bytes each. The byte count is therefore about double
  // the value count, and so are the steps worked out from each below.
  std::string text = "[1";
  for (int i = 1; i < 200'000; ++i) text += ",1";
  text += "]";
  ASSERT_TRUE(write_game_root_text(g.mod_files, "j/big.json", text, FileEncoding::utf8));
  const std::uint64_t file_steps = text.size() / script::ELEMENTS_PER_STEP;
  const std::uint64_t value_steps = 200'000 / script::ELEMENTS_PER_STEP;
  // Puts the game in the state of a script's run, in which the commands charge their work against
  // the step limit set next.
  g.nest_depth = 1;
  // Leaves ample room for the first half of the test; the second half lowers the limit until
  // nothing can be paid for.
  g.config.step_limit = 100 * file_steps;

  g.run_steps = 0;
  EXPECT_EQ(call(g, "writetojson", {N(2), S("j/big.json"), S("/-"), N(0), N(0), N(1), N(1)}), "1");
  // An appending write outside the cache reads the whole file and writes it whole again, so it
  // pays for the bytes twice.
  EXPECT_GE(g.run_steps, 2 * file_steps);
  // Turns the closing bracket into a comma before adding the new last element, so the text becomes
  // what the file should now hold.
  text.back() = ',';
  text += "2.0]";  // a script's number keeps its fractional part
  ASSERT_EQ(read_game_root_text(g.mod_files, "j/big.json"), text);
  g.run_steps = 0;
  EXPECT_EQ(call(g, "readfromjson", {S("j/big.json"), S("/7"), N(0), N(1)}), "1");
  // The first cached read still has to load the file and pays for its bytes.
  EXPECT_GE(g.run_steps, file_steps);
  g.run_steps = 0;
  EXPECT_EQ(call(g, "readfromjson", {S("j/big.json"), S("/200000"), N(0), N(1)}), "2");
  // The document is now in the cache, so the cost to expect is that of copying its values. Index
  // 200000 is the element appended above, just past the 200,000 original ones.
  EXPECT_GE(g.run_steps, value_steps);

  // Half of the cheaper of the two costs, so neither reading the file nor copying the cached
  // document can be paid for.
  g.config.step_limit = value_steps / 2;
  // Covers reading and writing, each with the cache and without. A read that cannot be paid for
  // gives the same error as a file that does not exist; a write answers 0.
  for (const Call& k : {Call{"readfromjson", {S("j/big.json"), S("/7")}, "error: ReadFromJSON: no JSON file j/big.json"},
                        Call{"readfromjson", {S("j/big.json"), S("/7"), N(0), N(1)}, "error: ReadFromJSON: no JSON file j/big.json"},
                        Call{"writetojson", {N(3), S("j/big.json"), S("/-")}, "0"},
                        Call{"writetojson", {N(3), S("j/big.json"), S("/-"), N(0), N(1), N(0)}, "0"}}) {
    g.run_steps = 0;
    EXPECT_EQ(call(g, k.name, k.args), k.answer) << k.name;
    // The refused call uses up the steps that were left, so the run stands exactly at its limit.
    EXPECT_EQ(g.run_steps, g.config.step_limit) << k.name;
  }
  EXPECT_EQ(read_game_root_text(g.mod_files, "j/big.json"), text);
  // The cached document is unchanged too: 200,001 elements and the array itself make 200,002
  // values.
  EXPECT_EQ(json_values(g.mod_files.json_documents.at("j\\big.json")), 200'002u);
  g.nest_depth = 0;
}

std::vector<Case> text_file_cases() {
  // Line ranges count from 0 and leave out the end, so 1 and 3 give the second and third lines.
  // Fractions are cut, bounds outside the file are drawn in, and bounds that are not numbers are
  // ignored. Written lines get no final newline; appending puts one between the old text and the
  // new. Nested arrays are columns unless the last argument asks for rows: [[1, 2], 9, [3]] skips
  // the 9 and gives "1\t3\n2\t", with an empty cell where the second column runs out. A file with
  // a single row reads as a flat array, and a cell that begins with ";" ends its row.
  return {
      {"line ranges",
       {G("t/l.txt", "a\r\nb\r\nc\r\nd\r\n")},
       {{"preadfile", {S("t/l.txt"), N(1), N(3)}, "[\"b\", \"c\"]"},
        {"preadfile", {S("t/l.txt"), N(5)}, "[]"},
        {"preadfile", {S("t/l.txt"), N(-2), N(2)}, "[\"a\", \"b\"]"},
        {"preadfile", {S("t/l.txt"), N(2.9), N(1e30)}, "[\"c\", \"d\"]"},
        {"preadfile", {S("t/l.txt"), S("1"), S("2")}, "[\"a\", \"b\", \"c\", \"d\"]"},
        {"preadfile", {S("t/l.txt")}, "[\"a\", \"b\", \"c\", \"d\"]"},
        {"preadfile", {S("t/none.txt")}, "[]"},
        {"preadfile", {}, "[]"}},
       {}},
      {"lines written and appended",
       {G("t/old.txt", "old")},
       {{"pwritefile", {S("t/new.txt"), L({N(1), N(2.5), S("x")})}, "1"},
        {"pwritefile", {S("t/old.txt"), L({N(1), N(2.5), S("x")}), N(1)}, "1"},
        {"pwritefile", {N(3), L({R(0x1ABCD)})}, "1"},
        {"pwritefile", {N(2.5), L({S("two and a half")})}, "1"},
        {"pwritefile", {S("t/none.txt"), N(1)}, "0"},
        {"pwritefile", {S(" "), L({N(1)})}, "0"},
        {"pwritefile", {}, "0"},
        {"pwritefilealt", {S("t/data.txt"), L({S("d")})}, "1"}},
       {G("t/new.txt", "1\n2.5\nx"), G("t/old.txt", "old\n1\n2.5\nx"), G("3", "0001ABCD"), G("2.5", "two and a half"),
        D("t/data.txt", "d"), G("t/data.txt", std::nullopt), G("t/none.txt", std::nullopt)}},
      {"array files written",
       {G("t/c.txt", "old")},
       {{"writearraytofile", {S("t/flat.txt"), N(0), L({N(1), N(2), N(3)})}, "1"},
        {"writearraytofile", {S("t/cols.txt"), N(0), L({L({N(1), N(2)}), N(9), L({N(3)})})}, "1"},
        {"writearraytofile", {S("t/rows.txt"), N(0), L({L({N(1), N(2)}), L({N(3)})}), N(1)}, "1"},
        {"writearraytofile", {S("t/c.txt"), N(1), L({S("s"), R(0xF)})}, "1"},
        {"writearraytofile", {S(""), N(0), L({N(1)})}, "0"},
        {"writearraytofile", {S("t/x.txt"), N(0)}, "0"}},
       {G("t/flat.txt", "1\t2\t3"), G("t/cols.txt", "1\t3\n2\t"), G("t/rows.txt", "1\t2\n3"), G("t/c.txt", "old\ns\t0000000F"),
        G("t/x.txt", std::nullopt)}},
      {"array files read",
       {G("t/two.txt", "1\t2\r\n3\n"), G("t/one.txt", " 1 \t$x\t;note\t5\n"),
        G("t/refs.txt", "@FalloutNV.esm:00000F\t@falloutnv.esm : +1F \t@Other.esp:1\tabc\t@FalloutNV.esm\n;all\n")},
       {{"readarrayfromfile", {S("t/two.txt")}, "[[1, 3], [2]]"},
        {"readarrayfromfile", {S("t/two.txt"), N(1)}, "[[1, 2], [3]]"},
        {"readarrayfromfile", {S("t/one.txt")}, "[1, \"x\"]"},
        {"readarrayfromfile", {S("t/refs.txt")}, "[ref 0000000F, ref 0000001F, ref 00000000, ref 00000000]"},
        {"readarrayfromfile", {S("t/none.txt")}, "0"}},
       {}},
  };
}

TEST_F(ModFileCommands, TextAndArrayFileCommands) {
  for (const Case& c : text_file_cases()) run(c);
}

TEST_F(ModFileCommands, FormListDumps) {
  using testing::game_sample::FACTION;
  using testing::game_sample::START_QUEST;
  constexpr FormId LIST = 0x7700;
  Game g = cooked->new_game();
  // The first form has a name to print and the second has none, so its id in hexadecimal stands in
  // the name's place.
  g.form_lists[LIST] = {START_QUEST, 0x123};
  const std::vector<std::string> dump = {"Form list 0x00007700 (00007700): 2 forms", "  0: 00003000 StartQuest",
                                         "  1: 00000123 0x00000123"};
  // The console may already hold lines, so just those added after this point are compared.
  const std::size_t printed = g.console_output.size();
  EXPECT_EQ(call(g, "dumpformlist", {R(LIST)}), "0");
  EXPECT_EQ(std::vector<std::string>(g.console_output.begin() + static_cast<std::ptrdiff_t>(printed), g.console_output.end()),
            dump);
  EXPECT_EQ(call(g, "flistdump", {R(LIST), S("dump.txt")}), "0");
  EXPECT_EQ(call(g, "flistdump", {R(LIST), S("dump.txt")}), "0");  // appends
  // Lines are joined without a final newline, which is why the second dump is expected after one
  // added "\n".
  const std::string once = dump[0] + "\n" + dump[1] + "\n" + dump[2];
  EXPECT_EQ(read_game_root_text(g.mod_files, "dump.txt"), once + "\n" + once);
  EXPECT_EQ(call(g, "dumpformlist", {R(LIST), S("dump.txt"), N(0)}), "0");  // replaces
  EXPECT_EQ(read_game_root_text(g.mod_files, "dump.txt"), once);
  // Gives a list to a form that has a name, to show the name in the heading. With no forms, the
  // heading is the whole dump.
  g.form_lists[FACTION] = {};
  EXPECT_EQ(call(g, "dumpformlist", {R(FACTION), S("empty.txt"), N(0)}), "0");
  EXPECT_EQ(read_game_root_text(g.mod_files, "empty.txt"), "Form list PowderGangers (00003200): 0 forms");
  const std::size_t lines = g.console_output.size();
  // No argument, a null reference, the list's id given as a number, and text: none of them names a
  // form list. The answer is 0 for good calls as well, so the console's unchanged length is what
  // shows that nothing was dumped.
  for (const std::vector<Arg>& args : std::vector<std::vector<Arg>>{{}, {R(0)}, {N(LIST)}, {S("x")}})
    EXPECT_EQ(call(g, "dumpformlist", args), "0");
  EXPECT_EQ(g.console_output.size(), lines);
}

std::vector<Case> file_and_folder_cases() {
  // The listings look in the folders on disk that the game reads from, so Config lists nothing
  // although My.ini has just been written and exists for fileexists. The run over a temporary
  // folder gives the same, because its write folder is not one of those it reads from.
  // createfolder answers 1 for a well-formed path even when there is no folder to make it in.
  return {
      {"only written files exist; nothing is listed or made",
       {},
       {{"fileexists", {S("Config/My.ini")}, "0"},
        {"setinistring", {S("a:b"), S("c"), S("My")}, "0"},
        {"fileexists", {S("config/my.INI")}, "1"},
        // A refused spelling of that file's key is no file at all.
        {"fileexists", {S("\\Config\\My.ini")}, "0"},
        {"fileexists", {S("/config/my.ini")}, "0"},
        {"fileexists", {S("Config/./My.ini")}, "0"},
        {"fileexists", {S("Config")}, "0"},
        {"fileexists", {S("Config"), N(1)}, "0"},
        {"getfilesinfolder", {S("Config")}, "[]"},
        {"getfoldersinfolder", {S("")}, "[]"},
        {"createfolder", {S("Foo")}, "1"},
        {"createdirectory", {S("..\\x")}, "0"},
        {"createfolder", {S(" ")}, "0"},
        {"createfolder", {}, "0"}},
       {}},
  };
}

TEST_F(ModFileCommands, FilesAndFoldersWithUnsetSettings) {
  for (const Case& c : file_and_folder_cases()) run(c);
}

// A file of 100,000 fields in its first row and 100,000 rows of one field
// gives its columns in one pass over the values.
TEST_F(ModFileCommands, ArrayFileColumnsAreGatheredInOnePass) {
  Game g = cooked->new_game();
  constexpr int n = 100000;
  std::string text = "1";
  // The first row holds 1 to 100,000. With the rows added next, the first column gets 100,001
  // values and the others one each. Searching the rows again for each column would take about
  // 100,000 * 100,000 steps.
  for (int i = 1; i < n; ++i) text += fmt::format("\t{}", i + 1);
  for (int i = 0; i < n; ++i) text += "\n7";
  ASSERT_TRUE(write_game_root_text(g.mod_files, "wide.txt", text));
  // Processor time is measured rather than time on the clock, so other work on the machine does
  // not count against the limit.
  const auto started = ziz::testing::process_cpu_time();
  const std::vector<ScriptValue> wide{ScriptValue::str("wide.txt")};
  const CommandResult r =
      mod_files_commands(g, DispatchCall{CommandContext{}, "readarrayfromfile", false, 0, std::nullopt, wide});
  EXPECT_LT(ziz::testing::process_cpu_time() - started, std::chrono::seconds(10));
  const script::ArrayEntry* outer = script::array_get(g.arrays, std::get<ScriptValue>(r.v).as_array()->id);
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->entries.size(), std::size_t{n});
  // Follows the id held in the outer array to the array of one column.
  const auto column = [&](std::size_t c) {
    return script::array_get(g.arrays, outer->entries[c].second.as_array()->id)->entries;
  };
  // The value from the first row and the 100,000 sevens below it.
  EXPECT_EQ(column(0).size(), std::size_t{n} + 1);
  EXPECT_EQ(column(0).back().second, ScriptValue::num(7));
  EXPECT_EQ(column(n - 1).size(), 1u);
  EXPECT_EQ(column(n - 1).front().second, ScriptValue::num(n));
}

// A file of more rows, or of a longer row, than an array may hold fails as
// the array functions do, by rows and by columns; one of just as many reads.
TEST_F(ModFileCommands, ArrayFilesPastWhatAnArrayHoldsFail) {
  Game g = cooked->new_game();
  // The cap is inclusive: a file with exactly this many rows or cells must still read.
  const std::size_t cap = script::ARRAY_ELEMENT_CAP;
  std::string rows;
  for (std::size_t i = 0; i < cap; ++i) rows += "1\n";
  std::string row;
  // The tab after the last cell does not start another one, just as the newline after the last row
  // above does not start another row; both files therefore stay at the cap.
  for (std::size_t i = 0; i < cap; ++i) row += "1\t";
  ASSERT_TRUE(write_game_root_text(g.mod_files, "rows.txt", rows));
  ASSERT_TRUE(write_game_root_text(g.mod_files, "row.txt", row));
  ASSERT_TRUE(write_game_root_text(g.mod_files, "more_rows.txt", rows + "2"));
  // The first row is one cell too long. The second row makes the file a nested array, so the
  // excess lies in the number of columns or, read by rows, within an inner array.
  ASSERT_TRUE(write_game_root_text(g.mod_files, "longer_row.txt", row + "2\n3"));
  // Spells the numbers out, so changing the cap makes this text fail: it is one less than the
  // 1000002 named as asked for.
  const std::string failed = "error: ReadArrayFromFile: an array of 1000002 elements is more than the 1000001 an array may hold";
  struct Row {
    std::string_view file;
    bool by_rows;
    // For a file that reads, the size of the outer array: rows.txt is one column of many values,
    // or as many rows of one value.
    std::optional<std::size_t> outer;  // nothing: the call fails
  };
  const Row cases[] = {
      {"rows.txt", false, 1}, {"rows.txt", true, cap}, {"row.txt", false, cap},
      {"more_rows.txt", false, std::nullopt}, {"more_rows.txt", true, std::nullopt},
      {"longer_row.txt", false, std::nullopt}, {"longer_row.txt", true, std::nullopt},
  };
  for (const Row& c : cases) {
    const std::vector<ScriptValue> file_args{ScriptValue::str(std::string(c.file)),
                                             ScriptValue::num(c.by_rows ? 1 : 0)};
    const CommandResult r =
        mod_files_commands(g, DispatchCall{CommandContext{}, "readarrayfromfile", false, 0, std::nullopt, file_args});
    if (!c.outer) {
      EXPECT_EQ(shown(g, r), failed) << c.file << " " << c.by_rows;
      continue;
    }
    // Looks at the answer's kind before using it, so an unexpected error is reported as a failed
    // check for that file.
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    ASSERT_TRUE(v != nullptr && v->as_array() != nullptr) << c.file << " " << c.by_rows;
    EXPECT_EQ(script::array_get(g.arrays, v->as_array()->id)->entries.size(), *c.outer) << c.file << " " << c.by_rows;
  }
}

// The resident memory a call adds at its peak, where the system tells it.
std::optional<std::size_t> peak_growth_of(const std::function<void()>& call) {
  auto status_kb = [](std::string_view field) -> std::optional<std::size_t> {
    std::ifstream in("/proc/self/status");
    // The lines have the form "VmRSS:   1234 kB". The number is read from what follows the name;
    // stoull passes over the blanks before it and stops at the unit.
    for (std::string line; std::getline(in, line);)
      if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
    return std::nullopt;
  };
  // Writing 5 here resets the recorded peak to the present size. The temporary stream closes at
  // the end of the condition, so the reset has reached the system before the first reading below.
  if (!(std::ofstream("/proc/self/clear_refs") << "5")) return std::nullopt;  // the peak starts again from here
  const std::optional<std::size_t> before = status_kb("VmRSS:");
  call();
  const std::optional<std::size_t> peak = status_kb("VmHWM:");
  if (!before || !peak) return std::nullopt;
  // The values are unsigned, so the comparison keeps a peak below the starting size from wrapping
  // round to a huge number. The factor turns kilobytes into bytes.
  return (*peak > *before ? *peak - *before : 0) * 1024;
}

// An array that names one large array many times asks for text far past the
// write limit; the cells are counted as they are made, and the command
// answers 0 having held little more than the limit.
TEST_F(ModFileCommands, ArrayFilesStopAtTheWriteLimit) {
  ZIZ_SKIP_ON_WINDOWS("the peak resident size is read from /proc");
  Game g = cooked->new_game();
  // One inner array holds 100 cells of 10,000 bytes, a million bytes in all. Named 300 times, it
  // asks for about 300 million bytes of text from very little stored data.
  std::vector<Arg> cells(100, S(std::string(10000, 'x')));
  const ScriptValue inner = made(g, L(cells));
  std::vector<ArrayElement> names;
  // The outer array is put together by hand because made() would create a separate inner array for
  // each item; here the 300 elements share one id.
  for (int i = 0; i < 300; ++i) names.emplace_back(static_cast<double>(i), inner);
  const ScriptValue outer = ScriptValue::array(script::new_array(g.arrays, ArrayKind::List, std::move(names)));
  // Columns and rows lay out the cells in different orders, so the limit is tried in both.
  for (bool rows : {false, true}) {
    std::string answer;
    const std::optional<std::size_t> growth = peak_growth_of([&] {
      const std::vector<ScriptValue> args = {ScriptValue::str("big.txt"), ScriptValue::num(0), outer, ScriptValue::num(rows)};
      answer = shown(
          g, mod_files_commands(g, DispatchCall{CommandContext{}, "writearraytofile", false, 0, std::nullopt, args}));
    });
    EXPECT_EQ(answer, "0") << rows;
    if (growth) {
      EXPECT_LT(*growth, std::size_t{512} << 20) << rows;
    }
  }
  // The refused calls left no file behind, not even the part that would have fitted.
  EXPECT_EQ(read_game_root_text(g.mod_files, "big.txt"), std::nullopt);
  // A text just inside the limit is written, also after what the file held.
  ASSERT_TRUE(write_game_root_text(g.mod_files, "fits.txt", "old"));
  // The 4 bytes left free are for "old" and the newline that appending puts after it, so the file
  // comes out at exactly the limit.
  std::vector<Arg> fill(1, S(std::string(MOD_FILE_WRITE_LIMIT - 4, 'y')));
  EXPECT_EQ(call(g, "writearraytofile", {S("fits.txt"), N(1), L(fill)}), "1");
  EXPECT_EQ(read_game_root_text(g.mod_files, "fits.txt")->size(), MOD_FILE_WRITE_LIMIT);
  // The limit applies to the whole file and not to the added text: "\nz" is two bytes, but the
  // file is already full. The line command keeps to the same limit.
  EXPECT_EQ(call(g, "writearraytofile", {S("fits.txt"), N(1), L({S("z")})}), "0");
  EXPECT_EQ(call(g, "pwritefile", {S("fits.txt"), L({S("z")}), N(1)}), "0");
}

// The settings of a section with a long name share one copy of it: 4,000 of
// them under a 70,000-byte name need a few megabytes, not a copy each. A
// name ending in ']' never reads back as itself, so each setting adds its
// header again, and the file would pass the write limit: nothing is written.
TEST_F(ModFileCommands, SettingsOfALongSectionShareItsName) {
  ZIZ_SKIP_ON_WINDOWS("the peak resident size is read from /proc");
  Game g = cooked->new_game();
  std::vector<std::string> keys;
  std::vector<Arg> values;
  for (int i = 0; i < 4000; ++i) {
    keys.push_back(fmt::format("k{}", i));
    values.push_back(N(i));
  }
  // Made before the measuring starts, so the memory of the 4,000 settings themselves is not
  // counted as the command's.
  const ScriptValue settings = made(g, M(keys, values));
  struct SectionCase {
    std::string section;
    bool written;
  };
  // The two names differ by the closing bracket alone. Its header would be "[sss...]]", and 4,000
  // such headers of 70,000 bytes come to about 280 million bytes.
  const SectionCase cases[] = {{std::string(70000, 's'), true}, {std::string(70000, 's') + "]", false}};
  for (const SectionCase& c : cases) {
    const std::string file = c.written ? "Long" : "Odd";
    const std::optional<std::size_t> growth = peak_growth_of([&] {
      const std::vector<ScriptValue> args = {ScriptValue::str(c.section), settings, ScriptValue::str(file)};
      (void)mod_files_commands(g, DispatchCall{CommandContext{}, "setinisection", false, 0, std::nullopt, args});
    });
    if (growth) {
      EXPECT_LT(*growth, std::size_t{512} << 20) << c.written;
    }
    // setinisection answers 0 whether or not it wrote, so the file itself is what tells the two
    // cases apart.
    const std::optional<std::string> text = read_data_text(g.mod_files, fmt::format("Config\\{}.ini", file));
    ASSERT_EQ(text.has_value(), c.written);
    if (!text) continue;
    // One header and 4,000 settings, so the long name stands in the file once.
    EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 4001);
    EXPECT_TRUE(text->starts_with(fmt::format("[{}]\r\n", c.section)));
    EXPECT_NE(text->find("\r\nk3999=3999\r\n"), std::string::npos);
  }
}

// The value cache of a file whose one section has a long name keeps that
// name once: 20,000 settings under a 70,000-byte name fit in tens of
// megabytes, not a copy of it each, and read and save back as before.
TEST_F(ModFileCommands, TheValueCacheKeepsALongSectionNameOnce) {
  ZIZ_SKIP_ON_WINDOWS("the peak resident size is read from /proc");
  Game g = cooked->new_game();
  std::vector<std::string> keys;
  std::vector<Arg> values;
  for (int i = 0; i < 20000; ++i) {
    keys.push_back(fmt::format("K{}", i));
    // The values are stored with quotes around them, so the cached reads below also show the
    // quotes being taken off.
    values.push_back(S(fmt::format("\"v{}\"", i)));
  }
  const std::string section(70000, 's');
  EXPECT_EQ(call(g, "setinisection", {S(section), M(keys, values), S("Long")}), "0");
  // The first cached read loads the whole file into the cache, so this one call takes in the cost
  // of building it. A copy of the name for each setting would come to 20,000 * 70,000 bytes, about
  // 1.4 billion.
  const std::optional<std::size_t> growth = peak_growth_of([&] {
    EXPECT_EQ(call(g, "getinistringordefault_cached", {S(section + ":k19999"), S("Long")}), "\"v19999\"");
  });
  if (growth) {
    EXPECT_LT(*growth, std::size_t{256} << 20);
  }
  // The order matters: the new setting has to be created before it can be found under another
  // case, and saving comes last so that the file holds it.
  const Call calls[] = {
      {"hasinisetting_cached", {S(section + ":K0"), S("Long")}, "1"},
      {"hasinisetting_cached", {S(section + ":k20000"), S("Long")}, "0"},
      {"getinistringordefault_cached", {S(section + "/k123"), S("Long")}, "\"v123\""},
      {"getinistringorcreate_cached", {S(section + ":New"), S("Long")}, "\"\""},
      {"hasinisetting_cached", {S(section + ":NEW"), S("Long")}, "1"},
      // Saving writes the new key and takes the quotes off every value.
      {"savecachedini", {S("Long")}, "1"},
  };
  for (const Call& c : calls) EXPECT_EQ(call(g, c.name, c.args), c.answer) << c.name;
  const std::optional<std::string> text = read_data_text(g.mod_files, "Config\\Long.ini");
  ASSERT_TRUE(text.has_value());
  // The header, the 20,000 settings read from the file and the one that was created.
  EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 20002);
  EXPECT_NE(text->find("\r\nK19999=v19999\r\n"), std::string::npos);
  // A key created in the cache is saved in lower case and after the others, while keys read from
  // the file keep their spelling, as K19999 does.
  EXPECT_TRUE(text->ends_with("\r\nnew=\r\n"));
}

class ModFileCommandsOnDisk : public ModFileCommands {
 protected:
  // The process id keeps test programs that run at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("ziz_mod_file_commands_" + std::to_string(::getpid()));
  fs::path data = dir / "Game" / "Data";
  // A second folder to read from, listed ahead of Data. It is not made in SetUp; a test that needs
  // it makes it by putting a file there.
  fs::path other = dir / "Other";
  fs::path writes = dir / "Writes";
  void SetUp() override {
    // Clears what an earlier process with the same id may have left after stopping before its
    // clean-up.
    fs::remove_all(dir);
    fs::create_directories(data);
    fs::create_directories(writes);
    FileSettings s;
    // The order counts: where two roots hold the same file in different spellings, the listing
    // test expects the name from the first.
    s.roots = {other, data};
    s.write_folder = writes;
    set_file_settings(s);
  }
  void TearDown() override {
    // The settings go first, so they do not name folders that have been deleted.
    ModFileCommands::TearDown();
    fs::remove_all(dir);
  }
  static void put(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    // Binary mode keeps \r\n and single bytes as given, since the tests compare exact bytes.
    std::ofstream(p, std::ios::binary) << text;
  }
  // Reads past the game's own file functions, so it shows what is really on disk. A file that
  // cannot be opened gives an empty text.
  static std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// With a write folder the same calls give the same answers and files.
TEST_F(ModFileCommandsOnDisk, TheTablesGiveTheSameAnswers) {
  // The folder table has to stay last: the write folder is emptied before each case and not after
  // it, and the check below looks for the folder that the last case made.
  for (const auto& cases : {ini_file_cases(), cached_ini_cases(), json_file_cases(), text_file_cases(), file_and_folder_cases()})
    for (const Case& c : cases) run(c);
  EXPECT_TRUE(fs::is_directory(writes / "GameRoot" / "Foo"));
}

TEST_F(ModFileCommandsOnDisk, FolderListingsAndFolders) {
  put(data / "Textures" / "a.dds", "");
  put(data / "Textures" / "B.dds", "");
  put(data / "Textures" / "c.png", "");
  put(data / "Textures" / "a.txt", "");
  put(data / "Textures" / "ab.txt", "");
  put(data / "Textures" / "Sub" / "x.dds", "");
  // The same file as in Data, with the folder and the name in another case; the listing below must
  // show it once, under this spelling.
  put(other / "textures" / "A.DDS", "");
  Game g = cooked->new_game();
  EXPECT_EQ(call(g, "getfilesinfolder", {S("Textures"), S("*.DDS")}), "[\"A.DDS\", \"B.dds\"]");
  // The question mark stands for exactly one character, so ab.txt is left out.
  EXPECT_EQ(call(g, "getfilesinfolder", {S("textures"), S("?.txt")}), "[\"a.txt\"]");
  EXPECT_EQ(call(g, "getfoldersinfolder", {S("Textures")}), "[\"Sub\"]");
  EXPECT_EQ(call(g, "getfilesinfolder", {S("Textures/Sub")}), "[\"x.dds\"]");
  EXPECT_EQ(call(g, "getfilesinfolder", {S("None")}), "[]");
  EXPECT_EQ(call(g, "fileexists", {S("Textures")}), "0");
  // A folder counts as existing only when the second argument asks for folders.
  EXPECT_EQ(call(g, "fileexists", {S("Textures"), N(1)}), "1");
  EXPECT_EQ(call(g, "fileexists", {S("TEXTURES/sub/X.dds")}), "1");
  // The path would lead back to a file that does exist, but it climbs out with ".." and so is
  // refused.
  EXPECT_EQ(call(g, "fileexists", {S("../Data/Textures/a.dds")}), "0");

  EXPECT_EQ(call(g, "createfolder", {S("Saves/Extra")}), "1");
  EXPECT_TRUE(fs::is_directory(writes / "GameRoot" / "Saves" / "Extra"));
  EXPECT_EQ(call(g, "createfolder", {S("Saves/Extra")}), "1");  // already there
  EXPECT_EQ(call(g, "createfolder", {S("..\\x")}), "0");
  // A plain file already has the name, so no folder can be made there and the answer is 0, unlike
  // for a folder that is already there.
  put(writes / "GameRoot" / "file", "");
  EXPECT_EQ(call(g, "createfolder", {S("file")}), "0");
}

// The default file is named after the calling plugin in lower case, a named
// one as the script spells it; on a file system that tells case apart both
// are one file, written where the look-up without case finds it.
TEST_F(ModFileCommandsOnDisk, OneIniFileUnderTwoSpellings) {
  Game g = cooked->new_game();
  g.calling_source.name = "mymod.esp";
  EXPECT_EQ(call(g, "setinistring", {S("S:a"), S("1")}), "0");
  EXPECT_EQ(call(g, "setinistring", {S("S:b"), S("2"), S("MyMod")}), "0");
  // Goes back to the default name after the write under the other spelling; the value 3 and the
  // kept key b show that both names reached the same text.
  EXPECT_EQ(call(g, "setinistring", {S("S:a"), S("3")}), "0");
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(writes / "Config")) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(bytes_of(writes / "Config" / "mymod.ini"), "[S]\r\na=3\r\nb=2\r\n");
  // The next game, whose host serves the write folder as a root.
  FileSettings s = file_settings();
  // Placed first, so a file written by the mod is found ahead of the one in the other roots.
  s.roots.insert(s.roots.begin(), writes);
  set_file_settings(s);
  // A new game carries none of the texts written above, so its answers have to come from disk.
  Game next = cooked->new_game();
  next.calling_source.name = "mymod.esp";
  EXPECT_EQ(call(next, "getinistring", {S("S:a"), S("MyMod")}), "\"3\"");
  EXPECT_EQ(call(next, "getinistring", {S("S:b")}), "\"2\"");
}

// A script's default INI file is named after its plugin in lower case, as
// the plugin's other scripts and its timers and bars name the plugin.
TEST_F(ModFileCommandsOnDisk, AScriptsDefaultIniIsNamedAfterItsPluginInLowerCase) {
  Game g = cooked->new_game();
  // The plugin's name is given in mixed case through a running script here, whereas the other
  // tests set it on the game directly and already in lower case.
  testing::HostRun run(g, testing::host_unit("MyMod.esp"));
  const auto answered = run.eval(testing::x::call("setinistring", {testing::x::str("S:a"), testing::x::str("1")}));
  ASSERT_TRUE(answered) << answered.error().display();
  // Gathers the names as the disk spells them, which also shows that a second file was not made
  // beside the expected one.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(writes / "Config")) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"mymod.ini"});
  EXPECT_EQ(bytes_of(writes / "Config" / "mymod.ini"), "[S]\r\na=1\r\n");
}

// The Data path GameRoot\notes.txt would be the game-root file notes.txt.
TEST_F(ModFileCommandsOnDisk, DataFilesNeverReachTheGameRootFolder) {
  Game g = cooked->new_game();
  // Written first, so that a Data write getting through to the same file would change its text and
  // be seen below.
  EXPECT_EQ(call(g, "pwritefile", {S("notes.txt"), L({S("game root")})}), "1");
  EXPECT_EQ(call(g, "pwritefilealt", {S("GameRoot/notes.txt"), L({S("data")})}), "0");
  EXPECT_EQ(call(g, "pwritefilealt", {S("gameroot\\notes.txt"), L({S("data")})}), "0");
  // From the Config folder this name would lead to GameRoot\\x.ini. The command answers 0 either
  // way, so the check that the file is absent is the one that counts.
  EXPECT_EQ(call(g, "setinistring", {S("S:k"), S("v"), S("..\\GameRoot\\x")}), "0");
  EXPECT_EQ(bytes_of(writes / "GameRoot" / "notes.txt"), "game root");
  EXPECT_FALSE(fs::exists(writes / "GameRoot" / "x.ini"));
  Game next = cooked->new_game();
  EXPECT_EQ(call(next, "preadfile", {S("notes.txt")}), "[\"game root\"]");
}

// A link to nothing lists with the files, as a folder walk lists it.
TEST_F(ModFileCommandsOnDisk, ADanglingLinkIsListedAsAFile) {
  ZIZ_SKIP_ON_WINDOWS("making a symbolic link needs a privilege there");
  put(data / "Sounds" / "a.wav", "");
  fs::create_directories(data / "Sounds" / "Sub");
  // The target is not created, so the link leads nowhere, yet the listing must still show the
  // link's own name.
  fs::create_symlink(data / "Sounds" / "gone.wav", data / "Sounds" / "link.wav");
  Game g = cooked->new_game();
  EXPECT_EQ(call(g, "getfilesinfolder", {S("Sounds")}), "[\"a.wav\", \"link.wav\"]");
  EXPECT_EQ(call(g, "getfoldersinfolder", {S("Sounds")}), "[\"Sub\"]");
}

// Saving cached settings that the file already holds writes nothing: the
// file keeps its bytes and its time, and a Data file is not copied below
// the write folder. A change, or a file that is missing, is written.
TEST_F(ModFileCommandsOnDisk, SavingUnchangedCachedSettingsWritesNothing) {
  put(data / "Config" / "Same.ini", "[Main]\r\nName=\"Iron Sight\"\r\nspeed=5\r\n");
  put(data / "Config" / "Plain.ini", "[A]\nb = 1 ; one\n");
  Game g = cooked->new_game();
  const fs::path same = writes / "Config" / "Same.ini";
  // Loads the file into the cache, which savecachedini needs: for a file that was not cached it
  // answers 0.
  EXPECT_EQ(call(g, "getinistringordefault_cached", {S("Main:Name"), S("Same")}), "\"Iron Sight\"");
  EXPECT_EQ(call(g, "savecachedini", {S("Same")}), "1");  // the quotes go
  EXPECT_EQ(bytes_of(same), "[Main]\r\nName=Iron Sight\r\nspeed=5\r\n");
  // Setting the time back by an hour makes a rewrite visible even where the file system keeps time
  // coarsely.
  const fs::file_time_type earlier = fs::last_write_time(same) - std::chrono::hours(1);
  fs::last_write_time(same, earlier);
  // The answer is still 1: it tells that the settings were cached, not that bytes were written.
  EXPECT_EQ(call(g, "savecachedini", {S("Same")}), "1");
  EXPECT_EQ(fs::last_write_time(same), earlier);

  // This file's spacing and comment differ from what saving would write, but its settings are the
  // same, so it is left alone and not copied.
  EXPECT_EQ(call(g, "hasinisetting_cached", {S("A:b"), S("Plain")}), "1");
  EXPECT_EQ(call(g, "savecachedinifile", {S("Plain")}), "1");
  EXPECT_FALSE(fs::exists(writes / "Config" / "Plain.ini"));

  // Adds a setting to the cache, so the next save finds a difference and has to write.
  EXPECT_EQ(call(g, "getinistringorcreate_cached", {S("Main:Range"), S("Same"), S("12")}), "\"12\"");
  EXPECT_EQ(call(g, "savecachedini", {S("Same")}), "1");
  EXPECT_EQ(bytes_of(same), "[Main]\r\nName=Iron Sight\r\nspeed=5\r\nrange=12\r\n");
  EXPECT_NE(fs::last_write_time(same), earlier);

  // Looking for a setting in a missing file caches the file as one without settings, which the
  // save below can then write.
  EXPECT_EQ(call(g, "hasinisetting_cached", {S("A:b"), S("Missing")}), "0");
  EXPECT_EQ(call(g, "savecachedini", {S("Missing")}), "1");
  EXPECT_EQ(bytes_of(writes / "Config" / "Missing.ini"), "");
}

TEST_F(ModFileCommandsOnDisk, WritesReachTheWriteFolder) {
  // The byte \xE9 is one character in the one-byte encoding of INI files; scripts get the same
  // character as the two bytes \xC3\xA9.
  put(data / "Config" / "X.ini", "[S]\nname=Caf\xE9\n");
  Game g = cooked->new_game();
  EXPECT_EQ(call(g, "getinistring", {S("S:name"), S("X")}), "\"Caf\xC3\xA9\"");
  EXPECT_EQ(call(g, "setinistring", {S("S:other"), S("\xC3\xA9"), S("X")}), "0");
  // INI files keep the one-byte characters they were read in.
  EXPECT_EQ(bytes_of(writes / "Config" / "X.ini"), "[S]\r\nname=Caf\xE9\r\nother=\xE9\r\n");
  // The changed copy goes below the write folder, and the file in Data stays as the mod shipped
  // it.
  EXPECT_EQ(bytes_of(data / "Config" / "X.ini"), "[S]\nname=Caf\xE9\n");
  EXPECT_EQ(call(g, "getinistring", {S("S:other"), S("X")}), "\"\xC3\xA9\"");
  // JSON files are UTF-8, below the write folder's game root.
  EXPECT_EQ(call(g, "writetojson", {S("\xC3\xA9"), S("Saves/j.json"), S("/s"), N(0), N(0), N(1), N(1)}), "1");
  EXPECT_EQ(bytes_of(writes / "GameRoot" / "Saves" / "j.json"), "{\"s\":\"\xC3\xA9\"}");
  EXPECT_EQ(call(g, "pwritefile", {S("Saves/l.txt"), L({S("\xC3\xA9")})}), "1");
  // Line files use the one-byte encoding like INI files, unlike the JSON file above.
  EXPECT_EQ(bytes_of(writes / "GameRoot" / "Saves" / "l.txt"), "\xE9");
  // A fresh game reads the files back from the write folder.
  Game fresh = cooked->new_game();
  EXPECT_EQ(call(fresh, "readfromjson", {S("Saves/j.json"), S("/s")}), "\"\xC3\xA9\"");
  EXPECT_EQ(call(fresh, "preadfile", {S("Saves/l.txt")}), "[\"\xC3\xA9\"]");
}

}  // namespace
}  // namespace ziz::game
