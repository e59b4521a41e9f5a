// Extender commands called by opcode: a script compiled against the game's
// function table calls them so, and the dispatcher hands such a call to the
// commands that share the opcode when the game itself has no handler.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/command_sweep.hpp"
#include "testing/data_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/host_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/host/game_host.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ParamEnc;
using script::ScriptValue;
using script::XExpr;
namespace x = testing::x;
namespace sample = testing::sample;

constexpr FormId PROJECTILE = 0x7903, EXPLOSION = 0x7904;
constexpr std::uint16_t GET_PROJECTILE_FLAG = 0x2617, SET_PROJECTILE_FLAG = 0x2618, GET_PROJECTILE_EXPLOSION = 0x2619;

template <class E>
std::vector<E> events_of(const Game& g) {
  std::vector<E> out;
  for (const LoggedEvent& e : g.event_log)
    if (const E* ev = e.event.as<E>()) out.push_back(*ev);
  return out;
}

// An entry of the game's function table, as the cook writes one for an
// extender command: its name and how each parameter is encoded.
void add_function(script::ScriptLibrary& library, std::uint16_t opcode, std::string name,
                  std::vector<ParamEnc> encodings) {
  script::FunctionEntry e;
  e.opcode = opcode;
  e.name = name;
  for (std::size_t i = 0; i < encodings.size(); ++i)
    e.params.push_back(script::ParamSpec{fmt::format("p{}", i), std::string("optional"),
                                         std::holds_alternative<ParamEnc::String>(encodings[i].v) ? "string" : "float",
                                         false});
  e.param_encodings = std::move(encodings);
  library.functions.insert_or_assign(opcode, std::move(e));
  library.opcodes_by_name.insert_or_assign(ascii_lowercase(name), opcode);
}

void name_form(snap::GameData& data, FormId id, const char* editor_id, std::string_view signature) {
  data.record_types.insert_or_assign(id, testing::sig(signature));
  data.editor_ids.insert_or_assign(id, editor_id);
  data.forms_by_editor_id.insert_or_assign(ascii_lowercase(editor_id), id);
}

// The sample game with a projectile whose flags are 3, its explosion, and
// three projectile commands in its function table.
testing::DataParts projectile_parts() {
  testing::DataParts p;
  testing::add_function_table(p.data);
  p.data.script_library.block_names.insert_or_assign(0x7F00, "Function");
  p.add_record(PROJECTILE, "PROJ", {{"DATA", R"({"flags":3,"explosion":"0x00007904"})"}});
  p.add_record(EXPLOSION, "EXPL", {});
  name_form(p.data, PROJECTILE, "TestProjectile", "PROJ");
  name_form(p.data, EXPLOSION, "TestExplosion", "EXPL");
  name_form(p.data, sample::CHANCE_GLOBAL, "ChanceGlobal", "GLOB");
  name_form(p.data, sample::DAYS_PASSED, "GameDaysPassed", "GLOB");
  add_function(p.data.script_library, GET_PROJECTILE_FLAG, "GetProjectileFlag",
               {ParamEnc::Operand{}, ParamEnc::Operand{}});
  add_function(p.data.script_library, SET_PROJECTILE_FLAG, "SetProjectileFlag",
               {ParamEnc::Operand{}, ParamEnc::Operand{}, ParamEnc::Operand{}});
  add_function(p.data.script_library, GET_PROJECTILE_EXPLOSION, "GetProjectileExplosion", {ParamEnc::Operand{}});
  return p;
}

TEST(ExtenderCommandsByOpcode, ACompiledScriptReachesThem) {
  testing::DataGame g(projectile_parts());
  g.game.config.step_limit = 1000;
  const std::optional<std::uint32_t> id = compile_script_text(g.game, "CompileScript",
                                                              "scn ProjectileFlags\n"
                                                              "ref boom\n"
                                                              "Begin Function {}\n"
                                                              "  set ChanceGlobal to GetProjectileFlag TestProjectile 1\n"
                                                              "  SetProjectileFlag TestProjectile 2 1\n"
                                                              "  set boom to GetProjectileExplosion TestProjectile\n"
                                                              "  if boom == TestExplosion\n"
                                                              "    set GameDaysPassed to GetProjectileFlag TestProjectile 2\n"
                                                              "  endif\n"
                                                              "End\n");
  ASSERT_TRUE(id);
  // The compiled calls name the functions by opcode; the explosion comes
  // back as the form it is.
  const UdfResult ran = call_function_nested(g.game, ScriptValue::ref(*id), {}, {}, std::nullopt, {});
  ASSERT_TRUE(ran.has_value()) << ran.error();
  EXPECT_EQ(sim::global_value(g.game.sim, sample::CHANCE_GLOBAL).value_or(-1), 1.0);
  EXPECT_EQ(sim::global_value(g.game.sim, sample::DAYS_PASSED).value_or(-1), 1.0);
  EXPECT_TRUE(events_of<event::FunctionUnhandled>(g.game).empty());
  EXPECT_TRUE(events_of<event::FunctionFailed>(g.game).empty());
}

TEST(ExtenderCommandsByOpcode, TheConsoleRunsThemByTheirTableName) {
  testing::DataGame g(projectile_parts());
  const Result<CommandOutcome> run =
      run_vanilla_command_by_name(g.game, std::nullopt, "GetProjectileFlag", {"00007903", "0"}, "console");
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(run->result, CallValue::num(1));
  EXPECT_TRUE(events_of<event::FunctionUnhandled>(g.game).empty());
}

