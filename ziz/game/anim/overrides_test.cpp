#include "ziz/game/anim/overrides.hpp"

#include <filesystem>
#include <fstream>
#include <random>
#include <unordered_set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

// The runs a list holds, which the list itself keeps to itself; it names
// the one class the list lets in, so it stands outside the file's own
// namespace.
struct AnimFileListProbe {
  static std::span<const AnimFileList::Run> runs(const AnimFileList& list) {
    return list.body_ ? std::span<const AnimFileList::Run>(list.body_->runs) : std::span<const AnimFileList::Run>();
  }
};

namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
namespace sample = testing::sample;

constexpr FormId RAIDER = sample::RAIDER_REF;  // 0x1001
// The raider's picks under seed 7.
constexpr std::string_view PINNED_ATTACK = "attack_1.kf";
constexpr std::string_view PINNED_WALK = "walk_2.kf";

fs::path fresh_folder() {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / fmt::format("ziz_anim_overrides_{:08x}", rd());
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void put(const fs::path& p, std::string_view bytes = "kf") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::unique_ptr<testing::CookedGame> plugin_game() {
  snap::GameData data = testing::sample_game_data();
  data.plugin_names = {"FalloutNV.esm", "A.esp", "B.esp", "Mod.esp"};
  return testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), data,
                                      testing::sample_records(1));
}

std::string override_path(std::string_view folder, std::string_view rel) {
  return fmt::format("AnimGroupOverride\\{}\\{}", folder, rel);
}

// A Data folder with override configurations beside the sample game.
class AnimOverrides : public ::testing::Test {
 protected:
  fs::path data = fresh_folder();
  fs::path top = data / "meshes" / "AnimGroupOverride";
  std::unique_ptr<testing::CookedGame> cooked = plugin_game();
  ziz::testing::CapturingSink sink;

  void SetUp() override {
    FileSettings s;
    s.roots = {data};
    set_file_settings(std::move(s));
  }
  void TearDown() override {
    set_file_settings({});
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  std::vector<std::string> messages(log::Level level) const {
    std::vector<std::string> out;
    for (const log::Event& e : sink.events(ANIM_OVERRIDE_LOG, level)) out.push_back(ziz::testing::field_text(e, "message"));
    return out;
  }
  // The main tree: configurations, folders and one broken file of each kind.
  void main_tree() {
    put(top / "Everyone" / "_male" / "idle.kf");
    put(top / "Everyone" / "_1stperson" / "aim.kf");
    put(top / "Everyone" / "shared.kf");
    put(top / "Raider" / "attack_1.kf");
    put(top / "Raider" / "attack_2.kf");
    put(top / "Raider" / "walk_1.kf");
    put(top / "Raider" / "walk_2.kf");
    put(top / "Raider" / "chances.txt", "attack_1=1\nattack_2=3\nwalk_1=2\nwalk_2=2\n");
    put(top / "Raider" / "Nested" / "nested.kf");
    put(top / "Hidden" / "x.mohidden" / "a.kf");
    put(top / "Plugin" / "p.kf");
    put(top / "10_main.json",
        R"([
          {"folder": "Everyone"},
          {"folder": "/raider/", "form": ["0x1001", -1, "zz"], "priority": 5},
          {"folder": "Raider\\Nested", "form": 4097, "priority": 1},
          {"folder": "Hidden"},
          {"folder": "Plugin", "mod": "Missing.esp", "form": 1},
          {"folder": "Plugin", "mod": "mod.esp", "form": "nothex"},
          {"folder": "Plugin", "mod": "MOD.ESP", "form": ["0x12", 18], "condition": "  ", "pollCondition": true,
           "priority": 5.0},
          {"form": 1},
          7
        ])");
    put(top / "20_bad.json", "{ not json");
    put(top / "30_scalar.json", "42");
    put(top / "40_bom.JSON", "\xEF\xBB\xBF\xEF\xBB\xBF \n {\"folder\": \"Everyone\", \"condition\": \"0\", \"priority\": -2}");
    put(top / "50_blank.json", " \n\t ");
    put(top / "readme.txt", "[]");
  }
};

