/*
 * Exercises the lookup of script variables by name and the carrying of saved variables into a
 * reference's instance. Each test builds its own game from the same parts: two plugins, a script
 * with a deliberately oversized index, a second script, one reference whose base has a script and
 * one whose base is given none. The conversion tests check the return value, the report counts and
 * the values that end up in the instance, so a change to a reason's wording shows up here too.
 */
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/convert/script_vars.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/mod_index.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using save::ScriptVarValue;
using testing::compiled_script;
using testing::DataGame;
using testing::DataParts;
using testing::sample::CELL;

constexpr FormId SCRIPT = 0x9100, QUEST = 0x9200, BASE = 0x9300, REF = 0x9400, BARE_REF = 0x9401;
constexpr FormId SECOND_SCRIPT = 0x01009101;  // of the second plugin

// The flag after a variable's name marks it as an integer: "Count" keeps whole numbers only, while
// "ratio" and "other" keep fractions.
DataParts parts() {
  DataParts p;
  // A plugin's position gives the top byte of its form IDs: "Mod.esp" is at position 1, hence
  // 0x01009101 for the second script.
  p.data.plugin_names = {"FalloutNV.esm", "Mod.esp"};
  // A damaged plugin's declaration past 16 bits names no variable.
  p.add_script(SCRIPT, compiled_script("RefScript", {{0, "Count", true},
                                                     {1, "target", false},
                                                     {2, "ratio", false},
                                                     {0x10000, "wide", false}}));
  p.add_script(SECOND_SCRIPT, compiled_script("Second", {{0, "other", false}}));
  p.data.base_scripts = {{BASE, SCRIPT}};
  p.place(REF, BASE, "REFR", CELL);
  // This base has no entry in `base_scripts`, so the reference has no script to fall back on.
  p.place(BARE_REF, testing::sample::ROCK, "REFR", CELL);
  return p;
}

TEST(ScriptVars, ByNameDeclaredFirstThenAdded) {
  DataGame g(parts());
  Game& game = g.game;
  // The empty name still takes up position 0, and "count" clashes with the declared "Count" when
  // case is ignored.
  game.jip10.added_vars[SCRIPT] = {"", "Extra", "count"};
  game.jip10.added_vars[0x9999] = {"Only"};
  const InstanceOwner owner = InstanceOwner::quest(QUEST);
  // The declared index 0 wins over the added "count", which would have been 0x8002.
  EXPECT_EQ(script_var_by_name(game, "COUNT", owner, SCRIPT), (VarAddress{owner, SCRIPT, 0}));
  // Added variables are numbered from 0x8000 by position, so "Extra" at position 1 gives 0x8001.
  EXPECT_EQ(script_var_by_name(game, "extra", owner, SCRIPT), (VarAddress{owner, SCRIPT, 0x8001}));
  // No script 0x9999 is declared in the parts; its added names are found all the same.
  EXPECT_EQ(script_var_by_name(game, "only", owner, 0x9999), (VarAddress{owner, 0x9999, 0x8000}));
  EXPECT_EQ(script_var_by_name(game, "", owner, SCRIPT), std::nullopt);  // an empty entry never matches
  EXPECT_EQ(script_var_by_name(game, "counts", owner, SCRIPT), std::nullopt);
  // The name is declared, but at 0x10000, which does not fit a 16-bit index.
  EXPECT_EQ(script_var_by_name(game, "wide", owner, SCRIPT), std::nullopt);
}

