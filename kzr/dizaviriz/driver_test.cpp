#include "kzr/dizaviriz/driver.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "kzr/dizaviriz/report.hpp"
#include "kzr/dizaviriz/slots.hpp"
#include "kzr/dizaviriz/testing/example.hpp"
#include "testing/temp_dir.hpp"
#include "testing/fos_writer.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/convert/fos_convert.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/new_game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/world.hpp"

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

struct Request {
  ziz::testing::Bytes save = testing::example_detail::pc_save();
  std::optional<ziz::testing::Bytes> cosave = testing::example_detail::cosave();

  ImportRequest operator()() const {
    ImportRequest r;
    r.save = save;
    if (cosave) r.cosave = std::span<const std::uint8_t>(*cosave);
    r.find_game_plugin = [](std::string_view plugin) -> std::uint64_t { return plugin.size() * 100; };
    return r;
  }
};

TEST(ImportStart, TheSaveLineThePluginWarningAndTheLoadOrder) {
  const Request request;
  const auto parsed = parse_save(request());
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->lines,
            (std::vector<std::string>{
                "save: Example Courier (level 4, Example Shack, played 3.25.10)",
                "warning: the save was made with plugins Quendar does not have; what they added is left out: "
                "[\"ExampleMod.esp\"]"}));
  ASSERT_TRUE(parsed->cosave);
  EXPECT_EQ(parsed->cosave->plugins.size(), 1u);
  ASSERT_EQ(parsed->load_order.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(parsed->load_order[i].first, PORT_PLUGINS[i]);
    EXPECT_EQ(parsed->load_order[i].second, PORT_PLUGINS[i].size() * 100);
  }
}

TEST(ImportStart, ACoSaveThatDoesNotReadIsLeftOutWithAWarning) {
  Request request;
  request.cosave->resize(request.cosave->size() - 3);
  const auto parsed = parse_save(request());
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->cosave);
  ASSERT_EQ(parsed->lines.size(), 3u);
  // The reader's message, not its error value's dump.
  EXPECT_TRUE(parsed->lines[2].starts_with("warning: the .nvse co-save did not read (truncated: ")) << parsed->lines[2];
  EXPECT_TRUE(parsed->lines[2].ends_with("); left out")) << parsed->lines[2];
  EXPECT_FALSE(parsed->lines[2].contains("Error(")) << parsed->lines[2];
  EXPECT_EQ(parsed->warnings, 2u);

  request.cosave.reset();
  const auto without = parse_save(request());
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->cosave);
  EXPECT_EQ(without->lines.size(), 2u);

  // A co-save file that was there but not read is named with the reason.
  ImportRequest refused = request();
  refused.cosave_left_out = "not a regular file";
  const auto named = parse_save(refused);
  ASSERT_TRUE(named);
  ASSERT_EQ(named->lines.size(), 3u);
  EXPECT_EQ(named->lines[2], "warning: the .nvse co-save was not read (not a regular file); left out");
}

TEST(ImportStart, WhatIsNotASaveStopsTheImport) {
  Request request;
  request.save.resize(40);
  const auto parsed = parse_save(request());
  ASSERT_FALSE(parsed);
  EXPECT_TRUE(parsed.error().message.starts_with("not a save Quendar can read (")) << parsed.error().message;
  const auto imported = import_save(request());
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().message, parsed.error().message);
}

TEST(ImportStart, OnlyThePortsTenPluginsGiveNoWarning) {
  ziz::testing::FosWriter w;
  w.plugins.assign(PORT_PLUGINS.rbegin(), PORT_PLUGINS.rend());
  Request request;
  request.save = w.build();
  request.cosave.reset();
  const auto parsed = parse_save(request());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->lines, std::vector<std::string>{"save: Courier (level 1, Goodsprings, played 1.02.03)"});
}

}  // namespace
}  // namespace kzr::dizaviriz

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

