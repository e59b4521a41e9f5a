#include "ziz/game/convert/cosave.hpp"

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/convert_fixture.hpp"
#include "testing/cpu_time.hpp"
#include "testing/host_fixture.hpp"
#include "testing/nvse_writer.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/save/nvse/cosave.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::convert_sample;
using script::ScriptValue;

constexpr std::uint32_t EXTENDER = 0x1400, JIP = 0x2200, JG = 0x3100, SHOWOFF = 0x3C93;

save::CosaveChunk chunk(std::string_view type, std::uint32_t version, testing::Bytes data) {
  return testing::cosave_chunk(type, version, std::move(data));
}

// The co-save import run by itself on a fresh game, as the driver runs it
// after the change forms: the save's plugins are "FalloutNV.esm" and
// "Missing.esp", the load order "FalloutNV.esm" and "MyMod.esp".
class CosaveImport : public ::testing::Test {
 protected:
  std::unique_ptr<testing::CookedGame> cooked = testing::convert_cooked_game();
  Game game = cooked->new_game();
  save::NvseCosave cosave;
  std::vector<std::string> fos_plugins{"FalloutNV.esm", "Missing.esp"};
  std::vector<std::string> load_order{"FalloutNV.esm", "MyMod.esp"};
  std::map<FormId, FormId> created{{0xFF000010, 0xFF000801}};
  ReportCounts converted, left_out;

  void add(std::uint32_t base, save::CosaveChunk c) {
    for (save::CosavePlugin& p : cosave.plugins)
      if (p.opcode_base == base) {
        p.chunks.push_back(std::move(c));
        return;
      }
    cosave.plugins.push_back(save::CosavePlugin{base, {std::move(c)}});
  }
  void run() { import_cosave(game, cosave, fos_plugins, load_order, created, converted, left_out); }
};

TEST_F(CosaveImport, ExtenderArraysKeepListPositionsAndDropBadMapElements) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  save::CosaveArray list;
  list.id = 5;
  list.kind = save::CosaveArrayKind::Array;
  list.elements = {{0.0, 1.5}, {1.0, save::CosaveForm{0x00000A}}, {2.0, save::CosaveForm{0x0100000B}},
                   {3.0, save::CosaveForm{0xFF000010}}, {4.0, save::CosaveArrayRef{6}}, {5.0, save::CosaveArrayRef{9}}};
  save::CosaveArray map;
  map.id = 6;
  map.kind = save::CosaveArrayKind::Map;
  map.byte_list = {0, 0};
  map.elements = {{nan, 1.0}, {1.0, save::CosaveForm{0x0100000B}}, {2.0, std::string("two")}};
  save::CosaveArray zero = map;
  zero.id = 0;
  add(EXTENDER, chunk("RVRA", 2, testing::write_rvra(list)));
  add(EXTENDER, chunk("RVRA", 2, testing::write_rvra(map)));
  add(EXTENDER, chunk("RVRA", 2, testing::write_rvra(zero)));
  add(EXTENDER, chunk("RVRA", 2, {0x00, 0x01}));
  run();

  const script::ArrayEntry* a = script::array_get(game.arrays, 5);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->entries.size(), 6u);
  EXPECT_EQ(a->entries[0].second, ScriptValue::num(1.5));
  EXPECT_EQ(a->entries[1].second, ScriptValue::ref(0x00000A));
  // A form of the missing plugin keeps its place as a null reference.
  EXPECT_EQ(a->entries[2].first, script::ArrayKey(2.0));
  EXPECT_EQ(a->entries[2].second, ScriptValue::ref(0));
  EXPECT_EQ(a->entries[3].second, ScriptValue::ref(0xFF000801));
  EXPECT_EQ(a->entries[4].second, ScriptValue::array(6));
  EXPECT_EQ(a->entries[5].second, ScriptValue::ref(0));
  EXPECT_EQ(a->refs, 1u);  // no referencing plugin still counts one

  const script::ArrayEntry* m = script::array_get(game.arrays, 6);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->entries.size(), 1u);
  EXPECT_EQ(m->entries[0].second, ScriptValue::str("two"));
  EXPECT_EQ(m->refs, 2u);

  EXPECT_EQ(converted.at("cosave_arrays"), 2u);
  EXPECT_EQ(converted.at("cosave_array_elements"), 5u);
  EXPECT_EQ(left_out.at("cosave_array: zero array ID"), 1u);
  EXPECT_EQ(left_out.at("cosave_array: RVRA chunk malformed"), 1u);
  EXPECT_EQ(left_out.at("cosave_array_element: non-finite key"), 1u);
  EXPECT_EQ(left_out.at("cosave_array_element: form of a plugin not loaded"), 2u);
  EXPECT_EQ(left_out.at("cosave_array_element: child array not imported"), 1u);
}

