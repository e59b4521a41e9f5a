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
#include "ziz/game/functions/vanilla_functions.hpp"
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
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name);
    }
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

// Every built-in function of the registry has its arguments in the table,
// and every entry names one of them.
TEST(SweepOracles, EveryBuiltInFunctionIsShaped) {
  const std::span<const CommandShapeEntry> table = function_shape_table();
  std::set<std::string> names;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_TRUE(parse_command_shape(table[i].shape)) << table[i].name;
    if (i > 0) {
      EXPECT_LT(table[i - 1].name, table[i].name);
    }
    EXPECT_TRUE(function_opcode(table[i].name)) << table[i].name;
    names.emplace(table[i].name);
  }
  for (const game::VanillaFunction& f : game::VANILLA_FUNCTIONS) {
    std::string lower(f.name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(names.contains(lower)) << f.name;
  }
}

// A built-in function's call is compiled as a script's is: each argument
// by its kind, forms and the receiver through the reference list; a list
// holding an array is no compiled call.
TEST(SweepOracles, ABuiltInCallCarriesEachArgumentByItsKind) {
  const SweepGame& pools = sweep_game();
  SweepCall call;
  call.args = {&pools.pool(ArgKind::ActorValue).front(), &pools.pool(ArgKind::Axis).front(),
               &pools.pool(ArgKind::Number)[3], &pools.pool(ArgKind::Text).front(), &pools.pool(ArgKind::Form).front()};
  call.receiver = sample::RAIDER_REF;
  const std::optional<script::Call> compiled = compiled_call(pools.unit(), 0x1010, call);
  ASSERT_TRUE(compiled);
  EXPECT_EQ(compiled->opcode, 0x1010);
  ASSERT_EQ(compiled->args.size(), 5u);
  EXPECT_EQ(compiled->args[0], script::Arg(script::Arg::Enum{16}));
  EXPECT_EQ(compiled->args[1], script::Arg(script::Arg::Axis{U'X'}));
  EXPECT_EQ(compiled->args[2], script::Arg(script::Arg::Float{0.5}));
  EXPECT_EQ(compiled->args[3], script::Arg(script::Arg::String{"Health"}));
  const auto slot_form = [&](std::uint16_t slot) {
    return std::get<script::RefSlot::Form>(pools.unit().header.refs.at(slot - 1).v).form_id;
  };
  ASSERT_TRUE(std::holds_alternative<script::Arg::Ref>(compiled->args[4].v));
  EXPECT_EQ(slot_form(std::get<script::Arg::Ref>(compiled->args[4].v).value), game::PLAYER_REF);
  ASSERT_TRUE(compiled->on);
  EXPECT_EQ(slot_form(*compiled->on), sample::RAIDER_REF);
  call.args.push_back(&pools.pool(ArgKind::Array).front());
  EXPECT_FALSE(compiled_call(pools.unit(), 0x1010, call));
}

// Through the interpreter, ModActorValue changes the receiver's value by a
// finite amount, and an infinite amount leaves the game as it was, whole.
TEST(SweepOracles, ABuiltInFunctionIsCalledThroughTheInterpreter) {
  const SweepGame& pools = sweep_game();
  game::Game g = whole_new_game(pools.cooked());
  HostRun run(g, pools.unit());
  run.host.self_reference = game::PLAYER_REF;
  const PoolValue five{ScriptValue::num(5), "5", ArgKind::Number};
  const PoolValue inf{ScriptValue::num(std::numeric_limits<double>::infinity()), "inf", ArgKind::Number};
  const PoolValue* health = &pools.pool(ArgKind::ActorValue).front();
  const auto value = [&] {
    const CommandResult r = call_swept(run, "getactorvalue", SweepCall{{health}, sample::RAIDER_REF}, true);
    return std::get<ScriptValue>(r.v).as_num()->value;
  };
  const double before = value();
  EXPECT_TRUE(std::holds_alternative<ScriptValue>(
      call_swept(run, "modactorvalue", SweepCall{{health, &five}, sample::RAIDER_REF}, true).v));
  EXPECT_EQ(value(), before + 5);
  (void)call_swept(run, "modactorvalue", SweepCall{{health, &inf}, sample::RAIDER_REF}, true);
  EXPECT_EQ(value(), before + 5);
  EXPECT_EQ(game_whole_fault(pools.cooked(), g), std::nullopt);
}