TEST_F(AnimOverrides, NothingLoadsWithoutRootsThenLoadsOnce) {
  main_tree();
  set_file_settings({});
  Game g = cooked->new_game();
  load_anim_overrides(g);
  apply_anim_overrides(g, RAIDER);
  EXPECT_FALSE(g.anim_overrides.loaded);
  EXPECT_TRUE(g.anim_overrides.table.empty());
  FileSettings s;
  s.roots = {data};
  set_file_settings(std::move(s));
  load_anim_overrides(g);
  EXPECT_TRUE(g.anim_overrides.loaded);
  EXPECT_EQ(g.anim_overrides.table.size(), 5U);
  // Files added later are not seen.
  put(top / "60_late.json", R"({"folder": "Plugin"})");
  load_anim_overrides(g);
  EXPECT_EQ(g.anim_overrides.table.size(), 5U);
}

TEST_F(AnimOverrides, ConfigurationLoadsWithItsMessages) {
  main_tree();
  Game g = cooked->new_game();
  load_anim_overrides(g);
  const std::vector<AnimOverrideEntry>& t = g.anim_overrides.table;
  ASSERT_EQ(t.size(), 5U);

  EXPECT_EQ(t[0].folder, "Everyone");
  EXPECT_TRUE(t[0].forms.empty());
  EXPECT_EQ(t[0].scan->third_files,
            (std::vector<std::string>{override_path("Everyone", "shared.kf"), override_path("Everyone", "_male\\idle.kf")}));
  EXPECT_EQ(t[0].scan->first_files, (std::vector<std::string>{override_path("Everyone", "shared.kf"),
                                                                override_path("Everyone", "_1stperson\\aim.kf")}));

  // The folder keeps its letter case; its scan leaves the nested folder out.
  EXPECT_EQ(t[1].folder, "raider");
  EXPECT_EQ(t[1].forms, (std::vector<FormId>{RAIDER}));
  EXPECT_EQ(t[1].priority, 5);
  EXPECT_TRUE(t[1].scan->third_files.empty());
  ASSERT_EQ(t[1].scan->third_sets.size(), 2U);
  EXPECT_EQ(t[1].scan->third_sets[0].size(), 2U);
  EXPECT_EQ(t[1].scan->third_sets[0][0].path, override_path("raider", "attack_1.kf"));

  EXPECT_EQ(t[2].scan->third_files, (std::vector<std::string>{override_path("Raider\\Nested", "nested.kf")}));

  // "mod" moves both ids into the plugin's slot; the blank condition counts
  // as none, so the poll flag falls; a fraction is no priority.
  EXPECT_EQ(t[3].forms, (std::vector<FormId>{0x03000012, 0x03000012}));
  EXPECT_EQ(t[3].condition, std::nullopt);
  EXPECT_FALSE(t[3].poll_condition);
  EXPECT_EQ(t[3].priority, 0);

  EXPECT_EQ(t[4].condition, "0");
  EXPECT_EQ(t[4].priority, -2);
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].ordinal, i);

  const std::vector<std::string> warnings = messages(log::Level::warn);
  ASSERT_EQ(warnings.size(), 6U);
  EXPECT_EQ(warnings[0], "AnimGroupOverride: 10_main.json: an entry for mod.esp without a form");
  EXPECT_EQ(warnings[1], "AnimGroupOverride: 10_main.json: an entry without a folder");
  EXPECT_EQ(warnings[2], "AnimGroupOverride: 10_main.json: an entry without a folder");
  EXPECT_TRUE(warnings[3].starts_with("AnimGroupOverride: 20_bad.json: ")) << warnings[3];
  EXPECT_EQ(warnings[4], "AnimGroupOverride: 30_scalar.json: not a list of entries");
  EXPECT_EQ(warnings[5], "AnimGroupOverride: 10_main.json: folder Hidden has no animation files");
  EXPECT_EQ(messages(log::Level::debug),
            (std::vector<std::string>{"AnimGroupOverride: 10_main.json: Missing.esp is not loaded"}));
  EXPECT_EQ(messages(log::Level::info), (std::vector<std::string>{"AnimGroupOverride: 5 entries from 5 files"}));
}