TEST_F(CosaveImport, VariableKeysFollowTheirOwningPlugin) {
  struct Case {
    std::string name;
    std::uint8_t mod;
    const char* key;     // null: left out
    const char* reason;  // the left-out reason
  };
  const std::string long_name(100, 'V');
  const Case cases[] = {
      {"Counter", 0, "counter\x01" "falloutnv.esm", nullptr},
      {"_Shared", 1, "_shared", nullptr},
      {"Free", 0xFF, "free", nullptr},
      {long_name, 0xFF, nullptr, nullptr},
      {"*Temp", 0, nullptr, "temporary (*) variable not persisted"},
      {"Gone", 1, nullptr, "owning plugin not loaded"},
      {"Far", 7, nullptr, "owning mod index out of range"},
  };
  for (const Case& k : cases) {
    auto key = extender_variable_key(fos_plugins, load_order, k.name, k.mod);
    if (k.reason != nullptr) {
      ASSERT_TRUE(std::holds_alternative<OwnerError>(key)) << k.name;
      EXPECT_EQ(std::get<OwnerError>(key).reason, k.reason);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(key)) << k.name;
      EXPECT_EQ(std::get<std::string>(key), k.key ? std::string(k.key) : std::string(79, 'v'));
    }
  }
}

// Scripts read an imported variable under the key they make of its name:
// lower-cased first, then cut to 79 characters. Names whose lower case is
// longer than their upper case ("\u0130" lowers to two characters) or whose
// sigma is final only once cut must come out as the scripts spell them.
TEST_F(CosaveImport, ScriptsFindImportedVariablesByTheirNames) {
  // A game whose script library knows the extender functions.
  std::unique_ptr<testing::CookedGame> scripted = testing::host_cooked_game();
  Game scripted_game = scripted->new_game();
  std::string dotted_i = "_", sigma = "_", dotted_private;
  for (int i = 0; i < 78; ++i) dotted_i += "\u0130";
  for (int i = 0; i < 77; ++i) sigma += "\u0391";
  sigma += "\u03A3\u0391";
  for (int i = 0; i < 80; ++i) dotted_private += "\u0130";
  struct Case {
    std::string name;
    std::uint8_t mod;
    const char* unit;  // the reading script's unit
  };
  const Case cases[] = {
      {dotted_i, 0xFF, "console"},
      {sigma, 0xFF, "console"},
      {dotted_private, 0, "FalloutNV.esm"},
      {"Counter", 0, "FalloutNV.esm"},
  };
  std::vector<save::JipAuxVar> vars;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    vars.push_back({cases[i].name, {static_cast<double>(i + 1)}, 0x000014, cases[i].mod});
  add(JIP, chunk("JPAV", 10, testing::write_jpav(vars)));
  import_cosave(scripted_game, cosave, fos_plugins, load_order, created, converted, left_out);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    testing::HostRun reader(scripted_game, testing::host_unit(cases[i].unit));
    auto got = reader.eval(testing::x::call("AuxiliaryVariableGetFloat",
                                            {testing::x::str(cases[i].name), testing::x::num(0), testing::x::num(0x14)}));
    ASSERT_TRUE(got) << i << ": " << got.error().display();
    EXPECT_EQ(*got, ScriptValue::num(static_cast<double>(i + 1))) << i;
  }
}

