/*
 * Runs the module's commands against a small fake game and checks both their answers and what they
 * leave in the game. Calls made through `run` pass through the ordinary command dispatcher, and
 * array answers are read back from the game's own arrays by `values`. The event tests inspect
 * `game.jg_handlers` and then raise an event to see which registrations run. The file tests add a
 * temporary Data folder and a recording read hook, and these settings must be reset after each
 * test. The last tests cover colours, the live state kept for the presenting engine, and array
 * commands whose results depend on the game's random generator.
 */
#include "ziz/game/extender/nvse_jg8/nvse_jg8.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "testing/command_calls.hpp"
#include "testing/data_fixture.hpp"
#include "testing/run_machinery_fake.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{n(x)}; }
CommandResult text(std::string t) { return CommandResult{s(std::move(t))}; }
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }
using Slots = std::vector<std::optional<ScriptValue>>;
// An empty slot is how a stored registration says that this filter accepts any value.
const std::optional<ScriptValue> ANY;

constexpr FormId PLAYER = 0x14;

// The mixed upper and lower case matters to the sorting test: in plain byte order "alpha" would
// come after "Beta" and "Zeta".
testing::DataParts parts() {
  testing::DataParts p;
  p.data.editor_ids[0x4201] = "Beta";
  p.data.editor_ids[0x4202] = "alpha";
  p.data.editor_ids[0x4203] = "Zeta";
  return p;
}

// `game` refers into `g`, so `g` must stay declared before it.
struct Jg8 : ::testing::Test {
  testing::DataGame g{parts()};
  Game& game = g.game;
  // `on` is the reference the command is called on; leaving it out makes a call without one, which
  // some tests rely on.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> on = std::nullopt) {
    return testing::call_command(game, name, std::move(args), on);
  }
  // Turns an array answer into its values, so tests can compare contents without knowing which
  // array id the command was given.
  std::optional<std::vector<ScriptValue>> values(const CommandResult& c) {
    return testing::answered_values(game, c);
  }
};

// Calls the module directly with empty arguments: every listed name must be answered by it even
// when nothing useful was passed. The length bounds are exact, from "md5file" with 7 characters to
// the 56 of the longest handler name.
TEST_F(Jg8, NamesAreTheModulesAndGoThroughTheDispatcher) {
  EXPECT_EQ(NVSE_JG8_NAMES.size(), 36u);
  for (std::string_view name : NVSE_JG8_NAMES) {
    EXPECT_FALSE(not_mine(nvse_jg8_commands(game, DispatchCall{{}, name, false, 0, std::nullopt, {}}))) << name;
    EXPECT_EQ(name.size() >= 7 && name.size() <= 56, true) << name;
  }
  // Near misses must be left to other modules: a name cut short, a handler name with no event in
  // it, and two with an extra "s". This guards against matching by prefix or suffix alone.
  for (std::string_view other : {"md5fil", "setoneventhandler", "setjohnnyonfailquesteventhandlers", "sha1files"})
    EXPECT_TRUE(not_mine(nvse_jg8_commands(game, DispatchCall{{}, other, false, 0, std::nullopt, {}}))) << other;
  EXPECT_EQ(run("isradiorefplaying"), num(0));
  EXPECT_EQ(command_entry_of("isradiorefplaying"), 30);
}

