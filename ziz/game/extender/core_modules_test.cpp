/*
 * Drives the token, opcode-lookup and deferred-call commands on a small test game and compares
 * their answers with fixed expectations. Most calls go by name through the general dispatcher, so
 * they also show that the names are routed to a module. The deferred calls answer 0 whatever they
 * are given, so those tests look at the game's callback queue instead. The last test calls the
 * module entry points directly, because it needs to see a module decline a name.
 */
#include <gtest/gtest.h>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/deferred_calls.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/opcode_debug_commands.hpp"
#include "ziz/game/extender/token_commands.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
// What a module returns for a name that is not its own, as distinct from an answer of 0.
const CommandResult NOT_MINE{CommandResult::NotMine{}};

// The framework builds a new fixture for each test, so the callback queue and the arrays start
// fresh; the exact queue size checked below relies on that.
class CoreModules : public ::testing::Test {
 protected:
  CoreModules() : g(testing::DataParts{}) {}
  // The optional receiver is split into a flag and an id, so a call without one passes false and
  // 0.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = {},
                     CommandContext context = {}) {
    return call_function_by_name(g.game, context, name, receiver.has_value(), receiver.value_or(0), args);
  }
  testing::DataGame g;
};

TEST_F(CoreModules, TokenCommandsAnswerFixedValuesAndKeepNothing) {
  // The 5 stored here must not come back: the next line still reads 0.
  EXPECT_EQ(call("settokenvalue", {ScriptValue::ref(0x10), ScriptValue::num(5)}), num(0));
  EXPECT_EQ(call("gettokenvalue", {ScriptValue::ref(0x10)}), num(0));
  EXPECT_EQ(call("settokenref", {ScriptValue::ref(0x10), ScriptValue::ref(0x11)}), num(0));
  EXPECT_EQ(call("gettokenref", {ScriptValue::ref(0x10)}), ref(0));
  EXPECT_EQ(call("settokenvalueandref", {}), num(0));
  EXPECT_EQ(TOKEN_COMMAND_NAMES.size(), 5u);
}