// A key that stands twice in an entry is one key with its last value, as
// every reader of mods' JSON files takes it.
TEST_F(AnimOverrides, RepeatedKeysTakeTheirLastValue) {
  put(top / "Everyone" / "idle.kf");
  put(top / "twice.json", R"({"folder": "Nowhere", "priority": 1, "folder": "Everyone", "priority": 7})");
  Game g = cooked->new_game();
  load_anim_overrides(g);
  ASSERT_EQ(g.anim_overrides.table.size(), 1U);
  EXPECT_EQ(g.anim_overrides.table[0].folder, "Everyone");
  EXPECT_EQ(g.anim_overrides.table[0].priority, 7);
  EXPECT_TRUE(messages(log::Level::warn).empty());
}

// Form ids: every "0x" and then every "0X" prefix dropped, spaces around
// and a "+" allowed, numbers by their low 32 bits; a negative number, a
// fraction, "0x" after "0X" and a text that is no number name none.
TEST_F(AnimOverrides, FormIdsByTheirTextOrNumber) {
  put(top / "Raider" / "walk_1.kf");
  put(top / "a.json", R"([{"folder": "Raider", "form": [" 0x0x0X1001 ", "+1001", "0X0x1001", 1.5, -1,
                                                        4294971393, "zz", "0x"]}])");
  Game g = cooked->new_game();
  load_anim_overrides(g);
  ASSERT_EQ(g.anim_overrides.table.size(), 1U);
  EXPECT_EQ(g.anim_overrides.table[0].forms, (std::vector<FormId>{RAIDER, RAIDER, RAIDER}));
}

TEST_F(AnimOverrides, APluginPastSlot254FormsNoId) {
  snap::GameData d = testing::sample_game_data();
  d.plugin_names.assign(256, "filler.esp");
  d.plugin_names[3] = "Low.esp";
  d.plugin_names[255] = "High.esp";
  auto many = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(), d,
                                           testing::sample_records(1));
  put(top / "Plugin" / "p.kf");
  put(top / "a.json", R"([{"folder": "Plugin", "mod": "High.esp", "form": 1},
                          {"folder": "Plugin", "mod": "low.esp", "form": 1}])");
  Game g = many->new_game();
  load_anim_overrides(g);
  ASSERT_EQ(g.anim_overrides.table.size(), 1U);
  EXPECT_EQ(g.anim_overrides.table[0].forms, (std::vector<FormId>{0x03000001}));
  EXPECT_EQ(messages(log::Level::debug),
            (std::vector<std::string>{"AnimGroupOverride: a.json: High.esp is not loaded"}));
}

TEST_F(AnimOverrides, TableAddAppendsOnceAndOnlyToListedRows) {
  main_tree();
  Game g = cooked->new_game();
  anim_override_table_add(g, RAIDER, 0x2000);
  anim_override_table_add(g, RAIDER, 0x2000);
  EXPECT_TRUE(g.anim_overrides.table[0].forms.empty());
  EXPECT_EQ(g.anim_overrides.table[1].forms, (std::vector<FormId>{RAIDER, 0x2000}));
  EXPECT_EQ(g.anim_overrides.table[2].forms, (std::vector<FormId>{RAIDER, 0x2000}));
  EXPECT_EQ(g.anim_overrides.table[3].forms, (std::vector<FormId>{0x03000012, 0x03000012}));
}

std::vector<std::string> paths_of(const AnimFileList& list) { return {list.begin(), list.end()}; }