TEST_F(CosaveImport, JipAuxVariablesRefMapsAndShowOffMaps) {
  save::JipAuxVar counter{"Counter", {1.0, save::CosaveForm{0x0100000B}, std::string("x")}, 0x000014, 0};
  save::JipAuxVar lost{"Lost", {save::CosaveForm{0x0100000B}}, 0x000014, 0};  // no value left: dropped silently
  save::JipAuxVar orphan{"Orphan", {1.0}, 0x01000020, 0};
  add(JIP, chunk("JPAV", 10, testing::write_jpav({counter, lost, orphan})));
  save::JipRefMap refmap{"_Seen", {{0x000020, 2.0}, {0x000010, 1.0}, {0x000020, 3.0}, {0, 4.0}}, 0};
  add(JIP, chunk("JPRM", 10, testing::write_jprm({refmap})));
  save::ShowOffStringMap scores{"Scores", {{"Alice", 1.0}, {"ALICE", 2.0}, {"Bob", std::string("b")}}, 0};
  save::ShowOffStringMap missing{"Other", {{"k", 1.0}}, 1};
  add(SHOWOFF, chunk("OSMS", 10, testing::write_osms({scores, missing})));
  add(JG, chunk("SMGJ", 1, testing::write_smgj({{"Caps Found", -1}, {"", 5}})));
  run();

  const auto& aux = game.arrays.jip.aux.at(0x000014);
  EXPECT_EQ(aux.size(), 1u);
  EXPECT_EQ(aux.at("counter\x01" "falloutnv.esm"),
            (std::vector<ScriptValue>{ScriptValue::num(1.0), ScriptValue::str("x")}));
  EXPECT_EQ(converted.at("cosave_jip_aux_vars"), 1u);
  EXPECT_EQ(converted.at("cosave_jip_aux_elements"), 2u);
  EXPECT_EQ(left_out.at("cosave_jip_aux_element: form of a plugin not loaded"), 2u);
  EXPECT_EQ(left_out.at("cosave_jip_aux: form of a plugin not loaded"), 1u);

  using Entry = std::pair<std::uint32_t, ScriptValue>;
  const auto& seen = game.arrays.jip.refmaps.at("_seen");
  EXPECT_EQ(std::vector<Entry>(seen.begin(), seen.end()),
            (std::vector<Entry>{{0x000010, ScriptValue::num(1.0)}, {0x000020, ScriptValue::num(3.0)}}));
  EXPECT_EQ(left_out.at("cosave_jip_refmap_entry: zero key form ID"), 1u);

  const auto& strmap = game.arrays.jip.strmaps.at("scores");
  ASSERT_EQ(strmap.size(), 2u);
  ASSERT_NE(strmap.find("alice"), nullptr);
  EXPECT_EQ(strmap.find("alice")->second, ScriptValue::num(2.0));
  EXPECT_FALSE(game.arrays.jip.strmaps.contains("other"));
  EXPECT_EQ(left_out.at("cosave_showoff_strmap: owning plugin not loaded"), 1u);

  EXPECT_EQ(game.extra_misc_stats.at("caps found"), -1.0);
  EXPECT_EQ(converted.at("cosave_jg_extra_misc_stats"), 1u);
}