TEST_F(Jg8, EventKindsFollowTheName) {
  // The numbers are the kinds stored in a registration and passed to `dispatch_jg_event`, so both
  // sides must keep the same numbering. A name with "johnny" and one without share a kind, and
  // kind 11 is reached by two quite different names.
  const std::pair<const char*, int> cases[] = {
      {"setonfailquesteventhandler", 0},
      {"setjohnnyonfailquesteventhandler", 0},
      {"setjohnnyonlimbgoneeventhandler", 1},
      {"setseendataeventhandler", 2},
      {"setjohnnyseendataeventhandler", 2},
      {"setonprocesslevelchangeeventhandler", 3},
      {"setonnpcactorvaluechangeeventhandler", 4},
      {"setonreputationchangeeventhandler", 5},
      {"setonnpcresponseeventhandler", 6},
      {"setjohnnyonsleepwaiteventhandler", 7},
      {"setongeneralsubtitleeventhandler", 8},
      {"setjohnnyoncrosshaireventhandler", 9},
      {"setjohnnyonsettingsupdateeventhandler", 10},
      {"setonkbctrluideltahandler", 11},
      {"setjohnnyonkeyboardcontrollerselectionchangeeventhandler", 11},
      {"setjohnnyonradiopostsoundattacheventhandler", 12},
      {"setontakebackitemeventhandler", 13},
  };
  for (const auto& [name, kind] : cases) {
    // Start empty for each name, so that one entry at index 0 can only come from this call.
    game.jg_handlers.clear();
    EXPECT_EQ(run(name, {n(1), r(0x4001)}), num(0));
    ASSERT_EQ(game.jg_handlers.size(), 1u) << name;
    EXPECT_EQ(game.jg_handlers[0].kind, kind) << name;
  }
}

TEST_F(Jg8, FiltersAreConvertedByTheKindsRules) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> filters;
    Slots want;
  };
  // Which number means "any" depends on the slot. For the limb event, (0, 0) becomes (any, 0)
  // while (-1, -1) becomes (-1, any): 0 opens the first slot, -1 the second. Text and array
  // filters pass through unchanged.
  const Case cases[] = {
      // Strict at slot 2: 0 stays a value there, elsewhere it is "any".
      {"setonlimbgoneeventhandler", {n(0), n(0)}, {ANY, n(0)}},
      {"setonlimbgoneeventhandler", {n(-1), n(-1)}, {n(-1), ANY}},
      {"setonfailquesteventhandler", {n(0), n(0)}, {ANY, ANY}},
      {"setonfailquesteventhandler", {n(-2), n(3)}, {n(-2), n(3)}},
      // Kept at slot 1: any number stays.
      {"setjohnnyonsleepwaiteventhandler", {n(0), n(-4), n(0)}, {n(0), n(-4), ANY}},
      {"setonnpcresponseeventhandler", {n(-1), n(0)}, {ANY, ANY}},
      // Positive only: nothing at or below 0 filters, at any slot.
      {"setonkbctrluideltahandler", {n(0), n(-3), n(2)}, {ANY, ANY, n(2)}},
      // 0x3B is "any reference" except at the kind's own slot.
      {"setonlimbgoneeventhandler", {r(0x3B), r(0x3B), r(0)}, {ANY, r(0x3B), ANY}},
      {"setonfailquesteventhandler", {r(0x3B), r(PISTOL), s("x"), ScriptValue::array(7)},
       {ANY, r(PISTOL), s("x"), ScriptValue::array(7)}},
  };
  for (const Case& c : cases) {
    game.jg_handlers.clear();
    // The first three arguments are set or remove, the callable and the flags; filters start at
    // the fourth, so the first filter lands in slot 1.
    std::vector<ScriptValue> args{n(1), r(0x4001), n(0)};
    args.insert(args.end(), c.filters.begin(), c.filters.end());
    run(c.name, args);
    ASSERT_EQ(game.jg_handlers.size(), 1u) << c.name;
    EXPECT_EQ(game.jg_handlers[0].filters, c.want) << c.name;
  }
}

