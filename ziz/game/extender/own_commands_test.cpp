#include "ziz/game/extender/own_commands.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/form_list_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace {

using script::CommandResult;
using script::ScriptValue;
using testing::compiled_script;
using testing::DataGame;
using testing::DataParts;

constexpr FormId LIST = 0x7300, A = 0x7301, B = 0x7302, C = 0x7303, D = 0x7304;
constexpr FormId SCRIPT = 0x7310, QUEST = 0x7311;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string s) { return CommandResult{ScriptValue::str(std::move(s))}; }

DataParts parts() {
  DataParts p;
  p.data.plugin_names = {"FalloutNV.esm", "Mod.esp"};
  p.set_type(LIST, "FLST");
  p.add_script(SCRIPT, compiled_script("QuestScript", {{0, "Count", false}, {1, "Target", false}, {2, "Text", false}}));
  p.data.quests[QUEST].script = SCRIPT;
  p.data.quests[QUEST].objectives[20] = {};
  p.data.quests[QUEST].objectives[10] = {};
  return p;
}

class OwnCommands : public ::testing::Test {
 protected:
  OwnCommands() : g(parts()) { form_list_mut(g.game, LIST) = {A, B, C}; }
  CommandResult call(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0), args);
  }
  FormList list() { return form_list_mut(g.game, LIST); }
  DataGame g;
};

TEST_F(OwnCommands, LoadOrder) {
  EXPECT_EQ(call("getnumloadedmods", {}), num(2));
  EXPECT_EQ(call("getnthmodname", {ScriptValue::num(1)}), str("Mod.esp"));
  EXPECT_EQ(call("getnthmodname", {ScriptValue::num(2)}), str(""));
  EXPECT_EQ(call("getnthmodname", {ScriptValue::num(-1)}), str(""));
}

TEST_F(OwnCommands, FormListEdits) {
  const ScriptValue list_arg = ScriptValue::ref(LIST);
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::ref(D), ScriptValue::num(100)}), num(3));
  EXPECT_EQ(list(), (FormList{A, B, C, D}));
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::ref(D), ScriptValue::num(-1)}), num(-1));
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::ref(D), ScriptValue::num(0), ScriptValue::num(1)}), num(-1));
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::ref(A), ScriptValue::num(-2)}), num(4));
  EXPECT_EQ(call("listaddform", {list_arg, ScriptValue::num(0)}), num(-1));
  EXPECT_EQ(list(), (FormList{A, B, C, D, A}));
  EXPECT_EQ(call("listgetformindex", {list_arg, ScriptValue::ref(A)}), num(0));
  EXPECT_EQ(call("listremoveform", {list_arg, ScriptValue::ref(A)}), num(0));
  EXPECT_EQ(call("listgetnthform", {list_arg, ScriptValue::num(1)}), ref(C));
  EXPECT_EQ(call("listgetnthform", {list_arg, ScriptValue::num(9)}), ref(0));
  EXPECT_EQ(call("listremoventhform", {list_arg}), ref(A));
  EXPECT_EQ(call("listremoventhform", {list_arg, ScriptValue::num(0)}), ref(B));
  EXPECT_EQ(list(), (FormList{C, D}));
  EXPECT_EQ(call("listclear", {list_arg}), num(0));
  EXPECT_EQ(call("listremoventhform", {list_arg}), ref(0));
  EXPECT_EQ(call("listgetformindex", {list_arg, ScriptValue::ref(A)}), num(-1));
}