TEST_F(CosaveImport, AddedScriptVariablesGoToScriptedQuests) {
  const save::JipAddedScriptVar form{"NewRef", save::jip_script_var_value(0x07), SCRIPTED_QUEST, 0};
  const save::JipAddedScriptVar number{"NewNum", save::jip_script_var_value(0x3FF0000000000000ull), SCRIPTED_QUEST, 0};
  const save::JipAddedScriptVar again{"newref", save::jip_script_var_value(0x4000000000000000ull), SCRIPTED_QUEST, 0};
  const save::JipAddedScriptVar unscripted{"Other", 1.0, SIDE_QUEST, 0};
  add(JIP, chunk("JPSV", 9, testing::write_jpsv({form, number, again, unscripted})));
  run();

  EXPECT_EQ(game.jip10.added_vars.at(QUEST_SCRIPT), (std::vector<std::string>{"NewRef", "NewNum"}));
  EXPECT_FALSE(game.jip10.added_vars.contains(SIDE_QUEST));
  EXPECT_EQ(converted.at("cosave_jip_added_script_vars"), 3u);
  EXPECT_EQ(left_out.at("cosave_jip_added_script_var: owner has no script in load order"), 1u);
}

// A variable of no name is a removed one: a later one of no name takes a
// place of its own instead of the first one's.
TEST_F(CosaveImport, AnAddedVariableOfNoNameFindsNoEarlierOne) {
  add(JIP, chunk("JPSV", 9,
                 testing::write_jpsv({{"", 1.0, SCRIPTED_QUEST, 0},
                                      {"", 2.0, SCRIPTED_QUEST, 0},
                                      {"Kept", 3.0, SCRIPTED_QUEST, 0}})));
  run();
  EXPECT_EQ(game.jip10.added_vars.at(QUEST_SCRIPT), (std::vector<std::string>{"", "", "Kept"}));
  EXPECT_EQ(converted.at("cosave_jip_added_script_vars"), 3u);
}

TEST_F(CosaveImport, DamagedAndUnknownChunksAreReportedAndTheRestImported) {
  // One byte too many makes every auxiliary variable unimported.
  testing::Bytes jpav = testing::write_jpav({{"Counter", {1.0}, 0x000014, 0}});
  jpav.push_back(0);
  add(JIP, chunk("JPAV", 10, jpav));
  add(JIP, chunk("JPLR", 9, testing::write_jplr({{0x10, 0x20, 0}, {0x11, 0x21, 0}})));
  add(SHOWOFF, chunk("SOAT", 1, testing::write_soat({{"t", 0, 0, 0x14, 0, 0}})));
  add(EXTENDER, chunk("SDOM", 1, testing::write_sdom({"Other.esm"})));
  add(EXTENDER, chunk("SVTS", 0, {}));
  add(0x4000, chunk("ABCD", 3, {}));
  add(JIP, save::CosaveChunk{{0x01, 'A', 'B', 'C'}, 1, {}});
  add(JG, chunk("SMGJ", 1, testing::write_smgj({{"Kills", 3}})));
  run();

  EXPECT_TRUE(game.arrays.jip.aux.empty());
  EXPECT_EQ(game.extra_misc_stats.at("kills"), 3.0);
  const ReportCounts expected = {
      {"cosave_chunk: 0x00001400/SDOM v1 unmapped", 1},
      {"cosave_chunk: 0x00002200/0x01414243 v1 unmapped", 1},
      {"cosave_chunk: 0x00004000/ABCD v3 unmapped", 1},
      {"cosave_jip_aux: JPAV chunk malformed", 1},
      {"cosave_jip_linked_ref: GameSnapshot does not persist linked references", 2},
      {"cosave_showoff_aux_timer: GameSnapshot does not persist aux timers", 1},
  };
  EXPECT_EQ(left_out, expected);
}