// A registration is identified by its kind, callable and filters. Flags are carried along but take
// no part in the comparison.
TEST_F(Jg8, RegistrationsAreDeduplicatedAndRemoved) {
  const char* fail = "setonfailquesteventhandler";
  run(fail, {n(1), r(0x4001), n(0), r(PISTOL)});
  run(fail, {n(1), r(0x4002), n(0), r(PISTOL)});
  run("setjohnnyonfailquesteventhandler", {n(1), r(0x4001), n(5), r(PISTOL)});  // same, other flags
  ASSERT_EQ(game.jg_handlers.size(), 2u);
  // Registering again removes the old entry and appends the new one, so 0x4002 moves to the front
  // and the repeated entry follows with flags 5. The position matters because it changes with
  // every repeat.
  EXPECT_EQ(game.jg_handlers[0].callable, r(0x4002));
  EXPECT_EQ(game.jg_handlers[1], (JgHandler{{r(PISTOL)}, r(0x4001), 5, 0}));

  // Other filters, another kind or another callable kind are other registrations.
  run(fail, {n(1), r(0x4001), n(0), r(ROCK)});
  run("setonreputationchangeeventhandler", {n(1), r(0x4001), n(0), r(PISTOL)});
  run(fail, {n(1), n(0x4001), n(0), r(PISTOL)});
  // Two entries were left, and three more differ in one respect each: the filter, the kind, and a
  // callable given as a number instead of a reference.
  EXPECT_EQ(game.jg_handlers.size(), 5u);

  // A 0 first argument only removes, whatever its flags.
  run(fail, {n(0), r(0x4001), n(9), r(PISTOL)});
  // The entry was stored with flags 5 and is removed by a call with flags 9. The four others stay,
  // including the one whose callable is the number 0x4001.
  ASSERT_EQ(game.jg_handlers.size(), 4u);
  EXPECT_EQ(game.jg_handlers[0].callable, r(0x4002));
  // Removing an entry that is already gone changes nothing.
  run(fail, {n(0), r(0x4001), n(0), r(PISTOL)});
  EXPECT_EQ(game.jg_handlers.size(), 4u);

  // Calls that change nothing.
  const std::vector<JgHandler> before = game.jg_handlers.copies();
  // No callable, or a callable that is the number 0 (also as -0.0), makes the call do nothing,
  // whether it sets or removes. A reference with id 0 is treated differently, as the last call of
  // this test shows.
  run(fail, {n(1)});
  run(fail, {n(1), n(0)});
  run(fail, {n(0), n(-0.0), n(0), r(ROCK)});
  EXPECT_EQ(game.jg_handlers, before);

  // A text first argument sets, a Ref 0 callable is taken, two arguments give flags 0.
  game.jg_handlers.clear();
  run(fail, {s("on"), r(0)});
  EXPECT_EQ(game.jg_handlers, (std::vector{JgHandler{{}, r(0), 0, 0}}));
}

TEST_F(Jg8, ARegistrationRunsWhenItsEventIsRaised) {
  testing::FakeRuns& runs = testing::install_fake_runs(game);
  run("setonnpcactorvaluechangeeventhandler", {n(1), r(0x4001), n(0), r(RAIDER_REF), n(16)});
  // -1 in the second slot of this kind is stored as "any", so this handler must also run for
  // values other than 16.
  run("setonnpcactorvaluechangeeventhandler", {n(1), r(0x4002), n(1), r(RAIDER_REF), n(-1)});  // any value
  run("setonfailquesteventhandler", {n(1), r(0x4003)});
  // Raises kind 4 with two values to match against the filters and 2.5 as the argument. Both kind
  // 4 handlers match; the one with flags 0 receives 2, the one with flags 1 receives 2.5. The
  // handler of kind 0 does not run.
  dispatch_jg_event(game, 4, std::vector{r(RAIDER_REF), n(16)}, {n(2.5)});
  ASSERT_EQ(runs.calls.size(), 2u);
  EXPECT_EQ(runs.calls[0].callable, r(0x4001));
  EXPECT_EQ(runs.calls[0].args, std::vector{n(2)});  // flags bit 0 clear: whole numbers
  EXPECT_EQ(runs.calls[1].callable, r(0x4002));
  EXPECT_EQ(runs.calls[1].args, std::vector{n(2.5)});
  runs.calls.clear();
  // With 12 the filter 16 no longer matches, which leaves only the handler whose second slot is
  // open.
  dispatch_jg_event(game, 4, std::vector{r(RAIDER_REF), n(12)}, {n(1)});
  ASSERT_EQ(runs.calls.size(), 1u);
  EXPECT_EQ(runs.calls[0].callable, r(0x4002));
}

// ---- files ----------------------------------------------------------------------

