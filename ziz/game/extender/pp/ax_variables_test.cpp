/*
 * Tests the ax_ commands by calling them by name through the dispatcher and comparing their
 * answers. Two tests are tables of steps run in order against one game, so a step can rely on the
 * variables that earlier steps left. The others look at the array store, a saved snapshot and the
 * console output as well, to check the holds that entries take on arrays and the text of a dump.
 */
#include "ziz/game/extender/pp/ax_variables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/copying_save.hpp"
#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

struct Step {
  const char* name;
  std::vector<ScriptValue> args;
  ScriptValue answer;
};

// GoogleTest builds a new fixture for each test, so no variable carries over from one test to the
// next.
struct AxGame : ::testing::Test {
  // Has to stay declared before the reference below, which binds to a part of it: members are
  // initialised in the order of their declaration.
  testing::DataGame g{testing::DataParts{}};
  Game& game = g.game;
  ScriptValue run(std::string_view name, std::vector<ScriptValue> args = {}) {
    const CommandResult c = call_function_by_name(game, CommandContext{}, name, false, 0, args);
    const ScriptValue* v = std::get_if<ScriptValue>(&c.v);
    // A result that is not a plain value fails the test without stopping it; -999 is then returned
    // as an answer that no step expects.
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : ScriptValue::num(-999);
  }
  // The loop goes on after a mismatch, so one wrong step can make later ones fail too. The lowest
  // step number in the output is the one to look at first.
  void steps(std::span<const Step> all) {
    for (std::size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(run(all[i].name, all[i].args), all[i].answer) << "step " << i << ": " << all[i].name;
  }
};

// The first step shows how a list grows: 3.9 is cut to index 3, which makes 4 places with 0 to 2
// null. A null place then answers type -1, and index 4, just past the end, answers -2. Index 65535
// is the last one accepted and gives 65536 places; 65536 is refused with 0 and does not create
// "w".
TEST_F(AxGame, EntriesGrowWithNullsAndIndexesAreBounded) {
  const Step all[] = {
      {"ax_set", {n(5), s("v"), n(3.9)}, n(5)},
      {"ax_size", {s("v")}, n(4)},
      {"ax_gettype", {s("v"), n(1)}, n(-1)},
      {"ax_gettype", {s("v"), n(3)}, n(0)},
      {"ax_gettype", {s("v"), n(4)}, n(-2)},
      {"ax_gettype", {s("v"), n(-1)}, n(-2)},
      {"ax_get", {s("v"), n(3)}, n(5)},
      {"ax_get", {s("v"), n(1)}, n(0)},
      {"ax_get", {s("missing")}, n(0)},
      {"ax_gettype", {s("missing")}, n(-2)},
      {"ax_set", {s("top"), s("v"), n(65535)}, s("top")},
      {"ax_size", {s("v")}, n(65536)},
      {"ax_set", {n(1), s("w"), n(65536)}, n(0)},
      {"ax_set", {n(1), s("w"), n(-1)}, n(0)},
      {"ax_exists", {s("w")}, n(0)},
      {"ax_exists", {s("v"), n(7)}, n(1)},  // a number is no owner
      // Names are exact, and an owner makes another variable; index and
      // owner may come in either order.
      {"ax_set", {n(1), s("Count")}, n(1)},
      {"ax_set", {n(2), s("count")}, n(2)},
      {"ax_set", {r(0x14), s("Count"), r(0x14), n(1)}, r(0x14)},
      {"ax_get", {s("Count")}, n(1)},
      {"ax_get", {s("count")}, n(2)},
      {"ax_get", {s("Count"), r(0x14), n(1)}, r(0x14)},
      {"ax_gettype", {s("Count"), n(1), r(0x14)}, n(1)},
      {"ax_size", {s("Count"), r(0x14)}, n(2)},
      {"ax_null", {s("Count")}, n(0)},
      {"ax_exists", {s("Count")}, n(0)},
      {"ax_exists", {s("Count"), r(0x14)}, n(1)},
      // A number as the name is its text.
      {"ax_set", {s("twelve"), n(12)}, s("twelve")},
      {"ax_get", {s("12")}, s("twelve")},
      {"ax_gettype", {n(12)}, n(2)},
  };
  steps(all);
}

// Follows one list: [a, b, c] loses place 0 and becomes [b, c], then place 0 is nulled, which
// leaves [null, c]. Indexes -2 and 2 lie outside it and change nothing, while -1 removes the
// variable. In "N", the stored NaN is not found by a search for NaN, and the reference in place 1
// is found although the call also gives index 0.
TEST_F(AxGame, EraseNullAndFind) {
  const Step all[] = {
      {"ax_set", {s("a"), s("L"), n(0)}, s("a")},
      {"ax_set", {s("b"), s("L"), n(1)}, s("b")},
      {"ax_set", {s("c"), s("L"), n(2)}, s("c")},
      {"ax_erase", {s("L"), n(0)}, n(0)},
      {"ax_get", {s("L"), n(0)}, s("b")},
      {"ax_size", {s("L")}, n(2)},
      {"ax_null", {s("L"), n(0)}, n(0)},
      {"ax_gettype", {s("L"), n(0)}, n(-1)},
      {"ax_size", {s("L")}, n(2)},
      {"ax_erase", {s("L"), n(-2)}, n(0)},
      {"ax_erase", {s("L"), n(2)}, n(0)},
      {"ax_size", {s("L")}, n(2)},
      {"ax_find", {s("c"), s("L")}, n(1)},
      {"ax_find", {s("C"), s("L")}, n(-1)},
      {"ax_find", {n(0), s("L")}, n(-1)},  // a null place matches nothing
      {"ax_find", {s("c"), s("nothing")}, n(-1)},
      {"ax_erase", {s("L"), n(-1)}, n(0)},
      {"ax_exists", {s("L")}, n(0)},
      {"ax_set", {n(std::nan("")), s("N")}, n(std::nan(""))},
      {"ax_set", {r(0x14), s("N"), n(1)}, r(0x14)},
      {"ax_find", {n(std::nan("")), s("N")}, n(-1)},
      {"ax_find", {r(0x14), s("N"), n(0)}, n(1)},
  };
  // This table has its own loop because NaN is not equal to itself, so the plain comparison in
  // steps() would fail on the step that stores it.
  for (const Step& step : all) {
    const ScriptValue got = run(step.name, step.args);
    // NaN answers compare by kind.
    if (step.answer.is_num() && std::isnan(step.answer.as_num()->value))
      EXPECT_TRUE(got.is_num() && std::isnan(got.as_num()->value)) << step.name;
    else
      EXPECT_EQ(got, step.answer) << step.name;
  }
}

TEST_F(AxGame, StoredArraysStayAliveUntilTheirPlaceIsCleared) {
  const std::uint32_t a = script::new_array(game.arrays, script::ArrayKind::List, {{0.0, n(1)}});
  const std::uint32_t b = script::new_array(game.arrays, script::ArrayKind::List, {{0.0, n(2)}});
  run("ax_set", {ScriptValue::array(a), s("arr")});
  run("ax_set", {ScriptValue::array(b), s("arr"), n(1)});
  // Runs after both arrays are stored, so what keeps them alive through the sweep is the hold of
  // the variable's entries.
  script::sweep_new_arrays(game.arrays);
  ASSERT_NE(script::array_get(game.arrays, a), nullptr);
  ASSERT_NE(script::array_get(game.arrays, b), nullptr);
  // Without an index the value goes to place 0, so only the first array loses its hold; the second
  // stays in place 1.
  run("ax_set", {n(0), s("arr")});  // overwritten
  EXPECT_EQ(script::array_get(game.arrays, a), nullptr);
  run("ax_erase", {s("arr")});  // the whole variable
  EXPECT_EQ(script::array_get(game.arrays, b), nullptr);
}

// Nothing saves the AX variables, so a save holds their arrays only as far
// as something else holds them.
TEST_F(AxGame, ASaveKeepsNoHoldOfTheVariables) {
  using script::ArrayKind;
  // The arrays differ in who holds them: one is held by a single entry, one only from inside that
  // array, one by an entry and an outside hold, and one by entries of two variables.
  const std::uint32_t inner = script::new_array(game.arrays, ArrayKind::List, {{0.0, n(1)}});
  const std::uint32_t only_here = script::new_array(game.arrays, ArrayKind::List, {{0.0, ScriptValue::array(inner)}});
  const std::uint32_t shared = script::new_array(game.arrays, ArrayKind::List, {{0.0, n(2)}});
  const std::uint32_t twice = script::new_array(game.arrays, ArrayKind::List, {{0.0, n(3)}});
  run("ax_set", {ScriptValue::array(only_here), s("arr")});
  run("ax_set", {ScriptValue::array(shared), s("arr"), n(1)});
  run("ax_set", {ScriptValue::array(twice), s("arr"), n(2)});
  // The owner and the name make this a second variable, so the array has two holds and both come
  // from AX variables. A save that took off just one of them would still contain it.
  run("ax_set", {ScriptValue::array(twice), s("other"), r(0x14)});
  script::retain_array(game.arrays, ScriptValue::array(shared));  // a script variable's hold
  script::sweep_new_arrays(game.arrays);
  // Read before the save, while the count still includes the entry's hold; the snapshot's count
  // must be lower by exactly that one.
  const std::uint32_t shared_refs = script::array_get(game.arrays, shared)->refs;

  const Result<GameSnapshot> saved = testing::save_game(game);
  ASSERT_TRUE(saved) << saved.error().message;
  const auto& arrays = saved->ext.arrays;
  EXPECT_FALSE(arrays.contains(only_here));
  EXPECT_FALSE(arrays.contains(inner));  // held only by an array that goes
  EXPECT_FALSE(arrays.contains(twice));
  ASSERT_TRUE(arrays.contains(shared));
  EXPECT_EQ(arrays.at(shared).refs, shared_refs - 1);
  // The running game keeps its variables and their arrays.
  EXPECT_NE(script::array_get(game.arrays, only_here), nullptr);
  EXPECT_NE(script::array_get(game.arrays, inner), nullptr);
  EXPECT_EQ(run("ax_size", {s("arr")}), n(3));
}

TEST_F(AxGame, DumpPrintsOneLinePerEntry) {
  const std::uint32_t a = script::new_array(game.arrays, script::ArrayKind::List, {});
  run("ax_set", {n(1.5), s("D")});
  // Index 1 is left out on purpose of the sequence, so the dump has a null place to print.
  run("ax_set", {r(0x14), s("D"), n(2)});
  run("ax_set", {s("x"), s("D"), n(3)});
  run("ax_set", {ScriptValue::array(a), s("D"), n(4)});
  // The first argument is the value, so -3 is stored and not taken as an index. It goes to place 0
  // of the "D" owned by 0000AB12, apart from the global "D".
  run("ax_set", {n(-3), s("D"), r(0xAB12)});
  EXPECT_EQ(run("ax_dump", {s("D")}), n(1));
  EXPECT_EQ(run("ax_dump", {s("D"), r(0xAB12)}), n(1));
  // A missing variable prints nothing, so the expected lines end with those of the owned "D".
  EXPECT_EQ(run("ax_dump", {s("E")}), n(0));
  const std::vector<std::string> lines{
      "AX \"D\" (global), 5 entries", "  [0] 1.5", "  [1] null", "  [2] 00000014", "  [3] \"x\"",
      "  [4] array #" + std::to_string(a), "AX \"D\" (0000AB12), 1 entries", "  [0] -3"};
  EXPECT_EQ(game.console_output, lines);
}

}  // namespace
}  // namespace ziz::game