// An argument of each kind a command's shape names: a number, an index, the
// player, a text, and (for an array, which no call by opcode can carry) a
// number too.
struct ShapedArgs {
  std::vector<XExpr> exprs;
  std::vector<ScriptValue> values;
};
ShapedArgs shaped_args(std::string_view shape) {
  ShapedArgs out;
  for (char letter : shape) {
    switch (ascii_lower(letter)) {
      case 'f':
        out.exprs.push_back(x::ref(1));
        out.values.push_back(ScriptValue::ref(PLAYER_REF));
        break;
      case 't':
        out.exprs.push_back(x::str("x"));
        out.values.push_back(ScriptValue::str("x"));
        break;
      default:
        out.exprs.push_back(x::num(1));
        out.values.push_back(ScriptValue::num(1));
    }
  }
  return out;
}

using testing::same_value;

// Every opcode that the extender's command table gives a name: called by
// opcode from a script on the player, it reaches the command and answers
// what the command answers by name on a game in the same state, a text or
// an array too.
TEST(ExtenderCommandsByOpcode, EachOpcodeOfTheCommandTableReachesItsCommand) {
  std::vector<std::uint16_t> opcodes;
  std::set<std::uint16_t> seen;
  for (const ModuleNames& m : registered_module_names())
    for (const CommandOpcode& c : m.opcodes)
      if (seen.insert(static_cast<std::uint16_t>(c.opcode)).second) opcodes.push_back(static_cast<std::uint16_t>(c.opcode));
  ASSERT_FALSE(opcodes.empty());

  snap::GameData data = testing::sample_game_data();
  testing::add_function_table(data);
  testing::add_extender_opcodes(data);
  const auto cooked = testing::written_cooked_game(testing::sample_game_sim_data(), testing::sample_game_world_data(),
                                                   data, testing::sample_records(1));
  snap::CompiledScript unit = testing::host_unit();
  unit.header.refs[0] = script::RefSlot::Form{PLAYER_REF};

  std::size_t whole = 0;
  for (std::uint16_t op : opcodes) {
    const std::vector<std::string>& names = global_table_lookup(op);
    SCOPED_TRACE(fmt::format("0x{:04X} {}", op, names.front()));
    const ShapedArgs args = shaped_args(testing::command_shape(ascii_lowercase(names.front())));

    Game by_name = cooked->new_game();
    CommandResult expected{CommandResult::NotMine{}};
    for (const std::string& n : names) {
      expected = call_function_by_name(by_name, CommandContext{}, ascii_lowercase(n), true, PLAYER_REF, args.values);
      if (!std::holds_alternative<CommandResult::NotMine>(expected.v)) break;
    }
    if (std::holds_alternative<CommandResult::NotMine>(expected.v)) {
      ADD_FAILURE() << "no command answers the name";
      continue;
    }

    Game by_opcode = cooked->new_game();
    testing::HostRun run(by_opcode, unit);
    const script::VmResult<ScriptValue> got = run.eval(x::call(op, args.exprs, x::ref(1)));
    if (!got) {
      ADD_FAILURE() << got.error().display();
      continue;
    }
    EXPECT_TRUE(events_of<event::FunctionUnhandled>(by_opcode).empty());

    const std::vector<event::FunctionFailed> failed = events_of<event::FunctionFailed>(by_opcode);
    if (const auto* f = std::get_if<CommandResult::Failed>(&expected.v)) {
      EXPECT_EQ(*got, ScriptValue::num(0));
      EXPECT_EQ(failed.size(), 1u);
      if (!failed.empty()) { EXPECT_EQ(failed[0].error, f->text); }
      continue;
    }
    EXPECT_TRUE(failed.empty());
    const ScriptValue& v = std::get<ScriptValue>(expected.v);
    EXPECT_EQ(v.v.index(), got->v.index()) << "another kind of value";
    EXPECT_TRUE(same_value(by_name, v, by_opcode, *got));
    if (v.is_str() || v.is_array()) ++whole;
  }
  // The texts and arrays of the commands that answer them came back whole.
  EXPECT_GE(whole, 14u);
}

// A command reached by opcode sees its caller as one reached by name: the
// calling source and the calling script are the running unit's, not those
// of the last call by name.
TEST(ExtenderCommandsByOpcode, TheCallerIsTheRunningUnit) {
  testing::DataGame g(projectile_parts());
  constexpr FormId SCRIPT_A = 0x7A01, SCRIPT_B = 0x7A02;
  snap::CompiledScript a = testing::host_unit("First.esp");
  a.header.owner.v = script::UnitOwner::Script{SCRIPT_A};
  snap::CompiledScript b = testing::host_unit("Second.esp");
  b.header.owner.v = script::UnitOwner::Script{SCRIPT_B};
  b.header.refs[0] = script::RefSlot::Form{PROJECTILE};

  testing::HostRun first(g.game, a);
  ASSERT_TRUE(first.eval(x::call("GetNumLoadedMods")));
  ASSERT_TRUE(g.game.calling_source.name);
  const std::string by_name = *g.game.calling_source.name;

  testing::HostRun second(g.game, b);
  const script::VmResult<ScriptValue> got = second.eval(x::call(GET_PROJECTILE_FLAG, {x::ref(1), x::num(1)}));
  ASSERT_TRUE(got) << got.error().display();
  EXPECT_EQ(*got, ScriptValue::num(1));
  ASSERT_TRUE(g.game.calling_source.name);
  EXPECT_NE(*g.game.calling_source.name, by_name);
  EXPECT_EQ(g.game.calling_source.name, "second.esp");  // lower-cased, as every caller key is
  ASSERT_TRUE(g.game.modules.find<CoreCommandTables>());
  EXPECT_EQ(g.game.modules.find<CoreCommandTables>()->calling_script, SCRIPT_B);
}

}  // namespace
}  // namespace ziz::game