class Jg8Files : public Jg8 {
 protected:
  // The random suffix keeps test processes that run at the same time out of each other's folders.
  // The folder is made while the fixture is constructed, so it exists before `SetUp` names it as a
  // root.
  fs::path top = [] {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / fmt::format("ziz_jg8_{:08x}", rd());
    fs::create_directories(p / "Data" / "textures" / "sub");
    return p;
  }();
  // Paths the read hook was asked for, in order. `install` does not clear the list, so a test that
  // compares it exactly must clear it first.
  std::vector<std::string> host_asked;
  void SetUp() override { install({}); }
  // Replaces the file settings as a whole: one root, one archive name and a host that knows just
  // the given files. Host keys are paths below Data, without the "data\" prefix.
  void install(std::map<std::string, std::string> host_files) {
    FileSettings settings;
    settings.roots = {top / "Data"};
    settings.archives = {"Fallout - Textures.bsa"};
    // The hook captures `this` to record requests, so it must not outlive the fixture; `TearDown`
    // replaces the settings for that reason.
    settings.read_hook = std::make_shared<const ReadHook>(
        [this, host_files](std::string_view path) -> std::optional<FileBytes> {
          // Recorded before the lookup, so requests the host cannot answer are seen as well.
          host_asked.emplace_back(path);
          auto it = host_files.find(std::string(path));
          if (it == host_files.end()) return std::nullopt;
          return FileBytes(it->second.begin(), it->second.end());
        });
    set_file_settings(std::move(settings));
  }
  void TearDown() override {
    set_file_settings({});
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be deleted does not
    // fail the test.
    fs::remove_all(top, ec);
  }
  // Binary mode keeps line-end translation from changing the bytes. The stream is a temporary, so
  // the file is flushed and closed before the next statement reads it.
  static void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
};

TEST_F(Jg8Files, DigestsOfGameFiles) {
  put(top / "Data" / "empty.txt", "");
  put(top / "Data" / "abc.txt", "abc");
  // This copy beside Data makes "data\..\abc.txt" name a real file, so its empty answer shows that
  // the path was refused and not merely that nothing was found.
  put(top / "abc.txt", "abc");
  struct Case {
    std::string path;
    const char* md5;
    const char* sha1;
  };
  // An empty file still has a digest, that of zero bytes. Empty text is the answer for a path that
  // is refused or cannot be read. Digests are in upper case hex.
  const Case cases[] = {
      {"data\\empty.txt", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"DATA\\abc.txt", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abc.txt", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"Data/abc.txt", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      // Refused before anything is read.
      {"data\\..\\abc.txt", "", ""},
      {"..\\abc.txt", "", ""},
      {"C:\\x", "", ""},
      {"\\x", "", ""},
      {"/abc.txt", "", ""},
      {"", "", ""},
      {"data\\missing.txt", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("md5file", {s(c.path)}), text(c.md5)) << c.path;
    EXPECT_EQ(run("sha1file", {s(c.path)}), text(c.sha1)) << c.path;
  }
  EXPECT_EQ(run("md5file", {n(1)}), text(""));
  EXPECT_EQ(run("sha1file"), text(""));
  // The digests never ask the host.
  install({{"missing.txt", "abc"}});
  EXPECT_EQ(run("md5file", {s("data\\missing.txt")}), text(""));
  // The list was never cleared in this test, so this covers the earlier calls too.
  EXPECT_TRUE(host_asked.empty());
}

// Builds a DDS header with just the fields the commands read. Height comes before width, as in the
// format, while the table of cases gives width first. `four_cc` must hold four characters, and
// `size` can cut the header short.
std::string dds(std::uint32_t height, std::uint32_t width, std::uint32_t mips, std::string four_cc,
                std::size_t size = 128) {
  std::string b(size, '\0');
  b.replace(0, 4, "DDS ");
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    // Fields are little-endian, and bytes past a shortened buffer are dropped.
    for (int k = 0; k < 4 && at + k < b.size(); ++k) b[at + k] = static_cast<char>(v >> (8 * k));
  };
  put32(12, height);
  put32(16, width);
  put32(28, mips);
  for (std::size_t k = 0; k < 4 && 84 + k < b.size(); ++k) b[84 + k] = four_cc[k];
  return b;
}