// The whole import of the example, with the snapshot parts as "game.snap"
// gives them back, the weapon files in a cooked folder and a saves folder.
class Import : public ::testing::Test {
 public:
  Import()
      : parts(ziz::testing::written_snap_world(testing::example_detail::sim_data(),
                                               testing::example_detail::world_data())) {
    for (const auto& [name, text] : testing::example_files().weapon_files)
      testing::example_detail::write_bytes(dir / "cooked" / "weapon" / name, text);
  }
  ImportRequest request() {
    ImportRequest r = files();
    r.sim = &parts.sim;
    r.world = &parts.world;
    r.game_data = &game_data;
    r.cooked = dir / "cooked";
    r.saves = dir / "saves";
    return r;
  }
  std::string slot_file(const fs::path& folder, const char* name) {
    std::ifstream in(folder / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  ziz::testing::TempDir dir;
  ziz::testing::SnapWorld parts;
  ziz::snap::GameData game_data;
  Request files;
};

TEST_F(Import, TheExampleBecomesASlotWithItsReport) {
  const auto imported = import_save(request());
  ASSERT_TRUE(imported) << imported.error().message;
  const fs::path slot = dir / "saves" / "save0001";
  EXPECT_EQ(imported->slot_folder, slot);
  const std::string json = slot_file(slot, "tmr.json");
  EXPECT_EQ(imported->lines,
            (std::vector<std::string>{
                "save: Example Courier (level 4, Example Shack, played 3.25.10)",
                "warning: the save was made with plugins Quendar does not have; what they added is left out: "
                "[\"ExampleMod.esp\"]",
                // The conversion's warning of the same plugin is not told again.
                "converted: 15 parts, 1 left out, 1 warnings",
                "  left out: 1 player_av_modifier: active-effect modifier (re-applied by worn gear)",
                "ammunition: 1 of 2 weapons loaded; in hand 12 in the magazine, 18 more",
                fmt::format("written: {} (Save 1), interior 00100200 at (40, 16, 8), 09:30, level 4, 100 health, "
                            "250 caps, 3 Stimpaks, 2 weapons, 2 places found, {:.0f} KiB of Telmoor's game",
                            slot.string(), json.size() / 1024.0f),
            }));
  // The player stands in the shack; outside is where its door comes out.
  // The pistol in hand holds a full clip of 12 of the 30 rounds carried.
  EXPECT_EQ(slot_file(slot, "save.txt"),
            "quendar save 1\n"
            "place I00100200\n"
            "pos 40.0 16.0 8.0\n"
            "look 1.0708 0.0000\n"
            "outside 1000.0 2000.0 50.0\n"
            "hour 9.500\n"
            "health 100.0\n"
            "gun 12 18\n"
            "kills 0\n"
            "found 512,1025 4609,-301\n"
            "items 3 250\n"
            "xp 0 4\n"
            "pins 5\n"
            "skills 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
            "weapons 00100001 00100001:12 00100002:0\n");
  const std::string info = slot_file(slot, "info.txt");
  EXPECT_TRUE(info.starts_with("kind manual 1\nname Example Courier\nlevel 4\nplace Example Shack\nhour 9.500\n"
                               "played 3.4\nwritten "))
      << info;
  // The state written is the converted game, as the game-state JSON writer
  // gives it: compact, one object.
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
  EXPECT_FALSE(json.contains("\n"));
}

// The conversion and the load are handed the one list of the placed actors,
// found in the world data they both read, rather than each scanning it.
TEST_F(Import, TheConversionAndTheLoadShareThePlacedActorsOfTheWorldData) {
  ImportRequest r = request();
  std::vector<const ziz::sim::PlacedActors*> given;
  r.calls.convert = [&](const ziz::save::FosSave& save, const ziz::save::NvseCosave* cosave,
                        const ziz::snap::GameData& data, const ziz::snap::SimData& sim,
                        const ziz::snap::WorldData& world, const ziz::game::ConvertOptions& options) {
    EXPECT_EQ(&world, r.world);
    EXPECT_TRUE(options.placed_actors != nullptr && options.placed_actors->of(world));
    given.push_back(options.placed_actors);
    return ziz::game::fos_convert(save, cosave, data, sim, world, options);
  };
  r.calls.load_game = [&](const ziz::snap::GameData& data, ziz::sim::World world, const ziz::game::GameConfig& config,
                          const ziz::game::GameSnapshot& snapshot, const ziz::sim::PlacedActors* placed_actors) {
    EXPECT_EQ(world.world_data, r.world);
    EXPECT_TRUE(placed_actors != nullptr && placed_actors->of(*world.world_data));
    given.push_back(placed_actors);
    return ziz::game::load_game(data, std::move(world), config, snapshot, placed_actors);
  };
  const auto imported = import_save(r);
  ASSERT_TRUE(imported) << imported.error().message;
  ASSERT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0], given[1]);
}