TEST(ScriptVars, SavedVariablesAreCarriedOrLeftOutWithTheirReason) {
  DataGame g(parts());
  Game& game = g.game;
  // The save knows two plugins; the second is not loaded.
  const std::vector<std::string> save_plugins{"FalloutNV.esm", "Gone.esp"};
  // Plugins are matched by name, not position: the save's index 1 is "Gone.esp" and must not turn
  // into the game's "Mod.esp".
  const save::ModIndexMap mods = save::build_mod_index_map(save_plugins, game.data.plugin_names);
  const std::map<FormId, FormId> created{{0xFF000010, 0xFF000200}};

  save::ScriptExtra saved;
  saved.script = 0x01000001;  // of the plugin not loaded: the base's script stands in
  // Some indices repeat on purpose: a later value that is carried replaces an earlier one, and one
  // that is left out changes nothing.
  saved.variables = {
      {0, ScriptVarValue::of_number(4.75)},                // an integer variable
      {2, ScriptVarValue::of_number(INFINITY)},           // non-finite
      {1, ScriptVarValue::of_ref(std::nullopt)},          // the null reference
      {1, ScriptVarValue::of_ref(0)},                     // zero form id
      {1, ScriptVarValue::of_ref(0x01000ABC)},            // of the plugin not loaded
      {1, ScriptVarValue::of_ref(0xFF000010)},            // created, and found
      {1, ScriptVarValue::of_ref(0xFF000011)},            // created, not found
      {2, ScriptVarValue::of_unresolved()},
      {7, ScriptVarValue::of_number(1)},                  // not declared
      {0x10000, ScriptVarValue::of_number(1)},            // declared, but too large: not index 0
      {2, ScriptVarValue::of_ref(0x00000ABC)},
  };
  ReportCounts converted, left_out;
  EXPECT_TRUE(convert_saved_ref_vars(game, REF, saved, mods, created, "ref_script_vars", "ref_script_var", converted,
                                     left_out));
  // Four stores are counted: index 0 once, index 1 twice (null, then the created form) and index 2
  // once. With the seven left out below, they account for all eleven entries.
  EXPECT_EQ(converted, (ReportCounts{{"created_ref_script_vars", 1}, {"ref_script_vars", 4}}));
  EXPECT_EQ(left_out, (ReportCounts{{"ref_script_var: created form (0xFF)", 1},
                                    {"ref_script_var: form of a plugin not loaded", 1},
                                    {"ref_script_var: non-finite value", 1},
                                    {"ref_script_var: not declared in script", 2},
                                    {"ref_script_var: not in save form ID array", 1},
                                    {"ref_script_var: zero form ID", 1}}));
  const ScriptInstance& instance = game.instances.at(InstanceOwner::ref(REF));
  EXPECT_EQ(instance.script, SCRIPT);
  // 4.75 is cut to 4 by the integer variable, and index 1 holds the created form's new ID, not the
  // null stored before it.
  EXPECT_EQ(instance.vars, (std::map<std::uint16_t, script::Value>{{0, script::Value::num(4)},
                                                                    {1, script::Value::ref(0xFF000200)},
                                                                    {2, script::Value::ref(0xABC)}}));
}

TEST(ScriptVars, AReferenceWithoutScriptIsCountedOnce) {
  DataGame g(parts());
  Game& game = g.game;
  // The same list on both sides makes every form ID map to itself.
  const save::ModIndexMap mods = save::build_mod_index_map(game.data.plugin_names, game.data.plugin_names);
  save::ScriptExtra none;
  ReportCounts converted, left_out;
  EXPECT_FALSE(convert_saved_ref_vars(game, BARE_REF, none, mods, {}, "k", "c", converted, left_out));
  EXPECT_TRUE(left_out.empty());
  none.variables = {{0, ScriptVarValue::of_number(1)}, {1, ScriptVarValue::of_number(2)}};
  EXPECT_FALSE(convert_saved_ref_vars(game, BARE_REF, none, mods, {}, "k", "c", converted, left_out));
  // Two variables add a single count, and the earlier call without variables added none.
  EXPECT_EQ(left_out, (ReportCounts{{"c: reference has no script in load order", 1}}));
  // A saved script of a loaded plugin wins over the base's.
  save::ScriptExtra other;
  other.script = SECOND_SCRIPT;
  other.variables = {{0, ScriptVarValue::of_number(1.5)}};
  converted.clear();
  EXPECT_TRUE(convert_saved_ref_vars(game, REF, other, mods, {}, "k", "c", converted, left_out));
  // The fraction survives because index 0 is a float in the second script; the base's script has
  // the integer "Count" there.
  EXPECT_EQ(game.instances.at(InstanceOwner::ref(REF)).vars.at(0), script::Value::num(1.5));  // declared float
  EXPECT_TRUE(game.event_log.empty());
}

}  // namespace
}  // namespace ziz::game