TEST_F(Jg8Files, TextureHeaders) {
  const fs::path textures = top / "Data" / "textures";
  put(textures / "a.dds", dds(128, 256, 9, "DXT5"));
  // 88 bytes is the shortest header accepted here: the four-character code starts at 84 and ends
  // with the file. The 87-byte file below loses its last character and gives 0 for everything.
  put(textures / "sub" / "b.dds", dds(4, 8, 1, std::string(4, '\0'), 88));
  put(textures / "c.dds", dds(1, 1, 1, "ATI2"));
  put(textures / "d.dds", dds(1, 1, 1, "DXT6"));
  put(textures / "short.dds", dds(16, 16, 5, "DXT1", 87));
  // The length 4 keeps the zero byte in the string; the magic needs a space there, so this file is
  // refused.
  put(textures / "magic.dds", std::string("DDS\0", 4) + dds(1, 1, 1, "DXT1").substr(4));
  struct Case {
    const char* path;
    double width, height, mips, format;
  };
  // The expected formats fit the code's last character less '0': DXT5 gives 53 - 48 = 5, and four
  // zero bytes give 0 - 48 = -48. ATI2 and DXT6 give 0, the same as an unreadable file.
  const Case cases[] = {
      {"a.dds", 256, 128, 9, 5},
      {"TEXTURES\\a.dds", 256, 128, 9, 5},
      {"Textures\\sub\\b.dds", 8, 4, 1, -48},
      {"sub/b.dds", 8, 4, 1, -48},
      {"c.dds", 1, 1, 1, 0},
      {"d.dds", 1, 1, 1, 0},
      {"short.dds", 0, 0, 0, 0},
      {"magic.dds", 0, 0, 0, 0},
      {"textures/a.dds", 0, 0, 0, 0},  // read below textures\ again
      {"..\\a.dds", 0, 0, 0, 0},
      {"sub\\..\\a.dds", 0, 0, 0, 0},
      {"c:a.dds", 0, 0, 0, 0},
      {"missing.dds", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("gettexturewidth", {s(c.path)}), num(c.width)) << c.path;
    EXPECT_EQ(run("gettextureheight", {s(c.path)}), num(c.height)) << c.path;
    EXPECT_EQ(run("gettexturemipmapcount", {s(c.path)}), num(c.mips)) << c.path;
    EXPECT_EQ(run("gettextureformat", {s(c.path)}), num(c.format)) << c.path;
  }
  // A texture that no root has is asked of the host under the same path;
  // refused paths never reach it.
  install({{"textures\\packed.dds", dds(2, 64, 3, "DXT3")}});
  // The cases above already asked the first host for files no root has, so those requests are
  // dropped here.
  host_asked.clear();
  EXPECT_EQ(run("gettexturewidth", {s("packed.dds")}), num(64));
  EXPECT_EQ(run("gettextureformat", {s("packed.dds")}), num(3));
  EXPECT_EQ(run("gettexturewidth", {s("..\\packed.dds")}), num(0));
  // Two commands on one texture make two requests, and the refused path adds none.
  EXPECT_EQ(host_asked, (std::vector<std::string>{"textures\\packed.dds", "textures\\packed.dds"}));
}

// A 24-bit BMP with the rows given top first, stored bottom-up unless
// `top_down`.
std::string bmp(std::vector<std::vector<std::array<std::uint8_t, 3>>> rows, bool top_down) {
  // Needs at least one row, since `at(0)` throws otherwise, and rows of equal length.
  const auto width = static_cast<std::int32_t>(rows.at(0).size());
  const auto height = static_cast<std::int32_t>(rows.size());
  // Stored rows are padded to a multiple of 4 bytes: two pixels take 6 bytes, and (6 + 3) / 4 * 4
  // gives 8.
  const std::size_t stride = (3 * width + 3) / 4 * 4;
  std::string b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
  };
  // Pixel data starts right after the 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(18, static_cast<std::uint32_t>(width));
  // A negative height marks rows stored top first, so two such rows are written as -2.
  put32(22, static_cast<std::uint32_t>(top_down ? -height : height));
  b[28] = 24;
  // `rows` is a copy, so reversing it does not touch the caller's pixels.
  if (!top_down) std::ranges::reverse(rows);
  for (const auto& row : rows) {
    std::string bytes(stride, '\0');
    for (std::size_t x = 0; x < row.size(); ++x) {
      bytes[3 * x] = static_cast<char>(row[x][2]);  // blue, green, red
      bytes[3 * x + 1] = static_cast<char>(row[x][1]);
      bytes[3 * x + 2] = static_cast<char>(row[x][0]);
    }
    b += bytes;
  }
  return b;
}