TEST_F(Import, ACoSaveThatDoesNotReadStillImportsIntoTheSlotAskedFor) {
  files.cosave->resize(files.cosave->size() - 3);
  ImportRequest r = request();
  r.slot = 12;
  const auto imported = import_save(r);
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->slot_folder, dir / "saves" / "save0012");
  ASSERT_GE(imported->lines.size(), 3u);
  EXPECT_TRUE(imported->lines[2].starts_with("warning: the .nvse co-save did not read (truncated: "))
      << imported->lines[2];
  EXPECT_EQ(imported->lines[3], "converted: 12 parts, 1 left out, 2 warnings");
  EXPECT_TRUE(imported->lines.back().starts_with("written: " + (dir / "saves" / "save0012").string() + " (Save 12)"))
      << imported->lines.back();
  EXPECT_TRUE(slot_file(dir / "saves" / "save0012", "info.txt").starts_with("kind manual 12\n"));
}

// A folder under a slot's name without its "info.txt" is the player's:
// the import passes over it, or refuses it when asked for that slot.
TEST_F(Import, AFolderThatIsNoSlotKeepsItsFiles) {
  const fs::path saves = dir / "saves";
  testing::example_detail::write_bytes(saves / "save0001" / "notes.txt", "mine");
  const auto imported = import_save(request());
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->slot_folder, saves / "save0002");
  ImportRequest r = request();
  r.slot = 1;
  const auto refused = import_save(r);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with(path_text(saves / "save0001") + ": holds no slot"))
      << refused.error().message;
  EXPECT_EQ(slot_file(saves / "save0001", "notes.txt"), "mine");
  EXPECT_FALSE(fs::exists(saves / "save0001.tmp"));
}

// A run killed between its two renames left slot 2 only moved aside; an
// import into another slot it was asked for brings it back all the same.
TEST_F(Import, ASlotAskedForStillBringsBackASlotLeftAside) {
  const fs::path saves = dir / "saves";
  SlotInfo two;
  two.kind = ManualSlot{2};
  const SlotFile slot_files[] = {{"save.txt", "quendar save 1\n"}, {"tmr.json", "{}"}};
  ASSERT_TRUE(write_slot(saves, two, slot_files));
  fs::rename(saves / "save0002", saves / "save0002.old");
  ImportRequest r = request();
  r.slot = 5;
  const auto imported = import_save(r);
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(slot_file(saves / "save0002", "tmr.json"), "{}");
  EXPECT_FALSE(fs::exists(saves / "save0002.old"));
  EXPECT_TRUE(fs::exists(saves / "save0005" / "tmr.json"));
}

// An import over a slot puts the new one in place before it returns; the
// old one goes while its result is held, and the next import into the
// folder waits no longer than that.
TEST_F(Import, AnImportOverASlotLeavesOnlyTheNewOne) {
  const fs::path saves = dir / "saves";
  SlotInfo three;
  three.kind = ManualSlot{3};
  const SlotFile old_files[] = {{"save.txt", "quendar save 1\n"}, {"old.txt", "old"}};
  ASSERT_TRUE(write_slot(saves, three, old_files));
  ImportRequest r = request();
  r.slot = 3;
  auto first = std::optional(import_save(r));
  ASSERT_TRUE(*first) << (*first).error().message;
  EXPECT_FALSE(fs::exists(saves / "save0003" / "old.txt"));
  EXPECT_TRUE(fs::exists(saves / "save0003" / "tmr.json"));
  // On a thread of its own, so that a saves folder the first result still
  // holds fails the test instead of stopping it.
  ziz::Result<ImportResult> second = ziz::fail_text("not run");
  std::atomic<bool> done = false;
  std::thread next([&] {
    second = import_save(r);
    done = true;
  });
  for (int i = 0; i < 6000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool in_time = done;
  first.reset();
  next.join();
  EXPECT_TRUE(in_time) << "the saves folder is still held";
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->slot_folder, saves / "save0003");
  second = ziz::fail_text("dropped");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(saves)) names.push_back(path_text(e.path().filename()));
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{std::string(SAVES_LOCK), "save0003"}));
  EXPECT_TRUE(slot_file(saves / "save0003", "info.txt").starts_with("kind manual 3\n"));
}

