#include "ziz/game/extender/nvse_plugins/nvse_plugins_commands.hpp"

#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/field_edits.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace {

using script::CommandResult;
using script::ScriptValue;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

constexpr FormId W1 = 0x00E00001, W2 = 0x00E00002, MISC = 0x00E00003, LIST = 0x00E00004, STATIC = 0x00E00005,
                 ARMOR = 0x00E00006, RACE = 0x00E00007, NPC = 0x00E00008;

testing::DataParts plugin_parts() {
  testing::DataParts p;
  p.set_type(W1, "WEAP");
  p.set_type(W2, "WEAP");
  p.set_type(MISC, "MISC");
  p.set_type(LIST, "FLST");
  p.set_type(STATIC, "STAT");
  p.set_type(ARMOR, "ARMO");
  p.set_type(RACE, "RACE");
  p.set_type(NPC, "NPC_");
  return p;
}

struct PluginGame : ::testing::Test {
  testing::DataGame g{plugin_parts()};
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  }
  ScriptValue array(std::vector<ScriptValue> values) {
    std::vector<script::ArrayElement> elements;
    for (std::size_t i = 0; i < values.size(); ++i)
      elements.emplace_back(script::ArrayKey(static_cast<double>(i)), std::move(values[i]));
    return ScriptValue::array(script::new_array(g.game.arrays, script::ArrayKind::List, std::move(elements)));
  }
  std::vector<ScriptValue> elements(const CommandResult& result) {
    std::vector<ScriptValue> out;
    const auto* v = std::get_if<ScriptValue>(&result.v);
    if (v == nullptr || !v->is_array()) return out;
    for (const auto& [key, value] : script::array_get(g.game.arrays, v->as_array()->id)->entries) out.push_back(value);
    return out;
  }
};

struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  CommandResult answer;
};

TEST_F(PluginGame, PluginQuestionsArithmeticAndRecordFields) {
  set_form_field(g.game.field_edits, RACE, "DATA/flags", ScriptValue::num(8 + 1));
  const Step steps[] = {
      {"isdllloaded", {s("JIP_NVSE")}, num(1)},
      {"isdllloaded", {s("jip_nvse.dll")}, num(0)},
      {"isdllloaded", {s("johnnyguitar")}, num(1)},
      {"isdllloaded", {n(1)}, num(0)},
      {"remap", {n(5), n(0), n(10), n(0), n(100)}, num(50)},
      {"remap", {n(5), n(3), n(3), n(7), n(9)}, num(7)},
      {"remap", {n(0.25)}, num(0.25)},
      {"getvector3ddistance", {n(1), n(1), n(1), n(4), n(5), s("x")}, num(std::sqrt(9 + 16 + 1))},
      {"applyeasing", {n(0.5)}, num(-1)},
      {"applyeasing", {n(0.5), s("nosuchcurve")}, num(-1)},
      {"getnthperkentryvalue2", {n(1)}, num(-1)},
      {"getraceflag", {r(RACE), n(3)}, num(8)},  // the bit's value, not 1
      {"getraceflag", {r(RACE), n(1)}, num(0)},
      {"getraceflag", {r(RACE), n(32)}, num(0)},
      {"getweapon1stpersonmodel", {r(W1)}, ref(0)},
      {"setweapon1stpersonmodel", {r(W1), n(3), r(STATIC)}, num(0)},
      {"getweapon1stpersonmodel", {r(W1), n(3)}, ref(STATIC)},
      {"setweapon1stpersonmodel", {r(W1), n(3), r(MISC)}, num(0)},  // not a static: unchanged
      {"getweapon1stpersonmodel", {r(W1), n(3)}, ref(STATIC)},
      {"setweapon1stpersonmodel", {r(W1), n(3)}, num(0)},  // two arguments clear it
      {"getweapon1stpersonmodel", {r(W1), n(3)}, ref(0)},
      {"setweapon1stpersonmodel", {r(W1), n(8), r(STATIC)}, num(0)},
      {"getweapon1stpersonmodel", {r(W1), n(8)}, ref(0)},
      {"setbipedmodellist", {r(ARMOR), r(LIST)}, num(0)},
      {"getbipedmodellist", {r(ARMOR)}, ref(LIST)},
      {"setbipedmodellist", {r(MISC), r(LIST)}, num(0)},
      {"getbipedmodellist", {r(MISC)}, ref(0)},
      {"getnpcheight", {r(NPC)}, num(1)},
      {"setnpcheight", {n(1.25), r(NPC)}, num(1)},
      {"setnpcheight", {n(0.5), r(NPC)}, num(1.25)},
      {"getnpcheight", {r(NPC)}, num(0.5)},
      {"setnpcheight", {n(2)}, num(1)},  // no target: nothing written
      {"cleararmoralttexture", {r(ARMOR), n(4), n(-1)}, num(1)},
      {"cleararmoralttexture", {r(ARMOR), n(5), n(-1)}, num(0)},
      {"cleararmoralttexture", {r(ARMOR), n(1)}, num(0)},
      {"getdefaultmessagetime", {}, num(2)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  run("setequipmentbipedmask", {n(0x20), r(ARMOR)});
  EXPECT_TRUE(g.game.power_armor.contains(ARMOR));
  run("setequipmentslotsmask", {n(-5), r(MISC)});
  EXPECT_EQ(get_form_field(g.game, MISC, "BMDT", "biped_flags"), ScriptValue::num(0));
}

TEST_F(PluginGame, FormListsSortingAndUniqueItems) {
  const ScriptValue two = array({r(W1), n(3), r(MISC)});
  const Step steps[] = {
      {"listaddarray", {r(LIST), two}, num(1)},  // at the front
      {"listaddarray", {r(LIST), array({r(W2)}), n(-2)}, num(1)},
      {"listaddarray", {r(LIST), array({r(W2)}), n(-1)}, num(0)},
      {"listaddarray", {r(LIST), array({r(W2)}), n(9)}, num(0)},
      {"listaddlist", {r(LIST), r(LIST), n(1)}, num(1)},
      {"removeformfromformlist", {r(LIST), r(MISC)}, num(2)},
      {"removeformfromformlist", {r(LIST), r(STATIC)}, num(-1)},
      {"removeformfromformlist", {r(LIST)}, num(-1)},
  };
  for (const Step& step : steps)
    EXPECT_EQ(run(step.name, step.args), step.answer) << step.name << " " << ::testing::PrintToString(step.args);
  // W1 M W2, then the whole list inserted at 1: W1 (W1 M W2) M W2; the first M removed.
  EXPECT_EQ(form_list_members(g.game, LIST), (std::vector<FormId>{W1, W1, W2, MISC, W2}));

  EXPECT_EQ(elements(run("sortformsbytype", {array({r(W1), r(MISC), r(W2)}), array({n(40)})})),
            (std::vector<ScriptValue>{r(W2), r(W1), r(MISC)}));
  EXPECT_EQ(run("sortformsbytype", {n(1), array({})}), num(0));

  run("toggleitemunique", {r(LIST), n(1)});  // the list's weapons; the misc item is passed by
  EXPECT_EQ(run("isitemunique", {r(W2)}), num(1));
  EXPECT_EQ(run("isitemunique", {r(MISC)}), num(0));
  run("toggleitemunique", {r(W2)});
  EXPECT_EQ(run("isitemunique", {r(W2)}), num(0));
  EXPECT_EQ(run("isitemunique", {r(W1)}), num(1));
}

}  // namespace
}  // namespace ziz::game