TEST_F(Jg8Files, PixelsOfBmpFiles) {
  const std::vector<std::vector<std::array<std::uint8_t, 3>>> rows{{{{1, 2, 3}}, {{4, 5, 6}}},
                                                                    {{{7, 8, 9}}, {{10, 11, 12}}}};
  const std::string up = bmp(rows, false);
  put(top / "Data" / "up.bmp", up);
  put(top / "Data" / "down.bmp", bmp(rows, true));
  // The file has 54 + 2 * 8 = 70 bytes. Cutting 3 removes two bytes of padding and the red at
  // offset 67. Rows are stored bottom-up, so that pixel is (1, 0) of the top row, while (0, 0) can
  // still be read.
  put(top / "Data" / "cut.bmp", up.substr(0, up.size() - 3));  // the last pixel loses its red
  std::string wide = up;
  wide[28] = 32;
  put(top / "Data" / "wide.bmp", wide);
  std::string far = up;
  // Byte 13 is the high byte of the pixel offset, which turns 54 into 0x7F000036.
  far[13] = '\x7f';  // pixel data beyond the file
  put(top / "Data" / "far.bmp", far);
  using Rgb = std::vector<ScriptValue>;
  struct Case {
    const char* path;
    double x, y;
    Rgb want;
  };
  // Coordinates lose their fraction, so (1.9, 0.2) reads pixel (1, 0). A negative coordinate, or
  // one equal to the width or height, is out of range.
  const Case cases[] = {
      // (0, 0) of a bottom-up file is the first pixel of its second stored row.
      {"data\\up.bmp", 0, 0, {n(1), n(2), n(3)}},
      {"data\\up.bmp", 1, 1, {n(10), n(11), n(12)}},
      {"data\\down.bmp", 0, 0, {n(1), n(2), n(3)}},
      {"data\\down.bmp", 1, 0, {n(4), n(5), n(6)}},
      {"data\\up.bmp", 1.9, 0.2, {n(4), n(5), n(6)}},
      {"data\\up.bmp", 2, 0, {}},
      {"data\\up.bmp", 0, 2, {}},
      {"data\\up.bmp", -1, 0, {}},
      {"data\\cut.bmp", 0, 0, {n(1), n(2), n(3)}},
      {"data\\cut.bmp", 1, 0, {}},
      {"data\\wide.bmp", 0, 0, {}},
      {"data\\far.bmp", 0, 0, {}},
      {"data\\..\\up.bmp", 0, 0, {}},
  };
  // A failed read answers an empty array, not the number 0, so scripts can tell it from a black
  // pixel.
  for (const Case& c : cases) EXPECT_EQ(values(run("getpixelfrombmp", {s(c.path), n(c.x), n(c.y)})), c.want) << c.path;
  EXPECT_EQ(values(run("getpixelfrombmp", {n(3)})), Rgb{});
  // A Data file no root has is the host's.
  install({{"packed.bmp", up}});
  EXPECT_EQ(values(run("getpixelfrombmp", {s("data\\packed.bmp"), n(1), n(0)})), (Rgb{n(4), n(5), n(6)}));
}

// Compares names with the archive list in the settings, ignoring case. No such file exists in the
// temporary folder, so the answer does not depend on the disk.
TEST_F(Jg8Files, LoadedArchives) {
  EXPECT_EQ(run("isbsaloaded", {s("fallout - TEXTURES.bsa")}), num(1));
  EXPECT_EQ(run("isbsaloaded", {s("Fallout - Sound.bsa")}), num(0));
  EXPECT_EQ(run("isbsaloaded", {s("")}), num(0));
  EXPECT_EQ(run("isbsaloaded"), num(0));
}

// ---- colours, marker, radio, menu ------------------------------------------------

