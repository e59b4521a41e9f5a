// The command sweep's rules over a command's result: the game it leaves is
// whole, a form of the wrong type changes nothing, and the shapes table
// that names the record types reads whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "testing/command_sweep.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::testing {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

SweepGame& sweep_game() {
  static SweepGame pools({"getname"});
  return pools;
}

TEST(SweepOracles, TheWrittenGameIsWhole) {
  SweepGame& pools = sweep_game();
  EXPECT_EQ(game_whole_fault(pools.cooked(), pools.game()), std::nullopt);
  EXPECT_EQ(array_store_fault(pools.game().arrays), std::nullopt);
}

// A number the game-state file cannot hold (it writes null for it) is
// named with where it stands; the text alone would read back equal.
TEST(SweepOracles, ANumberTheSaveCannotHoldIsFound) {
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    game::Game g = sweep_game().cooked().new_game(game::GameConfig::verification());
    g.time = bad;
    const std::optional<std::string> fault = game_whole_fault(sweep_game().cooked(), g);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("NaN or an infinity"), std::string::npos) << *fault;
    EXPECT_NE(fault->find("time"), std::string::npos) << *fault;
  }
}

TEST(SweepOracles, ABrokenArrayStoreIsNamed) {
  script::ArrayStore store;
  script::ArrayEntry list;
  list.entries = {{0.0, ScriptValue::num(1)}, {2.0, ScriptValue::num(2)}};
  store.arrays.emplace(5, list);
  const std::optional<std::string> fault = array_store_fault(store);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, "a list whose keys are not 0 to n-1 (array 5)");
  store.arrays.at(5).entries[1].first = 1.0;
  EXPECT_EQ(array_store_fault(store), std::nullopt);
  store.arrays.emplace(0, script::ArrayEntry{});
  EXPECT_EQ(array_store_fault(store), "an array under id 0");
}

