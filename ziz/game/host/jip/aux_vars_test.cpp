/*
 * Runs script calls through a HostRun and checks both their answers and the raw maps they leave in
 * the game's auxiliary-variable stores. The stores are keyed first by owner and then by the
 * lower-cased variable name, which for a private name is followed by byte 1 and the lower-cased
 * name of the writing unit. Several runs can share one game, and this is how the tests show what
 * one unit sees of another's values. Setters take name, value, index and owner, while getters take
 * name, index and owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/host_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using script::XExpr;
using testing::HostRun;
namespace x = testing::x;
namespace sample = testing::sample;

class AuxVars : public ::testing::Test {
 protected:
  // Declared before the game, which is made from it, so it is also destroyed after it.
  std::unique_ptr<testing::CookedGame> cooked = testing::host_cooked_game();
  Game game = cooked->new_game();

  // A failed call is reported here and answers -99, which no test expects, so the test goes on
  // without dereferencing an error.
  ScriptValue call(HostRun& run, const char* name, std::vector<XExpr> args) {
    auto r = run.eval(x::call(name, std::move(args)));
    EXPECT_TRUE(r) << name << ": " << r.error().display();
    return r ? *r : ScriptValue::num(-99);
  }
  // Looks up with find so that asking about an owner never creates an entry. The result refers to
  // the live store, or to a static empty map when the owner has none, so later calls in a test can
  // change what it shows.
  const std::map<std::string, std::vector<ScriptValue>>& vars_of(std::uint32_t owner, bool temporary = false) {
    static const std::map<std::string, std::vector<ScriptValue>> none;
    const auto& aux = temporary ? game.arrays.jip_temp.aux : game.arrays.jip.aux;
    auto it = aux.find(owner);
    return it == aux.end() ? none : it->second;
  }
};

// The owner goes in as a plain number, not as a reference value.
XExpr rock() { return x::num(sample::ROCK_REF); }

// Three units write the same name in different case to one owner, and each must read back its own
// value.
TEST_F(AuxVars, NamesAreQualifiedByTheWritingUnitUnlessPublic) {
  HostRun a(game);
  HostRun b(game, testing::host_unit("Other.esp"));
  HostRun console(game, testing::host_unit("console"));
  EXPECT_EQ(call(a, "AuxiliaryVariableSetFloat", {x::str("Mood"), x::num(1), x::num(0), rock()}), ScriptValue::num(1));
  EXPECT_EQ(call(b, "AuxiliaryVariableSetFloat", {x::str("MOOD"), x::num(2), x::num(0), rock()}), ScriptValue::num(1));
  EXPECT_EQ(call(console, "AuxiliaryVariableSetFloat", {x::str("mood"), x::num(3), x::num(0), rock()}),
            ScriptValue::num(1));
  // The star selects the temporary store and the underscore makes the name public, so unit b later
  // reads the 4 that unit a wrote.
  EXPECT_EQ(call(a, "AuxiliaryVariableSetFloat", {x::str("*_Shared"), x::num(4), x::num(0), rock()}),
            ScriptValue::num(1));
  EXPECT_EQ(call(a, "AuxiliaryVariableGetFloat", {x::str("mood"), x::num(0), rock()}), ScriptValue::num(1));
  EXPECT_EQ(call(b, "AuxiliaryVariableGetFloat", {x::str("mood"), x::num(0), rock()}), ScriptValue::num(2));
  EXPECT_EQ(call(console, "AuxiliaryVariableGetFloat", {x::str("mood"), x::num(0), rock()}), ScriptValue::num(3));
  EXPECT_EQ(call(b, "AuxiliaryVariableGetFloat", {x::str("*_shared"), x::num(0), rock()}), ScriptValue::num(4));

  // The map yields its keys sorted. The console's bare "mood" is a prefix of the other two and
  // comes first, then "hostunit.esp" sorts before "other.esp".
  std::vector<std::string> keys;
  for (const auto& [k, v] : vars_of(sample::ROCK_REF)) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"mood", std::string("mood\x01") + "hostunit.esp",
                                            std::string("mood\x01") + "other.esp"}));
  EXPECT_EQ(vars_of(sample::ROCK_REF, true).size(), 1u);  // "*" names are temporary
}

// The extender's condition on an auxiliary variable reads the value of the
// plugin whose script asks.
TEST_F(AuxVars, TheConditionReadsTheCallingPluginsOwnValue) {
  HostRun a(game);
  HostRun b(game, testing::host_unit("Other.esp"));
  HostRun console(game, testing::host_unit("console"));
  call(a, "AuxiliaryVariableSetFloat", {x::str("Mood"), x::num(1), x::num(0), rock()});
  call(b, "AuxiliaryVariableSetFloat", {x::str("Mood"), x::num(2), x::num(0), rock()});
  constexpr std::uint32_t QUEST = 0x00E20001, NAME = 0x7001;
  // The condition gets its variable name indirectly: variable 0 of the quest holds a string id,
  // and the string under that id is the name. Its upper case shows that the lookup folds case here
  // too.
  game.arrays.strings[NAME] = "MOOD";
  game.instances[InstanceOwner::quest(QUEST)].vars[0] = ScriptVarValue::num(NAME);
  // The condition's arguments name no owner, so each run gets the rock as its own reference.
  for (HostRun* run : {&a, &b, &console}) run->host.self_reference = sample::ROCK_REF;
  const std::vector<XExpr> args{x::num(QUEST), x::num(0)};
  EXPECT_EQ(call(a, "AuxVarGetFltCond", args), ScriptValue::num(1));
  EXPECT_EQ(call(b, "AuxVarGetFltCond", args), ScriptValue::num(2));
  EXPECT_EQ(call(console, "AuxVarGetFltCond", args), ScriptValue::num(0));  // keyless: no bare "mood"
}

// Clearing the saved data of mode 1 takes the private names the calling
// unit wrote, whatever the case of the unit's name, and no other unit's.
TEST_F(AuxVars, ClearingSavedDataTakesTheCallersOwnPrivateNames) {
  // The mixed-case extension matters: the stored key holds "mine.esp", so clearing has to fold the
  // unit's name the same way to find it.
  HostRun mine(game, testing::host_unit("Mine.ESP"));
  HostRun other(game, testing::host_unit("Other.esp"));
  HostRun console(game, testing::host_unit("console"));
  for (HostRun* run : {&mine, &other, &console})
    call(*run, "AuxiliaryVariableSetFloat", {x::str("Mood"), x::num(1), x::num(0), rock()});
  // The fourth key on the rock, beside the console's bare "mood" and the two private ones. Its
  // underscore makes it public.
  call(mine, "AuxiliaryVariableSetFloat", {x::str("_Open"), x::num(1), x::num(0), rock()});
  // Collects the keys anew on each call, since every clearing changes the map.
  const auto keys = [&] {
    std::vector<std::string> out;
    for (const auto& [k, v] : vars_of(sample::ROCK_REF)) out.push_back(k);
    return out;
  };
  const std::string other_key = std::string("mood\x01") + "other.esp";
  call(console, "ClearJIPSavedData", {x::num(0), x::num(0), x::num(1)});  // the console owns no private name
  EXPECT_EQ(keys().size(), 4u);
  EXPECT_EQ(call(mine, "ClearJIPSavedData", {x::num(0), x::num(0), x::num(1)}), ScriptValue::num(0));
  EXPECT_EQ(keys(), (std::vector<std::string>{"_open", "mood", other_key}));
  // Mode 2 takes the public names, including the bare "mood" the console wrote, and leaves the
  // other unit's private one.
  call(mine, "ClearJIPSavedData", {x::num(0), x::num(0), x::num(2)});
  EXPECT_EQ(keys(), (std::vector<std::string>{other_key}));
}

// The two names differ only in their 80th character, "A" against "b". These are different letters,
// so case folding alone could not make them match.
TEST_F(AuxVars, LongNamesShareTheirFirst79Characters) {
  HostRun run(game);
  const std::string base(79, 'n');
  call(run, "AuxiliaryVariableSetFloat", {x::str(base + "A"), x::num(1), x::num(0), rock()});
  EXPECT_EQ(call(run, "AuxiliaryVariableGetFloat", {x::str(base + "b"), x::num(0), rock()}), ScriptValue::num(1));
}

// One write of 9 at some index into a variable that holds 10 and 20.
struct IndexCase {
  double index;
  double stored;           // the setter's answer
  std::vector<double> after;  // the variable's values after
};

// With two values stored, indices 0 and 1 replace, while 2, the current size, and -1 both append.
// Index 5 would leave a gap and -2 has no meaning, so both answer 0 and change nothing.
TEST_F(AuxVars, SettersReplaceAppendOrRefuseByIndex) {
  const IndexCase cases[] = {
      {0, 1, {9, 20}}, {1, 1, {10, 9}}, {2, 1, {10, 20, 9}}, {-1, 1, {10, 20, 9}}, {5, 0, {10, 20}}, {-2, 0, {10, 20}},
  };
  const std::string key = std::string("v\x01") + "hostunit.esp";
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.index);
    // All cases share the fixture's game, so the values of the previous case have to go first.
    game.arrays.jip.aux.clear();
    HostRun run(game);
    call(run, "AuxiliaryVariableSetFloat", {x::str("v"), x::num(10), x::num(0), rock()});
    call(run, "AuxiliaryVariableSetFloat", {x::str("v"), x::num(20), x::num(1), rock()});
    EXPECT_EQ(call(run, "AuxiliaryVariableSetFloat", {x::str("v"), x::num(9), x::num(c.index), rock()}),
              ScriptValue::num(c.stored));
    std::vector<double> values;
    for (const ScriptValue& v : vars_of(sample::ROCK_REF).at(key)) values.push_back(v.as_num()->value);
    EXPECT_EQ(values, c.after);
  }
}

// Reads one stored string through getters of other types: a mismatch gives that type's zero value,
// not an error.
TEST_F(AuxVars, GettersCoerceByTheirLetter) {
  HostRun run(game);
  call(run, "AuxiliaryVariableSetString", {x::str("s"), x::str("text"), x::num(0), rock()});
  EXPECT_EQ(call(run, "AuxiliaryVariableGetFloat", {x::str("s"), x::num(0), rock()}), ScriptValue::num(0));
  EXPECT_EQ(call(run, "AuxiliaryVariableGetType", {x::str("s"), x::num(0), rock()}), ScriptValue::num(4));
  EXPECT_EQ(call(run, "AuxiliaryVariableGetString", {x::str("s"), x::num(-1), rock()}), ScriptValue::str("text"));
  EXPECT_EQ(call(run, "AuxiliaryVariableGetRef", {x::str("s"), x::num(0), rock()}), ScriptValue::ref(0));
  // A null reference stores nothing.
  EXPECT_EQ(call(run, "AuxiliaryVariableSetRef", {x::str("s"), x::ref(2), x::num(-1), rock()}), ScriptValue::num(0));
  // Index -1 would have appended, so a size of 1 proves that the refused reference left no entry
  // behind.
  EXPECT_EQ(call(run, "AuxiliaryVariableGetSize", {x::str("s"), rock()}), ScriptValue::num(1));
}

// Erase answers how many values remain, or -1 when the variable does not exist or has just been
// removed whole.
TEST_F(AuxVars, EraseRemovesValuesAndPrunesTheOwner) {
  HostRun run(game);
  EXPECT_EQ(call(run, "AuxiliaryVariableErase", {x::str("e"), x::num(-1), rock()}), ScriptValue::num(-1));
  for (double v : {1, 2, 3}) call(run, "AuxiliaryVariableSetFloat", {x::str("e"), x::num(v), x::num(-1), rock()});
  // Index 7 is past the end, so nothing goes and the count stays 3. Erasing index 0 next leaves 2,
  // and -1 then takes the whole variable.
  EXPECT_EQ(call(run, "AuxiliaryVariableErase", {x::str("e"), x::num(7), rock()}), ScriptValue::num(3));
  EXPECT_EQ(call(run, "AuxiliaryVariableErase", {x::str("e"), x::num(0), rock()}), ScriptValue::num(2));
  EXPECT_EQ(call(run, "AuxiliaryVariableErase", {x::str("e"), x::num(-1), rock()}), ScriptValue::num(-1));
  // Removing the last variable must also remove the owner's entry, not leave an empty map under
  // it.
  EXPECT_FALSE(game.arrays.jip.aux.contains(sample::ROCK_REF));
}

// A missing or mistyped argument is an error with its own text, whereas a missing owner only
// yields the fallback answer.
TEST_F(AuxVars, BadArgumentsFailOrFallBack) {
  HostRun run(game);
  auto no_name = run.eval(x::call("AuxiliaryVariableGetFloat", {x::num(3)}));
  ASSERT_FALSE(no_name);
  EXPECT_EQ(no_name.error().kind, script::VmErrorKind::Message);
  EXPECT_EQ(no_name.error().text, "auxiliaryvariablegetfloat without a name");
  auto no_value = run.eval(x::call("AuxiliaryVariableSetFloat", {x::str("v")}));
  ASSERT_FALSE(no_value);
  EXPECT_EQ(no_value.error().kind, script::VmErrorKind::MalformedExpression);
  EXPECT_EQ(no_value.error().text, "auxiliaryvariablesetfloat without a value");
  // The text "1" is not converted to a number, even though it looks like one.
  auto text_index = run.eval(x::call("AuxiliaryVariableGetFloat", {x::str("v"), x::str("1")}));
  ASSERT_FALSE(text_index);
  EXPECT_EQ(text_index.error().text, "a string where a number is expected (use #)");
  // No owner at all (no argument, no receiver, no own reference): the fallback.
  EXPECT_EQ(call(run, "AuxiliaryVariableSetFloat", {x::str("v"), x::num(1)}), ScriptValue::num(0));
  EXPECT_EQ(call(run, "AuxiliaryVariableGetSize", {x::str("v")}), ScriptValue::num(0));
  // Neither the failed calls nor those without an owner may create an entry, not even an empty
  // one.
  EXPECT_TRUE(game.arrays.jip.aux.empty());
}

}  // namespace
}  // namespace ziz::game