// A pair whose getter reads what its setter stored agrees, before and
// after a save and load; a getter that reads something else is named.
TEST(SweepOracles, ASetterIsJudgedByItsGetter) {
  const SweepGame& pools = sweep_game();
  const std::vector<SetGetPair> pairs = set_get_pairs(every_command_name());
  const auto pair = std::find_if(pairs.begin(), pairs.end(), [](const SetGetPair& p) {
    return p.setter == "setactorvalue" && p.getter == "getbaseactorvalue";
  });
  ASSERT_NE(pair, pairs.end());
  EXPECT_EQ(set_get_fault(pools, *pair), std::nullopt);
  EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [](const SetGetPair& p) { return !p.built_in; }));

  SetGetPair other = *pair;
  other.getter = "getactorvalue";
  other.setter = "damageactorvalue";
  const std::optional<std::string> fault = set_get_fault(pools, other);
  ASSERT_TRUE(fault);
  EXPECT_NE(fault->find("getactorvalue"), std::string::npos) << *fault;
}

// The saved entries are compared by owner: a value changed on one actor
// changes that actor's entries alone.
TEST(SweepOracles, ASavedChangeIsFoundUnderItsOwner) {
  const SweepGame& pools = sweep_game();
  game::Game g = whole_new_game(pools.cooked());
  HostRun run(g, pools.unit());
  const Result<std::map<FormId, std::string>> before = saved_entries_by_owner(g);
  ASSERT_TRUE(before) << before.error().message;
  const PoolValue seven{ScriptValue::num(7), "7", ArgKind::Number};
  (void)call_swept(run, "setactorvalue", SweepCall{{&pools.pool(ArgKind::ActorValue).front(), &seven}, sample::RAIDER_REF},
                   true);
  const Result<std::map<FormId, std::string>> after = saved_entries_by_owner(g);
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_EQ(changed_owners(*before, *after), std::vector<FormId>{sample::RAIDER_REF});

  const std::map<FormId, std::string> a{{1, "x"}, {2, "y"}, {3, "z"}};
  const std::map<FormId, std::string> b{{1, "x"}, {2, "Y"}, {4, "w"}};
  EXPECT_EQ(changed_owners(a, b), (std::vector<FormId>{2, 3, 4}));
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

// A getter that reads a clone's record through the clone map answers for a
// clone what it answers for its source (IsBaseForm). One whose type test
// takes the id as given (the base-form, form-kind, creature and item tests,
// IsArmorAddon) answers for a clone as for a form of no record, since a
// clone is in no form-type map.
TEST(CloneGetters, AnswerForACloneAsForItsSource) {
  struct Case {
    std::string_view getter;
    std::string_view type;
    bool type_as_given = false;
  };
  const Case cases[] = {
      {"getbasescale", "NPC_", true},
      {"getbasedscale", "CREA", true},
      {"getcreaturefootweight", "CREA", true},
      {"getcreatureturningspeed", "CREA", true},
      {"getcreaturetype", "CREA", true},
      {"getisitem", "MISC", true},
      {"getitemcanhavehealth", "WEAP", true},
      {"getmusictypedb", "MUSC", true},
      {"isactoralt", "NPC_", true},
      {"isarmoraddon", "ARMA", true},
      {"isbaseform", "WEAP"},
  };
  const SweepGame& pools = sweep_game();
  game::Game g = whole_new_game(pools.cooked());
  HostRun run(g, pools.unit());
  run.host.self_reference = game::PLAYER_REF;
  const auto ask = [&](std::string_view name, const ScriptValue& form) {
    const CommandResult r = run.host.call_command(name, script::CallReceiver{}, {form});
    const auto* v = std::get_if<ScriptValue>(&r.v);
    return v != nullptr && v->as_num() != nullptr ? v->as_num()->value : std::nan("");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.getter);
    const auto source = std::ranges::find_if(pools.typed_forms(), [&](const TypedForm& f) {
      return f.of_any({std::string(c.type)});
    });
    ASSERT_NE(source, pools.typed_forms().end()) << c.type;
    const CommandResult made = run.host.call_command("tempcloneform", script::CallReceiver{}, {source->value.value});
    const auto* clone = std::get_if<ScriptValue>(&made.v);
    ASSERT_TRUE(clone != nullptr && clone->as_ref() != nullptr && clone->as_ref()->id != 0);
    const double answer = ask(c.getter, source->value.value);
    const double none = ask(c.getter, ScriptValue::ref(0));
    EXPECT_EQ(ask(c.getter, *clone), c.type_as_given ? none : answer);
    // The source's answer is one of its type, not the failure of a form of none.
    EXPECT_NE(answer, none);
  }
}

}  // namespace
}  // namespace ziz::testing