// While another run holds the saves folder the import says so once, waits,
// and writes its slot once the other is done.
TEST_F(Import, AnImportWaitsForTheSavesFolderAnotherRunHolds) {
  auto held = std::optional(lock_saves_folder(dir / "saves", {}));
  ASSERT_TRUE(*held) << (*held).error().message;
  std::atomic<int> waited = 0;
  ImportRequest r = request();
  r.waiting = [&] { ++waited; };
  ziz::Result<ImportResult> imported = ziz::fail_text("not run");
  std::thread other([&] { imported = import_save(r); });
  for (int i = 0; i < 1000 && waited == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(waited, 1);
  EXPECT_FALSE(fs::exists(dir / "saves" / "save0001"));
  held.reset();
  other.join();
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->slot_folder, dir / "saves" / "save0001");
  EXPECT_EQ(waited, 1);
}

TEST_F(Import, AFailingStepDropsTheReportAndWritesNoSlot) {
  struct Case {
    const char* what;
    std::function<void(Import&)> spoil;
    std::string message;  // the start of it
  };
  const Case cases[] = {
      {"not a save", [](Import& t) { t.files.save.resize(40); }, "not a save Quendar can read ("},
      {"a saves folder that is a file",
       [](Import& t) { testing::example_detail::write_bytes(t.dir / "saves", "not a folder"); },
       (dir / "saves").string() + ": "},
  };
  for (const Case& c : cases) {
    Import& t = *this;
    fs::remove_all(dir / "saves");
    files = Request{};
    c.spoil(t);
    const auto imported = import_save(request());
    ASSERT_FALSE(imported) << c.what;
    EXPECT_TRUE(imported.error().message.starts_with(c.message)) << c.what << ": " << imported.error().message;
    EXPECT_FALSE(fs::is_directory(dir / "saves")) << c.what;
  }
}

// A loaded game whose world has no live player, or a player nowhere: the
// conversion always places the player, so the game is built here.
TEST_F(Import, ThePlayerMustBeLiveAndInAKnownCell) {
  const ImportRequest r = request();
  const auto game_with = [&](const std::function<void(ziz::sim::World&)>& change) {
    ziz::sim::World world = ziz::sim::new_world(parts.sim, parts.world, {});
    change(world);
    return ziz::game::new_game(game_data, std::move(world), ziz::game::GameConfig::verification());
  };
  auto placed = game_with([](ziz::sim::World& w) { w.live_refs[PLAYER].cell = testing::example::SHACK; });
  ASSERT_TRUE(summarize_player(r, placed, {}));

  auto gone = game_with([](ziz::sim::World& w) { w.live_refs.erase(PLAYER); });
  const auto no_player = summarize_player(r, gone, {});
  ASSERT_FALSE(no_player);
  EXPECT_EQ(no_player.error().message, "the save has no player");

  auto nowhere = game_with([](ziz::sim::World& w) { w.live_refs[PLAYER].cell.reset(); });
  const auto no_cell = summarize_player(r, nowhere, {});
  ASSERT_FALSE(no_cell);
  EXPECT_EQ(no_cell.error().message, "the player's cell is not known");
}

}  // namespace
}  // namespace kzr::dizaviriz