TEST_F(Jg8, SystemColors) {
  // Index 4 is taken from this state; the other indexes in the table answer without any setup.
  jip_state(game).system_colors[4] = {1, 2, 3};
  // Colours are packed as red * 65536 + green * 256 + blue, so {1, 2, 3} becomes 66051. Index 5
  // gives the same colour as 1, and indexes outside 1 to 5 give 0.
  const std::pair<double, double> cases[] = {
      {1, 255 * 65536 + 182 * 256 + 66}, {2, 255 * 65536 + 67 * 256 + 42}, {3, 33 * 65536 + 231 * 256 + 121},
      {4, 65536 + 2 * 256 + 3},          {5, 255 * 65536 + 182 * 256 + 66}, {6, 0},
      {0, 0},
  };
  for (const auto& [index, want] : cases) EXPECT_EQ(run("getsystemcolor", {n(index)}), num(want)) << index;
  EXPECT_EQ(run("getsystemcolor"), num(0));
  EXPECT_EQ(values(run("getsystemcoloralt", {n(2)})), (std::vector{n(255), n(67), n(42)}));
  // Out of range is an empty array here, whereas the packed form answers 0, which is also the
  // value of black.
  EXPECT_EQ(values(run("getsystemcoloralt", {n(6)})), std::vector<ScriptValue>{});
}

TEST_F(Jg8, CustomMapMarkerTakesThePlayersSpace) {
  // A reference into the live state, so it shows what later commands write.
  auto& marker = jg_live_state(game).jg8.custom_map_marker;
  game.sim.live_refs[PLAYER] = sim::RefState{.cell = CELL};
  // In an exterior cell the marker stores the worldspace, not the cell. The text given for z
  // counts as 0.
  EXPECT_EQ(run("setcustommapmarker", {n(1.5), n(-2), s("z")}), num(1));
  EXPECT_EQ(marker, (CustomMapMarker{WORLDSPACE, 1.5, -2, 0}));
  // An interior cell is stored as the space itself.
  game.sim.live_refs[PLAYER] = sim::RefState{.cell = INTERIOR};
  EXPECT_EQ(run("setcustommapmarker", {n(3), n(4), n(5)}), num(1));
  EXPECT_EQ(marker, (CustomMapMarker{INTERIOR, 3, 4, 5}));
  // With no cell for the player the command answers 0 and the earlier marker stays as it was.
  game.sim.live_refs[PLAYER] = sim::RefState{};
  EXPECT_EQ(run("setcustommapmarker", {n(7), n(8), n(9)}), num(0));
  EXPECT_EQ(marker, (CustomMapMarker{INTERIOR, 3, 4, 5}));
  EXPECT_EQ(run("clearcustommapmarker"), num(1));
  EXPECT_EQ(marker, std::nullopt);
}

TEST_F(Jg8, RadioTuningAndSleepMenu) {
  // Tuning answers 0 whether it worked or not, so the map below is the real check. A whole number
  // is taken as a form id, while 0.5 names no form and leaves the raider's station alone.
  EXPECT_EQ(run("tuneradioref", {r(0x4100)}, RAIDER_REF), num(0));
  EXPECT_EQ(run("tuneradioref", {n(0x4101)}, ROCK_REF), num(0));
  EXPECT_EQ(run("tuneradioref", {r(0x4102)}), num(0));              // no reference
  EXPECT_EQ(run("tuneradioref", {n(0.5)}, RAIDER_REF), num(0));      // no form
  EXPECT_EQ(jg_live_state(game).jg8.tuned_radio_refs,
            (std::map<FormId, FormId>{{RAIDER_REF, 0x4100}, {ROCK_REF, 0x4101}}));
  // The raider was tuned above, yet the answer is still 0.
  EXPECT_EQ(run("isradiorefplaying", {}, RAIDER_REF), num(0));

  EXPECT_EQ(run("getsleepwaitmenustate"), num(0));
  // With the menu at 1012 the answer is 1 or 2, chosen by `sleep_menu_is_sleep`; before this it
  // was 0.
  game.menu = 1012;
  EXPECT_EQ(run("getsleepwaitmenustate"), num(1));
  jg_live_state(game).jg8.sleep_menu_is_sleep = true;
  EXPECT_EQ(run("getsleepwaitmenustate"), num(2));
}