// The raider: the row for everyone, its own two sets (priority 5) and the
// nested folder (priority 1), in priority order.
TEST_F(AnimOverrides, ChoicesPerActorAndViewArePickedOnceAndKept) {
  main_tree();
  GameConfig config = GameConfig::conversion();
  config.seed = 7;
  Game g = cooked->new_game(config);
  apply_anim_overrides(g, RAIDER);
  const AnimOverrideState& s = g.anim_overrides;
  EXPECT_EQ(s.matched_entries.at(RAIDER), (std::vector<std::size_t>{0, 1, 2}));
  const std::vector<std::string> third = paths_of(s.override_files.at({RAIDER, 0}));
  ASSERT_EQ(third.size(), 5U);
  EXPECT_EQ(third[0], override_path("Everyone", "shared.kf"));
  EXPECT_EQ(third[1], override_path("Everyone", "_male\\idle.kf"));
  EXPECT_EQ(third[2], override_path("Raider\\Nested", "nested.kf"));
  EXPECT_TRUE(third[3] == override_path("raider", "attack_1.kf") || third[3] == override_path("raider", "attack_2.kf"));
  EXPECT_TRUE(third[4] == override_path("raider", "walk_1.kf") || third[4] == override_path("raider", "walk_2.kf"));
  // Picks pinned by the seed.
  EXPECT_EQ(third[3], override_path("raider", PINNED_ATTACK));
  EXPECT_EQ(third[4], override_path("raider", PINNED_WALK));
  const std::vector<std::string> first = paths_of(s.override_files.at({RAIDER, 1}));
  EXPECT_EQ(first.size(), 5U);
  ASSERT_TRUE(s.choices.contains(RAIDER));
  EXPECT_EQ(s.choices.at(RAIDER).ordinals, (std::vector<std::uint64_t>{0, 2, 1}));
  EXPECT_EQ(s.choices.at(RAIDER).picks.size(), 4U);
  ASSERT_EQ(s.choices.at(RAIDER).weapon, std::nullopt);

  // Unchanged: the same files and no draw.
  const ChaCha8 before = g.anim_rng;
  apply_anim_overrides(g, RAIDER);
  EXPECT_EQ(g.anim_rng, before);
  EXPECT_EQ(g.anim_overrides.override_files.at({RAIDER, 0}), third);

  // Someone else matches only the row for everyone and meets no set.
  apply_anim_overrides(g, PLAYER_REF);
  EXPECT_EQ(g.anim_overrides.override_files.at({PLAYER_REF, 0}),
            (std::vector<std::string>{override_path("Everyone", "shared.kf"), override_path("Everyone", "_male\\idle.kf")}));
  EXPECT_FALSE(g.anim_overrides.choices.contains(PLAYER_REF));
  EXPECT_EQ(g.anim_rng, before);

  // An equipped weapon changes the facts: every pick is drawn again.
  sim::RefState* raider = *sim::ref_mut(g.sim, RAIDER);
  ASSERT_TRUE(raider->inventory);
  sim::ItemExtra equipped;
  equipped.equipped = true;
  sim::insert_items(*raider->inventory, sample::PISTOL, 1, equipped);
  sim::sync_equipped_index(*raider->inventory, sample::PISTOL);
  apply_anim_overrides(g, RAIDER);
  EXPECT_NE(g.anim_rng, before);
  EXPECT_EQ(g.anim_overrides.choices.at(RAIDER).weapon, sample::PISTOL);
}