TEST_F(CoreModules, GetCommandOpcodeReadsTheCatalogue) {
  struct Case {
    std::vector<ScriptValue> args;
    double opcode;
  };
  // Names match in any letter case. A name outside the catalogue, an argument that is no string
  // and a missing argument each give 0.
  const Case cases[] = {
      {{ScriptValue::str("GETSECONDSPASSED")}, 4108},
      {{ScriptValue::str("getcommandopcode")}, 5676},
      {{ScriptValue::str("GetCommandOPCODE")}, 5676},
      {{ScriptValue::str("GetCurrentClimate")}, 0x26D0},  // the gap filler's table
      {{ScriptValue::str("setjohnnyonremoveperkeventhandler")}, 0x318E},
      {{ScriptValue::str("getweaponhasflag")}, 0},  // answered, but outside the catalogue
      {{ScriptValue::str("nosuchcommand")}, 0},
      {{ScriptValue::num(4108)}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(call("getcommandopcode", c.args), num(c.opcode));
  EXPECT_EQ(call("getdebugselection", {}), ref(0));
  EXPECT_EQ(OPCODE_DEBUG_NAMES.size(), 2u);
  EXPECT_EQ(global_table_lookup(5676), std::vector<std::string>{"GetCommandOpcode"});
  EXPECT_TRUE(global_table_lookup(4108).empty());  // the game's own functions are not the extender's
  EXPECT_TRUE(global_table_lookup(0x104A).empty());
  // One opcode may carry several names, and the lookup returns them in a fixed order.
  EXPECT_EQ(global_table_lookup(0x280D), (std::vector<std::string>{"ReloadModels", "ReloadEquippedModels"}));
  EXPECT_EQ(names_by_opcode(0x26D0), std::vector<std::string>{"GetCurrentClimate"});
}

// The seven calls are queued first and then checked by position, so q[i] is the i-th call made
// here.
TEST_F(CoreModules, DeferredCallsQueueTheirTriggersInCallOrder) {
  using T = DeferredTrigger;
  const ScriptValue fn = ScriptValue::ref(0xABC);
  const ScriptValue cond = ScriptValue::ref(0xDEF);
  // A negative delay is queued as 0 seconds.
  EXPECT_EQ(call("callafterseconds", {ScriptValue::num(-5), fn}), num(0));
  // Fractions are cut off: 2.9 frames become 2 and flags of 7.8 become 7. A frame count that is no
  // number, as in the next call, becomes 0.
  EXPECT_EQ(call("callafterframes", {ScriptValue::num(2.9), fn, ScriptValue::num(7.8)}), num(0));
  EXPECT_EQ(call("callafterframes", {ScriptValue::str("x"), fn}), num(0));
  EXPECT_EQ(call("callforseconds", {ScriptValue::num(1.5), fn, ScriptValue::num(-3)}), num(0));
  EXPECT_EQ(call("callwhen", {fn}), num(0));
  // Flags saturate to 32 bits: 1e12 ends as 0xFFFFFFFF, while the -3 above ends as 0.
  EXPECT_EQ(call("callwhile", {fn, cond, ScriptValue::num(1e12)}), num(0));
  EXPECT_EQ(call("callwhileperseconds",
                 {ScriptValue::num(0.5), fn, cond, ScriptValue::num(1), ScriptValue::str("a"), ScriptValue::num(2)},
                 0x55, CommandContext{0x14, {}, {}}),
            num(0));
  const auto& q = g.game.main_loop_callbacks;
  // Stops the test on a wrong size, since the lines below index up to q[6].
  ASSERT_EQ(q.size(), 7u);
  EXPECT_EQ(q[0].trigger, T{T::AfterSeconds{0}});
  EXPECT_EQ(q[1].trigger, T{T::AfterFrames{2}});
  EXPECT_EQ(q[1].flags, 7u);
  EXPECT_EQ(q[2].trigger, T{T::AfterFrames{0}});
  EXPECT_EQ(q[3].trigger, T{T::ForSeconds{1.5}});
  EXPECT_EQ(q[3].flags, 0u);
  // The call gave no condition, so the number 0 stands in its place.
  EXPECT_EQ(q[4].trigger, T{T::When{ScriptValue::num(0)}});
  EXPECT_EQ(q[4].callable, fn);
  EXPECT_EQ(q[4].flags, 0u);
  EXPECT_EQ(q[5].trigger, T{T::While{cond}});
  EXPECT_EQ(q[5].flags, 0xFFFFFFFFu);
  EXPECT_EQ(q[6].trigger, (T{T::WhilePerSeconds{cond, 0.5, 0.5}}));
  EXPECT_EQ(q[6].flags, 1u);
  // What follows the flags is handed on as the callback's own arguments, in order and with types
  // kept.
  EXPECT_EQ(q[6].arguments, (std::vector<ScriptValue>{ScriptValue::str("a"), ScriptValue::num(2)}));
  EXPECT_EQ(q[6].receiver, 0x55u);
  for (std::size_t i = 0; i < q.size(); ++i) {
    EXPECT_EQ(q[i].callable, fn) << i;
    // Set for the three kinds that carry a condition, which were queued from index 4 on.
    EXPECT_EQ(q[i].condition_flag, i >= 4 ? 1 : 0) << i;
    EXPECT_EQ(q[i].second_flag, 0) << i;
  }
  EXPECT_EQ(q[0].receiver, std::nullopt);
  EXPECT_EQ(DEFERRED_CALL_NAMES.size(), 6u);
}

TEST_F(CoreModules, AnArrayPassedOnIsRetainedUntilTheCallRuns) {
  const std::uint32_t array = script::new_array(g.game.arrays, script::ArrayKind::List, {});
  // The count is taken before the call, so the check does not depend on what a new array starts
  // with.
  const std::uint32_t before = script::array_get(g.game.arrays, array)->refs;
  call("callafterseconds",
       {ScriptValue::num(1), ScriptValue::ref(1), ScriptValue::num(0), ScriptValue::array(array),
        ScriptValue::array(9999)});
  // The queue holds one reference of its own. The id 9999 names no array made here, yet it still
  // stays in the argument list.
  EXPECT_EQ(script::array_get(g.game.arrays, array)->refs, before + 1);
  EXPECT_EQ(g.game.main_loop_callbacks.back().arguments.size(), 2u);
}

TEST_F(CoreModules, OtherNamesAreNotTheModules) {
  const CommandContext none;
  // Near misses, shorter or longer than real names, show that the whole name has to match.
  for (const char* name : {"callafter", "gettoken", "getcommandopcodes"})
    EXPECT_EQ(opcode_debug_commands(g.game, DispatchCall{none, name}), NOT_MINE) << name;
  EXPECT_EQ(deferred_call_commands(g.game, DispatchCall{none, "callwhiles", false, 0, {}, {}}), NOT_MINE);
  EXPECT_EQ(token_commands(g.game, DispatchCall{none, "gettokenrefs", false, 0, {}, {}}), NOT_MINE);
}

}  // namespace
}  // namespace ziz::game
