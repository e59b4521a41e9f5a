/*
 * Runs the whole cooker through run() against a throwaway game folder and a fake System, then
 * compares the lines shown, the log, the markers and the recorded tool runs with what is expected.
 * The fixture's cook() clears the captured lines but not the files, so a test can cook several
 * times and see what the next run resumes or repeats. steps() writes a small step list, and
 * with_steps() puts it before a run's other arguments; without it the built-in list runs. The last
 * tests call the cooker's text helpers directly with small inputs.
 */
#include "kzr/cooker/cook.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kzr/cooker/testing/fake_system.hpp"
#include "kzr/cooker/testing/key_values_writer.hpp"
#include "kzr/cooker/testing/kitchen.hpp"
#include "kzr/cooker/text.hpp"

namespace kzr::cooker {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using namespace testing;
using Lines = std::vector<std::string>;

// Compares whole lines, so the two-space indent of step output must be part of `line`.
bool has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// `want` appears in `lines` in this order, not necessarily side by side.
::testing::AssertionResult in_order(const Lines& lines, const Lines& want) {
  // Counts the matched part of `want`. Taking the earliest match for each entry is enough, since
  // it leaves the most lines for the rest; at the end want[i] is the first entry not found.
  size_t i = 0;
  for (const auto& l : lines)
    if (i < want.size() && l == want[i]) ++i;
  if (i == want.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return ::testing::AssertionFailure() << "missing \"" << want[i] << "\" in:\n" << all;
}

// A final newline adds no empty line, while text after the last one still counts: "a\nb" and
// "a\nb\n" both give a, b.
Lines lines_of(const std::string& text) {
  Lines lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The achievement schema in a Steam folder, all 75.
void steam_schema(const fs::path& steam) {
  KvWriter w;
  // Opens four sections that stay open for the whole loop; each round opens three more and closes
  // them with its three end() calls, and the last four close these. One end() too few or too many
  // would nest the next achievement wrongly.
  w.section("22380").section("stats").section("1").text("type", "ACHIEVEMENTS").section("bits");
  for (int n = 1; n <= 75; ++n) {
    w.section(std::to_string(n)).text("name", fmt::format("A{:02}", n)).section("display");
    w.section("name").text("english", fmt::format("Achievement {}", n)).end().end().end();
  }
  w.end().end().end().end();
  write_bytes(steam / "appcache/stats/UserGameStatsSchema_22380.bin", w.bytes());
}

// Gives each test a fresh folder tree, fake system and set of tools. k.runs() keeps adding up over
// the cooks of one test, which is how a skipped step shows: the count stays the same.
class CookRun : public ::testing::Test {
 protected:
  void SetUp() override {
    sys.tools = k.tools();
    // The fake clock moves on by this much at each reading, so a step, read at its start and end,
    // takes 0.25 s and prints as "0 s".
    sys.tick = 0.25;
  }
  // Puts --game first unless told not to: tests that name their own game, or want none, pass
  // false.
  int cook(Lines args, bool with_game = true) {
    sys.out_lines.clear();
    sys.err_lines.clear();
    if (with_game) args.insert(args.begin(), {"--game", k.game().string()});
    return run(args, sys);
  }
  // A line of the text is a step's name, its tool and the arguments; a leading ? marks the step as
  // optional.
  void steps(const std::string& text) {
    write_bytes(k.root / "steps.txt", text);
    step_args = {"--steps", (k.root / "steps.txt").string()};
  }
  Lines with_steps(Lines more = {}) {
    more.insert(more.begin(), step_args.begin(), step_args.end());
    return more;
  }
  Lines log() { return lines_of(read_bytes(k.cooked() / "cook-log.txt")); }
  bool marker(const std::string& name) { return fs::exists(k.cooked() / "_work/done" / name); }

  Kitchen k;
  FakeSystem sys;
  Lines step_args;
};

TEST_F(CookRun, WholeBuiltInCookThenNothingLeftToDo) {
  sys.is_windows = true;  // Steam is found through the registry, and the schema in it
  fs::create_directories(k.root / "Steam");
  steam_schema(k.root / "Steam");
  sys.registry[{"HKCU\\Software\\Valve\\Steam", "SteamPath"}] =
      reg_output("HKCU\\Software\\Valve\\Steam", "SteamPath", (k.root / "Steam").string());
  // 1,099,511,627,776 is 2^40, which is 1024.0 GiB. The second line's 2 must not be read, or the
  // warning checked below would appear.
  sys.diskfree = "Total free bytes        : 1,099,511,627,776 (1.0 TB)\r\nTotal bytes : 2\r\n";

  ASSERT_EQ(cook({}), 0) << sys.all_out();
  const std::string data = k.data().string(), out = k.cooked().string();
  // The total comes from the clock readings: one at the start, two for each of the 46 steps and
  // one at the end give 93 intervals of 0.25 s, 23.25 s, shown as 23 s.
  EXPECT_TRUE(in_order(sys.out_lines, {
                                          "Quendar cooker 0.1.0",
                                          "Game: " + data,
                                          "Plugins: FalloutNV.esm, DeadMoney.esm",
                                          "Not in this copy (left out): HonestHearts.esm, OldWorldBlues.esm, "
                                          "LonesomeRoad.esm, GunRunnersArsenal.esm, ClassicPack.esm, "
                                          "MercenaryPack.esm, TribalPack.esm, CaravanPack.esm",
                                          "Cooked data: " + out,
                                          "Free there: 1024.0 GiB (about 14 GiB are needed)",
                                          "[1/46] logic ...",
                                          "  2 forms, 0 referenced by other references",
                                          "  logic done in 0 s",
                                          "[2/46] gamesnap ...",
                                          "  kzr-gamesnap: working",
                                          "[42/46] achievements ...",
                                          "  75 achievements -> " + (k.cooked() / "achievements.json").string(),
                                          "[46/46] texpak ...",
                                          "The cook is done in 23 s.",
                                          "Copy the folder " + out + " to the Vita as ux0:data/quendar/cooked",
                                          "(VitaShell: USB or FTP; leave out its _work folder).",
                                      }));
  EXPECT_FALSE(has(sys.out_lines, "Warning: that may not be enough room."));
  EXPECT_EQ(k.runs().size(), 44u);  // every step but the driver's own two
  // Paths the driver joins use the platform's separator; "{out}/game.snap"
  // is the step's own text.
  const std::string logic = (k.cooked() / "_work" / "logic").string();
  const std::string schemas = (k.tools() / "schemas" / "ziz").string();
  EXPECT_EQ(k.runs()[0], fmt::format("kzr-gamesnap {} {} {}/game.snap FalloutNV.esm DeadMoney.esm", logic, schemas, out));
  EXPECT_TRUE(fs::exists(k.cooked() / "achievements.json"));
  EXPECT_EQ(read_bytes(k.cooked() / "_work/done/gamesnap"), "0 s\n");
  // Every step done: the logic copies are gone.
  EXPECT_FALSE(fs::exists(k.cooked() / "_work/logic"));
  EXPECT_EQ(read_bytes(k.cooked() / "cook-manifest.txt"),
            fmt::format("data {}\nplugins FalloutNV.esm DeadMoney.esm\nplugin FalloutNV.esm {}\n"
                        "plugin DeadMoney.esm {}\ncooker 0.1.0\n",
                        data, fs::file_size(k.data() / "FalloutNV.esm"), fs::file_size(k.data() / "DeadMoney.esm")));
  EXPECT_TRUE(in_order(log(), {"== step logic (@logic " + data + " " + logic + " FalloutNV.esm DeadMoney.esm)",
                               "2 forms, 0 referenced by other references", "done in 0 s",
                               "== step gamesnap (kzr-gamesnap " + logic + " " + schemas + " " + out +
                                   "/game.snap FalloutNV.esm DeadMoney.esm)",
                               "kzr-gamesnap: working", "done in 0 s"}));

  // With every step marked the clock is read just twice, 0.25 s apart, and no tool runs, so the
  // count of 44 stands.
  sys.clock = 0;
  ASSERT_EQ(cook({}), 0);
  EXPECT_TRUE(in_order(sys.out_lines, {"[1/46] logic: done before", "[46/46] texpak: done before",
                                       "The cook is done in 0 s."}));
  EXPECT_EQ(k.runs().size(), 44u);
}

TEST_F(CookRun, RequiredFailureStopsAndTheNextRunResumesThere) {
  install_tool(k.tools(), "flaky");
  // `second` fails until the file `fixed` exists, and `extra` names a tool that isn't installed,
  // so one cook meets a success, an optional failure and a required failure, and must stop before
  // `third`.
  steps("first kzr-radio {out}\n?extra kzr-missing\nsecond flaky a b\nthird kzr-music {out}\n");
  EXPECT_EQ(cook(with_steps()), 1);
  const std::string log_path = (k.cooked() / "cook-log.txt").string();
  EXPECT_TRUE(in_order(sys.out_lines, {
                                          "[1/4] first ...",
                                          "  first done in 0 s",
                                          "[2/4] extra ...",
                                          "  " + (k.tools() / exe_name("kzr-missing")).string() + " is missing next to the cooker",
                                          "  extra did not work; going on without it",
                                          "[3/4] second ...",
                                          "  flaky a b",
                                          "",
                                          "The step second failed after 0 s. Its output is in " + log_path + ".",
                                          "Run kzr-cooker again to go on from there (the steps done are kept).",
                                      }));
  EXPECT_FALSE(has(sys.out_lines, "[4/4] third ..."));
  EXPECT_TRUE(in_order(log(), {"missing tool " + (k.tools() / exe_name("kzr-missing")).string(), "== step second (flaky a b)",
                               "flaky a b", "flaky ended with exit code: 3"}));
  EXPECT_TRUE(marker("first"));
  // An optional step that failed gets no marker, which is why the second cook below tries it
  // again.
  EXPECT_FALSE(marker("extra"));
  EXPECT_FALSE(marker("second"));

  write_bytes(k.record() / "fixed", "");
  EXPECT_EQ(cook(with_steps()), 0);
  EXPECT_TRUE(in_order(sys.out_lines, {"[1/4] first: done before", "[2/4] extra ...", "[3/4] second ...",
                                       "[4/4] third ...", "Left out: extra"}));
  EXPECT_EQ(k.runs(), (Lines{"kzr-radio " + k.cooked().string(), "kzr-music " + k.cooked().string()}));
}

TEST_F(CookRun, ToolOutputOfBothStreamsIsShownAndLogged) {
  install_tool(k.tools(), "noisy");
  steps("n noisy\n");
  EXPECT_EQ(cook(with_steps()), 0);
  EXPECT_TRUE(has(sys.out_lines, "  only-stderr"));
  // The three escaped bytes are U+FFFD in UTF-8, the replacement character that stands for input
  // that can't be decoded.
  EXPECT_TRUE(in_order(sys.out_lines, {"  bad \xEF\xBF\xBD line", "  after", "  n done in 0 s"}));
  EXPECT_TRUE(in_order(log(), {"== step n (noisy )", "bad \xEF\xBF\xBD line", "after", "done in 0 s"}));
  EXPECT_TRUE(has(log(), "only-stderr"));
}

TEST_F(CookRun, AToolThatCannotStartFailsItsStepWithoutALogLine) {
  const fs::path plain = k.tools() / exe_name("plain-file");
  // The file exists, so it passes the check for a missing tool and fails when it is started.
  write_bytes(plain, "not a program");
  steps("?x plain-file\ny kzr-radio\n");
  ASSERT_EQ(cook(with_steps()), 0);
  // The system's text: the C library's, or Windows' message naming the program.
  const std::string start = "  plain-file did not start: ";
  auto line = std::find_if(sys.out_lines.begin(), sys.out_lines.end(), [&](auto& l) { return l.starts_with(start); });
  ASSERT_NE(line, sys.out_lines.end()) << sys.all_out();
  if (ON_WINDOWS) {
    EXPECT_NE(line->find(path_text(plain)), std::string::npos) << *line;
    EXPECT_EQ(line->find("%1"), std::string::npos) << *line;
  } else {
    EXPECT_EQ(*line, start + "Permission denied");
  }
  EXPECT_TRUE(in_order(sys.out_lines, {*line,
                                       "  x did not work; going on without it", "[2/2] y ...", "Left out: x"}));
  // Nothing between the two step headers; the two streams' lines in either order.
  Lines got = log();
  // The header of x, then the header, two output lines and end note of y. The failed start is
  // shown on the screen and adds no line here.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "== step x (plain-file )");
  EXPECT_EQ(got[1], "== step y (kzr-radio )");
  EXPECT_TRUE(has(got, "kzr-radio: working") && has(got, "kzr-radio: a note on stderr"));
  EXPECT_EQ(got[4], "done in 0 s");
}

TEST_F(CookRun, ALogThatCannotBeOpenedIsGoneWithout) {
  // A folder under the log's name makes opening it fail; the step must still run and get its
  // marker.
  fs::create_directories(k.cooked() / "cook-log.txt");
  steps("y kzr-radio\n");
  ASSERT_EQ(cook(with_steps()), 0);
  EXPECT_TRUE(has(sys.out_lines, "  y done in 0 s"));
  EXPECT_TRUE(marker("y"));
}

TEST_F(CookRun, FromAndOnlyRunSelectedStepsWhateverTheirMarkers) {
  steps("a kzr-radio 1\nb kzr-music 2\nc kzr-radio 3\nb kzr-texpak 4\n");
  ASSERT_EQ(cook(with_steps()), 0);
  // The two steps named b share one marker: the second is done before.
  EXPECT_TRUE(has(sys.out_lines, "[4/4] b: done before"));
  // a, the first b and c ran. --from b then adds b, c, b for 6 runs, and --only b adds both b for
  // 8 in all.
  ASSERT_EQ(k.runs().size(), 3u);

  ASSERT_EQ(cook(with_steps({"--from", "b"})), 0);
  EXPECT_FALSE(has(sys.out_lines, "[1/4] a: done before"));
  EXPECT_TRUE(in_order(sys.out_lines, {"[2/4] b ...", "[3/4] c ...", "[4/4] b ..."}));
  EXPECT_EQ(k.runs().size(), 6u);

  ASSERT_EQ(cook(with_steps({"--only", "b", "--only", "a"})), 0);  // the first --only counts; both b run
  EXPECT_EQ(k.runs(), (Lines{"kzr-radio 1", "kzr-music 2", "kzr-radio 3", "kzr-music 2", "kzr-radio 3", "kzr-texpak 4",
                             "kzr-music 2", "kzr-texpak 4"}));

  EXPECT_EQ(cook(with_steps({"--only", "nope"})), 2);
  EXPECT_EQ(sys.err_lines, Lines{"no step named nope (kzr-cooker --list shows them)"});
  // With both, only --from is checked.
  EXPECT_EQ(cook(with_steps({"--only", "nope", "--from", "a"})), 0);
}

TEST_F(CookRun, LogicPluginsAreMadeAgainForAStepThatNeedsThem) {
  install_tool(k.tools(), "needs-logic");
  // The first cook marks both steps and so removes the logic folder at its end, which sets up the
  // case: `hostility` alone finds no copies.
  steps("logic @logic {data} {logic} {plugins}\nhostility needs-logic {logic} {plugins}\n");
  ASSERT_EQ(cook(with_steps()), 0);
  EXPECT_FALSE(fs::exists(k.cooked() / "_work/logic"));
  ASSERT_EQ(cook(with_steps({"--only", "hostility"})), 0) << sys.all_out();
  EXPECT_TRUE(in_order(sys.out_lines, {"  (the logic plugins are made again first)", "[2/2] hostility ...",
                                       "  hostility done in 0 s"}));
  // Every marker is there again, so the copies are gone at the end.
  EXPECT_FALSE(fs::exists(k.cooked() / "_work/logic"));
}

TEST_F(CookRun, ManifestChangeRestartsButANewDriverResumes) {
  steps("a kzr-radio\n");
  ASSERT_EQ(cook(with_steps()), 0);
  const std::string restart = "The folder holds a cook of another copy or load order: every step runs again.";

  // Same copy, newer driver: resumes.
  std::string manifest = read_bytes(k.cooked() / "cook-manifest.txt");
  // Cuts the manifest before its version line and puts another version there; the lines that
  // decide on a restart stay the same.
  std::string older = manifest.substr(0, manifest.find("cooker ")) + "cooker 0.0.9\n";
  write_bytes(k.cooked() / "cook-manifest.txt", older);
  ASSERT_EQ(cook(with_steps()), 0);
  EXPECT_FALSE(has(sys.out_lines, restart));
  EXPECT_TRUE(has(sys.out_lines, "[1/1] a: done before"));

  struct Change {
    const char* what;
    std::function<Lines()> apply;  // the --game argument to use
  };
  // The changes add up, in this order: each cook rewrites the manifest, so the next entry differs
  // from the folder's last state in its own change alone. An empty list returned means the usual
  // --game.
  const Change changes[] = {
      {"an add-on removed", [&] { fs::remove(k.data() / "DeadMoney.esm"); return Lines{}; }},
      {"a plugin's size changed",
       [&] { write_bytes(k.data() / "FalloutNV.esm", plugin_header({}) + "more"); return Lines{}; }},
      {"the same copy by another path",
       [&] {
         // Windows: its folder names match in any letter case (a link needs
         // a privilege there).
         if (ON_WINDOWS) return Lines{"--game", (k.root / "FALLOUT NEW VEGAS").string()};
         fs::create_directory_symlink(k.game(), k.root / "link");
         return Lines{"--game", (k.root / "link").string()};
       }},
  };
  for (const auto& c : changes) {
    Lines game = c.apply();
    Lines args = with_steps(game);
    sys.out_lines.clear();
    // An entry with its own --game passes false, or the fixture would put the usual one in front
    // of it.
    ASSERT_EQ(game.empty() ? cook(args) : cook(args, false), 0) << c.what;
    EXPECT_TRUE(has(sys.out_lines, restart)) << c.what;
    EXPECT_TRUE(has(sys.out_lines, "[1/1] a ...")) << c.what;
  }
}

TEST_F(CookRun, ModProfile) {
  write_bytes(k.data() / "Mod.esp", plugin_header({"FalloutNV.esm"}));
  write_bytes(k.data() / "Master.esm", plugin_header({"FalloutNV.esm"}));
  steps("a kzr-radio {plugins}\n");
  // Typed with the .esp first, yet the .esm comes first in profile.txt, in the plugin list and in
  // the tool's arguments, so one order holds throughout.
  ASSERT_EQ(cook(with_steps({"--profile", "My_Mods-1", "--mods", "Mod.esp, Master.esm"})), 0) << sys.all_out();
  fs::path out = k.tools() / "profiles" / "My_Mods-1" / "cooked";
  EXPECT_EQ(read_bytes(out / "profile.txt"), "name My_Mods-1\nmods Master.esm Mod.esp\n");
  // The line "  loose data 1" comes from the tool and shows that it ran with KZR_LOOSE_DATA set.
  EXPECT_TRUE(in_order(sys.out_lines, {"Plugins: FalloutNV.esm, DeadMoney.esm, Master.esm, Mod.esp",
                                       "Mod profile: My_Mods-1 (2 mods)", "  loose data 1",
                                       "Copy the folder " + out.string() +
                                           " to the Vita as ux0:data/quendar/profiles/My_Mods-1/cooked"}));
  EXPECT_EQ(k.runs(), Lines{"kzr-radio FalloutNV.esm DeadMoney.esm Master.esm Mod.esp"});
  EXPECT_EQ(sys.env, (std::map<std::string, std::string>{{"KZR_LOOSE_DATA", "1"}}));
}

TEST_F(CookRun, ProfileWithoutModsAndOutOverride) {
  steps("a kzr-radio\n");
  ASSERT_EQ(cook(with_steps({"--profile", "P", "--out", (k.root / "elsewhere").string()})), 0);
  // --out moves the folder but the profile is still recorded. With no mods the line keeps the
  // space after "mods".
  EXPECT_EQ(read_bytes(k.root / "elsewhere/profile.txt"), "name P\nmods \n");
  EXPECT_TRUE(has(sys.out_lines, "Mod profile: P (0 mods)"));
  EXPECT_FALSE(has(sys.out_lines, "  loose data 1"));
  EXPECT_TRUE(sys.env.empty());
}

TEST_F(CookRun, FatalErrors) {
  steps("a kzr-radio\n");
  write_bytes(k.data() / "Mod.esp", plugin_header({"FalloutNV.esm"}));
  struct Case {
    const char* what;
    Lines args;
    std::string error;
    std::function<void()> setup = {};
  };
  const std::string root = k.root.path().string();
  // The case without schemas comes last because its setup isn't undone: a cook after it would stop
  // at the schemas too. The --out case asks for a folder below a plain file, which is why it can't
  // be made.
  const Case cases[] = {
      {"--game without the game", {"--game", root}, "no FalloutNV.esm under " + root +
                                                        " (give the game's folder or its Data folder)"},
      {"bad profile name", {"--profile", "a \"b\""}, "the profile name \"a \\\"b\\\"\" must be 1-24 letters, digits, - or _"},
      {"mods without a profile", {"--mods", "Mod.esp"},
       "--mods needs --profile <name>: a mod profile is cooked apart from the plain game"},
      {"a mod fault comes before the missing profile", {"--mods", "Mod.txt"}, "Mod.txt is not a plugin (.esp or .esm)"},
      {"no step of that name", {"--from", "zzz"}, "no step named zzz (kzr-cooker --list shows them)"},
      {"the cooked folder can't be made",
       {"--out", (k.data() / "FalloutNV.esm" / "x").string()},
       "cannot make " + (k.data() / "FalloutNV.esm" / "x").string() + ": Not a directory"},
      {"no schemas",
       {},
       "Telmoor's schemas (schemas/ziz and schemas/nif) are not next to " + k.tools().string(),
       [&] { fs::remove_all(k.tools() / "schemas/nif"); }},
  };
  for (const auto& c : cases) {
    if (c.setup) c.setup();
    Lines args = with_steps(c.args);
    bool own_game = !c.args.empty() && c.args[0] == "--game";
    EXPECT_EQ(cook(args, !own_game), 2) << c.what;
    // One line and no more: a fatal error prints its message without the usage text.
    EXPECT_EQ(sys.err_lines, Lines{c.error}) << c.what;
  }
}

TEST_F(CookRun, NoGameFound) {
  EXPECT_EQ(cook({}, false), 2);
  EXPECT_EQ(sys.err_lines,
            Lines{"Fallout: New Vegas was not found. Give its folder: kzr-cooker --game \"C:\\...\\Fallout New Vegas\""});
}

TEST_F(CookRun, AchievementsWithoutSteamAreLeftOut) {
  // No Steam folder is set up, so the step keeps the message it starts with. Being optional, it
  // leaves the exit code at 0.
  ASSERT_EQ(cook({"--only", "achievements"}), 0);
  EXPECT_TRUE(in_order(sys.out_lines, {"[42/46] achievements ...",
                                       "  Steam's copy of the game's achievement list is not on this PC",
                                       "  achievements did not work; going on without it", "Left out: achievements"}));
  EXPECT_TRUE(has(log(), "Steam's copy of the game's achievement list is not on this PC"));
}

TEST_F(CookRun, FreeRoomWarning) {
  steps("a kzr-radio\n");
  sys.is_windows = true;
  struct Case {
    std::string output;
    std::optional<std::string> line;
    bool warning;
  };
  // 13.5 GiB is 13.5 * 2^30 = 14,495,514,624 and lies under the limit. 15,032,385,536 is exactly
  // 14 * 2^30 and gives no warning, since just less than that does. The last output has no colon,
  // so the room is unknown and neither line appears.
  const Case cases[] = {
      {"Total # of free bytes        : 14,495,514,624 (13.5 GB)\r\n", "Free there: 13.5 GiB (about 14 GiB are needed)",
       true},
      {"Gesamtanzahl freier Bytes : 15.032.385.536\r\n", "Free there: 14.0 GiB (about 14 GiB are needed)", false},
      {"no number here\r\n", std::nullopt, false},
  };
  for (const auto& c : cases) {
    sys.diskfree = c.output;
    // The step is marked after the first round; the room is told all the same, as it is looked up
    // before the steps.
    ASSERT_EQ(cook(with_steps()), 0);
    if (c.line) {
      EXPECT_TRUE(has(sys.out_lines, *c.line)) << c.output;
    }
    EXPECT_EQ(has(sys.out_lines, "Warning: that may not be enough room."), c.warning) << c.output;
    ASSERT_FALSE(sys.captured.empty());
    EXPECT_EQ(sys.captured.back()[0], "fsutil");
    EXPECT_EQ(sys.captured.back()[3], k.root.path().string().substr(0, 2));
  }
}

// Names, sizes, times and bytes of everything below a folder.
std::string snapshot(const fs::path& folder) {
  std::string s;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    s += e.path().string();
    if (e.is_regular_file())
      s += fmt::format(" {} {}", e.file_size(), e.last_write_time().time_since_epoch().count()) + read_bytes(e.path());
    s += "\n";
  }
  return s;
}

TEST_F(CookRun, TheGameFolderIsOnlyRead) {
  // A clock that stands still makes the total below 0 s.
  sys.tick = 0;
  // Taken before the permissions change, which the snapshot doesn't record.
  std::string before = snapshot(k.game());
  // The removed write permission is there to make an attempt to change the game fail, and the
  // snapshot shows a change that got through all the same.
  for (const auto& e : fs::recursive_directory_iterator(k.game()))
    fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  fs::permissions(k.game(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ASSERT_EQ(cook({}), 0) << sys.all_out();
  EXPECT_TRUE(has(sys.out_lines, "The cook is done in 0 s."));
  EXPECT_EQ(snapshot(k.game()), before);
}

TEST(Duration, RoundsThenPicksTheUnit) {
  struct Case {
    float seconds;
    const char* text;
  };
  // 59.5 and 3599.5 check that rounding comes before the choice of unit. NaN and negative values
  // give 0. 1e30 is capped at 2^64 - 1 = 18446744073709551615, and divided by 3600 that is
  // 5124095576030431 h with 15 s left, so 00 min.
  const Case cases[] = {
      {0.4f, "0 s"},        {0.5f, "1 s"},           {59.4f, "59 s"},        {59.5f, "1 min 00 s"},
      {3599.5f, "1 h 00 min"}, {3725.f, "1 h 02 min"}, {-3.f, "0 s"},        {std::nanf(""), "0 s"},
      {1e30f, "5124095576030431 h 00 min"},
  };
  for (const auto& c : cases) EXPECT_EQ(duration(c.seconds), c.text) << c.seconds;
}

TEST(DiskFree, NumberBetweenTheFirstColons) {
  struct Case {
    const char* output;
    std::optional<uint64_t> want;
  };
  // The second colon ends the number in "5 678 : x", and the bracket in "a : (12)" leaves no digit
  // before it, which is no value rather than 0. Twenty nines are more than 2^64 - 1, about 1.8 *
  // 10^19, and are refused instead of wrapping.
  const Case cases[] = {
      {"Total free bytes : 1,234 (1.2 KB)\r\nTotal bytes : 99\r\n", 1234},
      {"Octets libres : 5 678 : x", 5678},
      {"no colon", std::nullopt},
      {"a : (12)", std::nullopt},
      {"a : 99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"\nTotal : 5", std::nullopt},  // only the first line counts
  };
  for (const auto& c : cases) EXPECT_EQ(parse_diskfree(c.output), c.want) << c.output;
}

TEST(Manifest, FirstLinesLeaveOutTheDriverVersion) {
  // Lines are picked by how they start, so "other" goes as well as the version.
  EXPECT_EQ(first_lines("data D\nplugins A B\nplugin A 1\nplugin B 0\ncooker 0.1.0\nother\n"),
            "data D\nplugins A B\nplugin A 1\nplugin B 0");
  TempDir t;
  // Five bytes give "plugin A.esm 5"; Gone.esm isn't there and gets 0.
  write_bytes(t / "A.esm", "12345");
  EXPECT_EQ(manifest_text(t.path(), {"A.esm", "Gone.esm"}),
            "data " + t.path().string() + "\nplugins A.esm Gone.esm\nplugin A.esm 5\nplugin Gone.esm 0\ncooker 0.1.0\n");
}

}  // namespace
}  // namespace kzr::cooker