// Many rows naming one large folder: the table and every actor's lists stop
// at the file limit of a view, with one warning, and the rows after it are
// left out. A file of both views counts once in each.
TEST_F(AnimOverrides, TheTableHoldsABoundedNumberOfFiles) {
  constexpr std::size_t FILES = 200, ROWS = 400;
  for (std::size_t i = 0; i < FILES; ++i) put(top / "Big" / fmt::format("animation_{:04}.kf", i));
  put(top / "Small" / "one.kf");
  std::string rows = "[";
  for (std::size_t i = 0; i < ROWS; ++i) rows += R"({"folder": "Big"}, )";
  rows += R"({"folder": "Small"}])";
  put(top / "rows.json", rows);
  Game g = cooked->new_game();
  for (FormId actor = RAIDER; actor < RAIDER + 4; ++actor) apply_anim_overrides(g, actor);
  const std::size_t kept = ANIM_OVERRIDE_FILE_LIMIT / FILES;
  const AnimOverrideState& s = g.anim_overrides;
  ASSERT_EQ(s.table.size(), kept);
  EXPECT_EQ(s.table.back().folder, "Big");
  for (FormId actor = RAIDER; actor < RAIDER + 4; ++actor) {
    EXPECT_EQ(s.override_files.at({actor, 0}).size(), kept * FILES);
    EXPECT_EQ(s.override_files.at({actor, 1}).size(), kept * FILES);
  }
  EXPECT_EQ(messages(log::Level::warn),
            (std::vector<std::string>{fmt::format("AnimGroupOverride: rows.json: folder Big and the entries after "
                                                  "it are left out: the table holds at most {} animation files for "
                                                  "each view",
                                                  ANIM_OVERRIDE_FILE_LIMIT)}));
}

// The bytes the actors' override lists hold: each list's runs and each
// path counted once, however many actors hold that very list or string.
std::size_t held_bytes(const AnimOverrideState& s) {
  std::unordered_set<const void*> seen;
  std::size_t bytes = 0;
  for (const auto& [key, list] : s.override_files) {
    const std::span<const AnimFileList::Run> runs = AnimFileListProbe::runs(list);
    if (!seen.insert(runs.data()).second) continue;
    bytes += runs.size_bytes();
    for (const std::string& path : list)
      if (seen.insert(&path).second) bytes += sizeof(std::string) + path.capacity();
  }
  return bytes;
}

// References refreshed one after another share the table's file lists: 40
// of them hold what one holds, from a configuration of one short row naming
// a folder of more files than half the limit (each in both views, kept
// whole) and from one of many rows naming a small folder.
TEST_F(AnimOverrides, RefreshedReferencesShareTheTablesLists) {
  constexpr std::size_t ACTORS = 40;
  struct SharingCase {
    std::size_t files, rows;
  };
  for (const SharingCase c : {SharingCase{ANIM_OVERRIDE_FILE_LIMIT / 2 + 1, 1}, SharingCase{8, 300}}) {
    SCOPED_TRACE(::testing::Message() << c.files << " files, " << c.rows << " rows");
    const std::size_t warned = messages(log::Level::warn).size();
    fs::remove_all(top);
    for (std::size_t i = 0; i < c.files; ++i) put(top / "Folder" / fmt::format("animation_{:05}.kf", i));
    std::string rows = "[";
    for (std::size_t i = 0; i < c.rows; ++i) rows += i == 0 ? R"({"folder":"Folder"})" : R"(, {"folder":"Folder"})";
    put(top / "rows.json", rows + "]");
    Game g = cooked->new_game();
    const auto refresh = [&](FormId actor) {
      const std::vector<script::ScriptValue> none;
      (void)call_function_by_name(g, CommandContext{}, "refreshanimdata", true, actor, none);
      for (std::uint8_t view = 0; view < 2; ++view) {
        const auto list = g.anim_overrides.override_files.find({actor, view});
        ASSERT_NE(list, g.anim_overrides.override_files.end());
        ASSERT_EQ(list->second.size(), c.files * c.rows);
      }
    };
    refresh(RAIDER);
    const std::size_t one = held_bytes(g.anim_overrides);
    for (FormId actor = RAIDER + 1; actor < RAIDER + ACTORS; ++actor) refresh(actor);
    EXPECT_EQ(g.anim_overrides.override_files.size(), 2 * ACTORS);
    EXPECT_EQ(held_bytes(g.anim_overrides), one);
    EXPECT_EQ(messages(log::Level::warn).size(), warned);
  }
}