// ---- arrays ----------------------------------------------------------------------

TEST_F(Jg8, ShuffleDrawsOncePerSwap) {
  // One element needs no swap, so the generator must not move. An extra draw would shift every
  // later random result in the game.
  const std::uint32_t one = script::new_array(game.arrays, script::ArrayKind::List, {{0.0, s("only")}});
  const ChaCha8 before = game.rng;
  EXPECT_EQ(values(run("ar_shuffle", {ScriptValue::array(one)})), std::vector{s("only")});
  EXPECT_TRUE(game.rng == before);

  std::vector<script::ArrayElement> five;
  for (int i = 0; i < 5; ++i) five.emplace_back(static_cast<double>(i), n(i));
  const std::uint32_t source = script::new_array(game.arrays, script::ArrayKind::List, five);
  // A copy of the generator predicts the draws without using up the game's own.
  ChaCha8 copy = game.rng;
  std::vector<ScriptValue> want{n(0), n(1), n(2), n(3), n(4)};
  // Walks from the end and draws once per step, four draws for five elements. At i = 5 a draw of 7
  // gives 7 % 5 = 2 and swaps positions 4 and 2. Changing the direction or the reduction would
  // change the result for the same generator state.
  for (std::size_t i = 5; i >= 2; --i) {
    const std::uint32_t d = copy.next_u32();
    std::swap(want[i - 1], want[d < i ? d : d % i]);
  }
  EXPECT_EQ(values(run("ar_shuffle", {ScriptValue::array(source)})), want);
  // Equal states prove that the command drew exactly as often as the loop above.
  EXPECT_TRUE(game.rng == copy);
  EXPECT_EQ(script::array_get(game.arrays, source)->entries, five);  // the source is kept

  // An empty array, an unknown array id and a value that is no array all answer array 0.
  const std::uint32_t empty = script::new_array(game.arrays, script::ArrayKind::List, {});
  for (const ScriptValue& bad : {ScriptValue::array(empty), ScriptValue::array(9999), n(1)})
    EXPECT_EQ(run("ar_shuffle", {bad}), CommandResult{ScriptValue::array(0)});
}

TEST_F(Jg8, SortByEditorIdIsStableAndReversesWhole) {
  // The name given in play wins over "Zeta" from the data. With "Zeta" this form would sort after
  // "Beta" instead of before it.
  game.runtime_editor_ids[0x4203] = "AlphaB";  // a form made in play
  const std::uint32_t source = script::new_array(
      game.arrays, script::ArrayKind::List,
      {{0.0, r(0x4201)}, {1.0, n(5)}, {2.0, r(0x4203)}, {3.0, r(0x4202)}, {4.0, s("t")}, {5.0, r(0x4299)}});
  const ScriptValue a = ScriptValue::array(source);
  // Values without an editor id come first and keep their order: 5, "t", then 0x4299, which has no
  // name. The named forms follow as alpha, AlphaB, Beta, with case ignored.
  EXPECT_EQ(values(run("ar_sorteditor", {a})),
            (std::vector{n(5), s("t"), r(0x4299), r(0x4202), r(0x4203), r(0x4201)}));
  // NaN counts as a set flag because it is not 0. The finished order is reversed as a whole, so
  // the unnamed values come out backwards too; a stable descending sort would have kept them as 5,
  // "t", 0x4299.
  EXPECT_EQ(values(run("ar_sorteditor", {a, n(std::nan(""))})),
            (std::vector{r(0x4201), r(0x4203), r(0x4202), r(0x4299), s("t"), n(5)}));
  EXPECT_EQ(values(run("ar_sorteditor", {a, n(0)})),
            (std::vector{n(5), s("t"), r(0x4299), r(0x4202), r(0x4203), r(0x4201)}));
  // An unknown array id gives an empty array, but an argument that is no array gives the number 0.
  EXPECT_EQ(values(run("ar_sorteditor", {ScriptValue::array(9999)})), std::vector<ScriptValue>{});
  EXPECT_EQ(run("ar_sorteditor", {n(1)}), num(0));
}

}  // namespace
}  // namespace ziz::game