namespace kzr::dizaviriz {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;

// The line of "save.txt" or "info.txt" that starts with `key` and a space.
std::string line_of(const std::string& text, std::string_view key) {
  const std::string start = "\n" + std::string(key) + " ";
  const std::string padded = "\n" + text;
  const std::size_t at = padded.find(start);
  if (at == std::string::npos) return "<none>";
  const std::size_t end = padded.find('\n', at + 1);
  return padded.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The names in a folder, sorted; none when it is not there.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  std::ranges::sort(names);
  return names;
}

// Each of the game library's steps after the parse can fail; the import then
// stops with that step's text, drops its report and leaves no slot behind.
// The steps before the JSON text touch no saves folder; from the JSON text
// on, the slot's temporary folder goes with the failure, and so does the
// saves folder the import made; one that was there before keeps only the
// lock file.
TEST_F(Import, EachFailingStepOfTheGameLibraryStopsTheImportWithItsText) {
  using ziz::game::GameSnapshot;
  using ziz::game::JsonSink;
  struct Case {
    const char* what;
    std::function<void(ImportCalls&)> spoil;
    std::string message;
    bool saves_locked = true;
  };
  const Case cases[] = {
      {"the conversion",
       [](ImportCalls& c) {
         c.convert = [](auto&&...) -> ziz::Result<ziz::game::FosConversion> {
           return ziz::fail("the save's change forms end early");
         };
       },
       "conversion: the save's change forms end early", false},
      // A snapshot the conversion got wrong, caught by the real check.
      {"a converted game that does not hold together",
       [](ImportCalls& c) {
         c.convert = [](auto&&... args) {
           auto converted = ziz::game::fos_convert(std::forward<decltype(args)>(args)...);
           if (converted) converted->body.snapshot.rng_word_pos = "twelve";
           return converted;
         };
       },
       "the converted game does not hold together: bad rng_word_pos twelve", false},
      // The world and the game fail after the whole text was streamed.
      // The world's error is shown quoted, its quotes and line breaks escaped.
      {"the world",
       [](ImportCalls& c) {
         c.build_world = [](auto&&...) -> ziz::Result<ziz::sim::World> {
           return ziz::fail("state \"ziz.sim.state/9\" is not known\nhere");
         };
       },
       "world: \"state \\\"ziz.sim.state/9\\\" is not known\\nhere\""},
      {"the game",
       [](ImportCalls& c) {
         c.load_game = [](auto&&...) -> ziz::Result<ziz::game::Game> { return ziz::fail("no quest 00ABCDEF"); };
       },
       "game: no quest 00ABCDEF"},
      // Refused after some of the text went into the slot's folder.
      {"the JSON text",
       [](ImportCalls& c) {
         c.to_json = [](const GameSnapshot&, const JsonSink& sink) -> ziz::Result<std::uint64_t> {
           EXPECT_TRUE(sink("{\"format\":"));
           return ziz::fail("script code nests too deep");
         };
       },
       "json: script code nests too deep"},
  };
  for (const bool existed : {false, true}) {
    for (const Case& c : cases) {
      if (existed) fs::create_directories(dir / "saves");
      ImportRequest r = request();
      c.spoil(r.calls);
      const auto imported = import_save(r);
      ASSERT_FALSE(imported) << c.what;
      EXPECT_EQ(imported.error().message, c.message) << c.what;
      EXPECT_EQ(fs::exists(dir / "saves"), existed) << c.what;
      EXPECT_EQ(entries(dir / "saves"), existed && c.saves_locked ? std::vector<std::string>{"kzr-dizaviriz.lock"}
                                                                  : std::vector<std::string>{})
          << c.what;
      fs::remove_all(dir / "saves");
    }
  }
}

#ifndef _WIN32
// The disk filling up while the JSON text streams in: the import fails with
// the system's text, named by the saves folder, and leaves neither the
// slot's temporary folder nor its slot; an older slot of the number stays.
TEST_F(Import, ADiskThatFillsWhileTheTextStreamsInLeavesTheOldSlotAlone) {
  using ziz::game::GameSnapshot;
  using ziz::game::JsonSink;
  ImportRequest first = request();
  first.slot = 3;
  ASSERT_TRUE(import_save(first));
  const std::string old_json = slot_file(dir / "saves" / "save0003", "tmr.json");

  ImportRequest r = request();
  r.slot = 3;
  std::size_t handed = 0;
  r.calls.to_json = [&](const GameSnapshot&, const JsonSink& sink) -> ziz::Result<std::uint64_t> {
    const std::string piece(4096, ' ');
    for (int i = 0; i < 16; ++i) {
      ZIZ_TRY(sink(piece));
      ++handed;
    }
    return handed * piece.size();
  };
  // Files past 10 KiB refused as a full disk refuses them.
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 10 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto imported = import_save(r);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().message, (dir / "saves").string() + ": File too large");
  // The third piece is cut off; its file writer says so when the fourth comes.
  EXPECT_EQ(handed, 3u);
  EXPECT_EQ(entries(dir / "saves"), (std::vector<std::string>{"kzr-dizaviriz.lock", "save0003"}));
  EXPECT_EQ(slot_file(dir / "saves" / "save0003", "tmr.json"), old_json);
}
#endif