TEST_F(AnimOverrides, AConditionThatFailsIsReportedOnceAndMatchesNot) {
  put(top / "Everyone" / "shared.kf");
  put(top / "a.json", R"([{"folder": "Everyone", "condition": "((( nonsense"},
                          {"folder": "Everyone", "condition": "((( nonsense"},
                          {"folder": "Everyone", "condition": "1", "pollCondition": true}])");
  Game g = cooked->new_game();
  apply_anim_overrides(g, RAIDER);
  apply_anim_overrides(g, RAIDER);
  const std::vector<std::string> warnings = messages(log::Level::warn);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_TRUE(warnings[0].starts_with("AnimGroupOverride: Everyone: condition ((( nonsense: ")) << warnings[0];
  // The polled row adds its files but is not listed among the matches.
  EXPECT_TRUE(g.anim_overrides.matched_entries.at(RAIDER).empty());
  EXPECT_EQ(g.anim_overrides.override_files.at({RAIDER, 0}),
            (std::vector<std::string>{override_path("Everyone", "shared.kf")}));
}

// Inside a row's condition, HasKeyword with only a keyword asks about the
// reference written before it; without one it answers 0.
TEST_F(AnimOverrides, HasKeywordWithOnlyAKeywordAsksTheConditionsReference) {
  put(top / "Everyone" / "shared.kf");
  put(top / "Mark" / "marked.kf");
  put(top / "a.json", R"([{"folder": "Everyone", "condition": "player.HasKeyword \"Heavy\""},
                          {"folder": "Mark", "condition": "HasKeyword \"heavy\""}])");
  struct Case {
    const char* name;
    bool keyword;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"the player has it", true, {override_path("Everyone", "shared.kf")}},
      {"the player lacks it", false, {}},
  };
  for (const Case& c : cases) {
    Game g = cooked->new_game();
    if (c.keyword)  // the raider too: the row that names no reference still does not apply to it
      for (FormId who : {PLAYER_REF, RAIDER}) g.form_keywords[resolve_form_id(g, who).value_or(who)].insert("heavy");
    apply_anim_overrides(g, RAIDER);
    auto it = g.anim_overrides.override_files.find({RAIDER, 0});
    const std::vector<std::string> got =
        it == g.anim_overrides.override_files.end() ? std::vector<std::string>{}
                                                    : std::vector<std::string>(it->second.begin(), it->second.end());
    EXPECT_EQ(got, c.files) << c.name;
    EXPECT_TRUE(messages(log::Level::warn).empty()) << c.name;  // both conditions compile and run
  }
}

TEST_F(AnimOverrides, IdsAddedWhileTheTableIsOutSurviveItsReturn) {
  main_tree();
  Game g = cooked->new_game();
  load_anim_overrides(g);
  // What a condition script meets: the flag up, the table out of the state.
  g.anim_overrides.in_condition = true;
  anim_override_table_add(g, RAIDER, 0x2000);
  EXPECT_EQ(g.anim_overrides.table[1].forms, (std::vector<FormId>{RAIDER}));
  g.anim_overrides.in_condition = false;
  apply_anim_overrides(g, PLAYER_REF);
  EXPECT_EQ(g.anim_overrides.table[1].forms, (std::vector<FormId>{RAIDER, 0x2000}));
  EXPECT_TRUE(g.anim_overrides.deferred_adds.empty());
}

TEST_F(AnimOverrides, BothViewsEmptyRemovesTheActorsFiles) {
  put(top / "Everyone" / "shared.kf");
  put(top / "a.json", R"({"folder": "Everyone", "form": 1})");
  Game g = cooked->new_game();
  load_anim_overrides(g);
  g.anim_overrides.override_files[{RAIDER, 0}] = {"old.kf"};
  apply_anim_overrides(g, RAIDER);
  EXPECT_FALSE(g.anim_overrides.override_files.contains({RAIDER, 0}));
  EXPECT_TRUE(g.anim_overrides.matched_entries.at(RAIDER).empty());
}

}  // namespace
}  // namespace ziz::game