TEST_F(OwnCommands, QuestScriptVariables) {
  const ScriptValue quest = ScriptValue::ref(QUEST);
  EXPECT_EQ(call("hasvariable", {ScriptValue::str("count"), quest}), num(1));
  EXPECT_EQ(call("hasvariable", {ScriptValue::str("missing"), quest}), num(0));
  EXPECT_EQ(call("setvariable", {ScriptValue::str("COUNT"), ScriptValue::num(0.5), quest}), num(0));
  EXPECT_EQ(call("getvariable", {ScriptValue::str("count"), quest}), num(0.5));
  EXPECT_EQ(call("getrefvariable", {ScriptValue::str("count"), quest}), ref(0));
  EXPECT_EQ(call("setrefvariable", {ScriptValue::str("target"), ScriptValue::ref(A), quest}), num(0));
  EXPECT_EQ(call("getvariable", {ScriptValue::str("target"), quest}), num(A));
  EXPECT_EQ(call("getrefvariable", {ScriptValue::str("target"), quest}), ref(A));
  EXPECT_EQ(call("getstringvariable", {ScriptValue::str("text"), quest}), str(""));
  EXPECT_EQ(call("setstringvariable", {ScriptValue::str("text"), ScriptValue::str("hello"), quest}), num(0));
  EXPECT_EQ(call("getstringvariable", {ScriptValue::str("text"), quest}), str("hello"));
  const std::size_t strings = g.game.arrays.strings.size();
  EXPECT_EQ(call("setstringvariable", {ScriptValue::str("text"), ScriptValue::str("again"), quest}), num(0));
  EXPECT_EQ(g.game.arrays.strings.size(), strings);  // the string it names is replaced
  EXPECT_EQ(call("getstringvariable", {ScriptValue::str("text"), quest}), str("again"));
  // Without the quest's script the neutral answers.
  EXPECT_EQ(call("getrefvariable", {ScriptValue::str("target")}), ref(0));
  EXPECT_EQ(call("getarrayvariable", {ScriptValue::str("target")}), CommandResult{ScriptValue::array(0)});
  EXPECT_EQ(call("getvariable", {ScriptValue::str("count")}, QUEST), num(0.5));  // the receiver's quest
}

TEST_F(OwnCommands, QuestObjectivesAndFactionRanks) {
  g.game.rank_titles[{A, 1}] = "Boss";
  EXPECT_EQ(call("getnthfactionrankname", {ScriptValue::ref(A), ScriptValue::num(1)}), str("Boss"));
  EXPECT_EQ(call("getnthfactionrankname", {ScriptValue::ref(A), ScriptValue::num(1), ScriptValue::num(1)}), str(""));
  EXPECT_EQ(call("getnumranks", {ScriptValue::ref(A)}), num(0));
  EXPECT_EQ(call("getquestobjectivecount", {ScriptValue::ref(QUEST)}), num(2));
  EXPECT_EQ(call("getnthquestobjective", {ScriptValue::ref(QUEST), ScriptValue::num(1)}), num(20));
  EXPECT_EQ(call("getnthquestobjective", {ScriptValue::ref(QUEST), ScriptValue::num(2)}), num(-1));
  EXPECT_EQ(call("getnthquestobjective", {ScriptValue::ref(QUEST)}), num(-1));
  const CommandResult names = call("getfactionranknames", {ScriptValue::ref(A)});
  const auto* array = std::get<ScriptValue>(names.v).as_array();
  ASSERT_NE(array, nullptr);
  EXPECT_NE(array->id, 0u);  // an empty array, never array id 0
}

TEST_F(OwnCommands, NamesAndCellsOfForms) {
  g.game.name_edits.insert_or_assign(A, "Thing");
  EXPECT_EQ(call("getname", {ScriptValue::ref(A)}), str("Thing"));
  EXPECT_EQ(call("getname", {}, A), str("Thing"));
  EXPECT_EQ(call("getparentcell", {ScriptValue::ref(testing::sample::ROCK_REF)}), ref(0));  // receiver only
  EXPECT_EQ(call("getparentcell", {}, testing::sample::ROCK_REF), ref(testing::sample::CELL));
  EXPECT_EQ(call("getparentcellowner", {}, testing::sample::ROCK_REF), ref(0));
  g.game.owning_rank_overrides.insert_or_assign(testing::sample::ROCK_REF, 3);
  EXPECT_EQ(call("getowningfactionrequiredrank", {}, testing::sample::ROCK_REF), num(3));
  EXPECT_EQ(call("getowningfactionrequiredrank", {ScriptValue::ref(testing::sample::ROCK_REF)}), num(0));
  EXPECT_EQ(call("isscripted", {ScriptValue::ref(A)}), num(0));
  g.game.script_overrides.insert_or_assign(A, SCRIPT);
  EXPECT_EQ(call("getscript", {ScriptValue::ref(A)}), ref(SCRIPT));
  EXPECT_EQ(call("isscripted", {ScriptValue::ref(A)}), num(1));
  EXPECT_EQ(call("getsomething", {}), CommandResult{CommandResult::NotMine{}});
}

}  // namespace
}  // namespace ziz::game