// What a loaded game may hold that the slot cannot: a level below 1,
// experience and skills below 0, beyond 32 bits or not a number.
TEST_F(Import, TheLevelExperienceAndSkillsAreBroughtIntoTheSlotsRange) {
  // The player's base has its record, so that the skills are the player's own.
  game_data.actor_bases[0x7].signature = ziz::snap::NPC_SIGNATURE;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(ziz::game::Game&)> change;
    std::string xp;      // the line of "save.txt"
    std::string level;   // the line of "info.txt"
    std::vector<std::string> skills;  // the first three of the thirteen
  };
  const auto skills = [](double a, double b, double c) {
    return [=](ziz::game::Game& g) {
      g.player.skill_points[32] = a;
      g.player.skill_points[34] = b;
      g.player.skill_points[35] = c;
    };
  };
  const Case cases[] = {
      {"a level of 0", [](ziz::game::Game& g) { g.player.level = 0; }, "xp 0 1", "level 1", {}},
      {"a level below 0", [](ziz::game::Game& g) { g.player.level = -3; }, "xp 0 1", "level 1", {}},
      {"experience with a fraction", [](ziz::game::Game& g) { g.player.xp = 1234.9; }, "xp 1234 4", "level 4", {}},
      {"experience below 0", [](ziz::game::Game& g) { g.player.xp = -5; }, "xp 0 4", "level 4", {}},
      {"experience beyond 32 bits", [](ziz::game::Game& g) { g.player.xp = 5e9; }, "xp 4294967295 4", "level 4",
       {}},
      {"experience not a number", [nan](ziz::game::Game& g) { g.player.xp = nan; }, "xp 0 4", "level 4", {}},
      {"skills out of range", skills(-1000, 1e12, nan), "xp 0 4", "level 4", {"0", "4294967295", "0"}},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "saves");
    ImportRequest r = request();
    r.calls.load_game = [change = c.change](auto&&... args) {
      auto game = ziz::game::load_game(std::forward<decltype(args)>(args)...);
      if (game) change(*game);
      return game;
    };
    const auto imported = import_save(r);
    ASSERT_TRUE(imported) << c.what << ": " << imported.error().message;
    const std::string save_txt = slot_file(imported->slot_folder, "save.txt");
    EXPECT_EQ(line_of(save_txt, "xp"), c.xp) << c.what;
    EXPECT_EQ(line_of(slot_file(imported->slot_folder, "info.txt"), "level"), c.level) << c.what;
    EXPECT_NE(imported->lines.back().find(", " + c.level + ", "), std::string::npos) << c.what;
    if (!c.skills.empty()) {
      // "skills 0" and then the thirteen values.
      std::vector<std::string> words;
      std::istringstream in(line_of(save_txt, "skills"));
      for (std::string w; in >> w;) words.push_back(w);
      ASSERT_EQ(words.size(), 15u) << c.what;
      EXPECT_EQ(std::vector<std::string>(words.begin() + 2, words.begin() + 5), c.skills) << c.what;
    }
  }
}

TEST_F(Import, ABlankPlayerNameIsWrittenAsCourier) {
  ziz::testing::FosWriter w = testing::example_detail::pc_save_writer();
  w.player_name = " \t ";
  files.save = w.build();
  const auto imported = import_save(request());
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(imported->lines.front(), "save:  \t  (level 4, Example Shack, played 3.25.10)");
  EXPECT_EQ(line_of(slot_file(imported->slot_folder, "info.txt"), "name"), "name Courier");
}

// A cooked game without the "GameHour" global: the slot shows noon.
TEST_F(Import, WithoutAGameHourTheSlotShowsNoon) {
  ziz::snap::SimData sim = testing::example_detail::sim_data();
  sim.global_ids.erase("gamehour");
  sim.global_values.erase(testing::example::GAME_HOUR);
  sim.form_types.erase(testing::example::GAME_HOUR);
  parts = ziz::testing::written_snap_world(sim, testing::example_detail::world_data());
  const auto imported = import_save(request());
  ASSERT_TRUE(imported) << imported.error().message;
  EXPECT_EQ(line_of(slot_file(imported->slot_folder, "save.txt"), "hour"), "hour 12.000");
  EXPECT_EQ(line_of(slot_file(imported->slot_folder, "info.txt"), "hour"), "hour 12.000");
  EXPECT_NE(imported->lines.back().find(" at (40, 16, 8), 12:00, level 4,"), std::string::npos)
      << imported->lines.back();
}

}  // namespace
}  // namespace kzr::dizaviriz