TEST_F(CosaveImport, TheCoSavePluginListReplacesTheSaves) {
  // The co-save lists "MyMod.esp" first: its forms' top byte 0 now means
  // load-order position 1.
  add(EXTENDER, chunk("SDOM", 0, testing::write_sdom({"MyMod.esp", "FalloutNV.esm"})));
  add(JIP, chunk("JPAV", 10, testing::write_jpav({{"_v", {save::CosaveForm{0x000123}}, 0x01000014, 0}})));
  run();
  EXPECT_EQ(game.arrays.jip.aux.at(0x000014).at("_v"), std::vector<ScriptValue>{ScriptValue::ref(0x01000123)});

  // A damaged list falls back to the save's.
  cosave.plugins.front().chunks.front() = chunk("SDOM", 0, {0x05});
  left_out.clear();
  game.arrays.jip.aux.clear();
  run();
  EXPECT_EQ(left_out.at("cosave_mod_list: SDOM chunk malformed; falling back to .fos plugin list"), 1u);
  EXPECT_EQ(left_out.at("cosave_jip_aux: form of a plugin not loaded"), 1u);
}

// Co-saves made to be as costly as their format allows: a reference map of
// 65,535 keys, most in descending order, and 98,303 added variables of one
// script, three times what its table holds. A sorted insert per map entry
// and a scan of the script's names per variable took a minute and more
// here; each imports in about a second under the sanitizers (the bound
// leaves room for a loaded machine).
constexpr double CRAFTED_SECONDS = 3.0;

double seconds_to(const std::function<void()>& work) {
  const auto started = ziz::testing::process_cpu_time();
  work();
  return std::chrono::duration<double>(ziz::testing::process_cpu_time() - started).count();
}

TEST_F(CosaveImport, ACraftedRefMapImportsInLinearTime) {
  using Entry = std::pair<std::uint32_t, ScriptValue>;
  save::JipRefMap descending{"_Big", {}, 0};
  for (std::uint32_t id = 0xFFFE; id >= 1; --id) descending.entries.push_back({id, double(id)});
  // A key again, later: its last value counts.
  descending.entries.push_back({0x0010, -1.0});
  add(JIP, chunk("JPRM", 10, testing::write_jprm({descending})));
  EXPECT_LT(seconds_to([&] { run(); }), CRAFTED_SECONDS);

  const auto& big = game.arrays.jip.refmaps.at("_big");
  const std::vector<Entry> map(big.begin(), big.end());
  ASSERT_EQ(map.size(), 0xFFFEu);
  for (std::uint32_t i = 0; i < map.size(); ++i) {
    const std::uint32_t id = i + 1;
    ASSERT_EQ(map[i], Entry(id, ScriptValue::num(id == 0x10 ? -1.0 : double(id)))) << i;
  }
  EXPECT_EQ(converted.at("cosave_jip_refmap_entries"), 0xFFFFu);
}

TEST_F(CosaveImport, CraftedAddedVariablesImportInLinearTime) {
  std::vector<save::JipAddedScriptVar> vars;
  for (std::uint32_t i = 0; i < 3 * 0x8000 - 1; ++i) {
    // An owner's run holds at most 65,535 records; another owner between
    // two runs of the quest's.
    if (i == 50000) vars.push_back({"Other", 1.0, SIDE_QUEST, 0});
    vars.push_back({fmt::format("Var{}", i), double(i), SCRIPTED_QUEST, 0});
  }
  // Names of the full table found again in another case.
  vars.push_back({"VAR7", 1.0, SCRIPTED_QUEST, 0});
  vars.push_back({"var32767", 1.0, SCRIPTED_QUEST, 0});
  add(JIP, chunk("JPSV", 9, testing::write_jpsv(vars)));
  EXPECT_LT(seconds_to([&] { run(); }), CRAFTED_SECONDS);

  const std::vector<std::string>& names = game.jip10.added_vars.at(QUEST_SCRIPT);
  ASSERT_EQ(names.size(), 0x8000u);
  EXPECT_EQ(names.front(), "Var0");
  EXPECT_EQ(names.back(), "Var32767");
  EXPECT_EQ(converted.at("cosave_jip_added_script_vars"), 0x8000u + 2);
  EXPECT_EQ(left_out.at("cosave_jip_added_script_var: added variable table full"), 2u * 0x8000 - 1);
}

}  // namespace
}  // namespace ziz::game