TEST(SweepOracles, TheShapeNotationReads) {
  struct Case {
    std::string_view text;
    std::string kinds;
    std::vector<std::vector<std::string>> types;
    std::vector<std::string> receiver;
    std::optional<double> failure;
  };
  const Case cases[] = {
      {"FINI", "FINI", {{}, {}, {}, {}}, {}, std::nullopt},
      {"F:WEAP", "F", {{"WEAP"}}, {}, std::nullopt},
      {"f:NPC_|CREA", "f", {{"NPC_", "CREA"}}, {}, std::nullopt},
      {"@:CREA T N f:CREA", "TNf", {{}, {}, {"CREA"}}, {"CREA"}, std::nullopt},
      {"F:FLST N =-1", "FN", {{"FLST"}, {}}, {}, -1.0},
      {"", "", {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<CommandShape> shape = parse_command_shape(c.text);
    ASSERT_TRUE(shape) << shape.error().message;
    EXPECT_EQ(shape->kinds, c.kinds);
    EXPECT_EQ(shape->types, c.types);
    EXPECT_EQ(shape->receiver_types, c.receiver);
    EXPECT_EQ(shape->failure, c.failure);
  }
  for (const std::string_view bad : {"F:WEA", "N:WEAP", "Q", "F:WEAP|", "F:weap", "@CREA T", "F =x"})
    EXPECT_FALSE(parse_command_shape(bad)) << bad;
}

// Every entry of the table reads, names each command once and stands in
// name order, which the look-up relies on.
TEST(SweepOracles, TheShapesTableReadsWhole) {
  const std::span<const CommandShapeEntry> table = command_shape_table();
  ASSERT_FALSE(table.empty());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Result<CommandShape> shape = parse_command_shape(table[i].shape);
    EXPECT_TRUE(shape) << table[i].name << ": " << shape.error().message;
    if (i > 0) EXPECT_LT(table[i - 1].name, table[i].name);
  }
}

// A typed parameter meets a form of every other type the game holds, and
// no form of its own types; the receiver's turn leaves the optional
// parameter out so that the command falls back to it.
TEST(SweepOracles, AWrongTypeCallMeetsEveryOtherType) {
  const SweepGame& pools = sweep_game();
  const Result<CommandShape> shape = parse_command_shape("@:CREA T N f:CREA");
  ASSERT_TRUE(shape);
  std::set<std::string> types_met;
  std::size_t as_receiver = 0, as_parameter = 0;
  for (const WrongTypeCall& w : wrong_type_calls(pools, *shape)) {
    EXPECT_FALSE(w.form->of_any({"CREA"})) << w.form->value.label;
    for (const std::string& t : w.form->types) types_met.insert(t);
    if (w.position) {
      ++as_parameter;
      EXPECT_EQ(*w.position, 2u);
      ASSERT_EQ(w.call.args.size(), 3u);
      EXPECT_EQ(w.call.args[2], &w.form->value);
      // The receiver, which the command does not fall back to here, is a creature.
      ASSERT_TRUE(w.call.receiver);
    } else {
      ++as_receiver;
      EXPECT_EQ(w.call.args.size(), 2u);
      EXPECT_EQ(w.call.receiver, w.form->value.value.as_ref()->id);
    }
  }
  EXPECT_EQ(as_parameter, as_receiver);
  std::size_t other_types = 0;
  for (const TypedForm& f : pools.typed_forms()) other_types += f.of_any({"CREA"}) ? 0 : 1;
  EXPECT_EQ(as_parameter, other_types);
  for (const std::string_view type : {"WEAP", "MESG", "NPC_", "FLST", "ACHR"})
    EXPECT_TRUE(types_met.contains(std::string(type))) << type;
  EXPECT_FALSE(types_met.contains("CREA"));

  // The list they are judged against gives the receiver a creature and
  // leaves the optional parameter out; a required typed parameter gets a
  // form of its own type.
  const std::optional<SweepCall> right = right_type_call(pools, *shape);
  ASSERT_TRUE(right);
  ASSERT_TRUE(right->receiver);
  ASSERT_EQ(right->args.size(), 2u);
  const auto is_creature = [&](FormId id) {
    return std::ranges::any_of(pools.typed_forms(), [&](const TypedForm& f) {
      return f.value.value.as_ref()->id == id && f.of_any({"CREA"});
    });
  };
  EXPECT_TRUE(is_creature(*right->receiver));
  const std::optional<SweepCall> with_optional = right_type_call(pools, *parse_command_shape("F:CREA"));
  ASSERT_TRUE(with_optional && with_optional->args.size() == 1);
  EXPECT_TRUE(is_creature(with_optional->args[0]->value.as_ref()->id));
  EXPECT_FALSE(right_type_call(pools, *parse_command_shape("F N")));
}

TEST(SweepOracles, TheFailureValueIsTheEmptyValueOfItsKind) {
  game::Game& g = sweep_game().game();
  const std::uint32_t empty = script::new_array(g.arrays, script::ArrayKind::List, {});
  const std::uint32_t full = script::new_array(g.arrays, script::ArrayKind::List, {{0.0, ScriptValue::num(0)}});
  const CommandShape plain = *parse_command_shape("F:CREA");
  const CommandShape minus_one = *parse_command_shape("F:CREA =-1");
  struct Case {
    CommandResult answer;
    bool plain, minus_one;
  };
  const Case cases[] = {
      {{ScriptValue::num(0)}, true, false},
      {{ScriptValue::num(-1)}, false, true},
      {{ScriptValue::num(1)}, false, false},
      {{ScriptValue::ref(0)}, true, false},
      {{ScriptValue::ref(0x14)}, false, false},
      {{ScriptValue::str("")}, true, false},
      {{ScriptValue::str("x")}, false, false},
      {{ScriptValue::array(empty)}, true, false},
      {{ScriptValue::array(full)}, false, false},
      {{CommandResult::Failed{"no such form"}}, true, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(is_failure_value(g, cases[i].answer, plain), cases[i].plain) << i;
    EXPECT_EQ(is_failure_value(g, cases[i].answer, minus_one), cases[i].minus_one) << i;
  }
  script::sweep_new_arrays(g.arrays);
}

}  // namespace
}  // namespace ziz::testing
