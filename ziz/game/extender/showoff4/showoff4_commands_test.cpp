/*
 * Calls script commands by name on a small sample game and checks both their answers and the state
 * they leave behind. Matrices go in and come out as ids of arrays held in the game, so the fixture
 * builds arguments with its list helpers and turns answers back into plain rows for comparison. A
 * derived fixture adds fake run machinery that records which event handlers were raised, next to
 * the game's own event log. Many tests are sequences over one game, where a call's expected answer
 * depends on the calls before it, so their order matters.
 */
#include "ziz/game/extender/showoff4/showoff4_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/actors_fixture.hpp"
#include "testing/copying_save.hpp"
#include "testing/cpu_time.hpp"
#include "testing/run_machinery_fake.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/showoff4/matrices.hpp"
#include "ziz/game/runs/udf.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/context.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using namespace testing::actors_sample;

// Wraps a number as a whole command result, so an answer can be compared in one step; a failure or
// an array answer then differs from it instead of being misread.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// A matrix as the commands answer it: the flat or nested numbers of an array.
using Rows = std::vector<std::vector<double>>;
// Keeps apart two answers with the same numbers: a flat list of 1 and 2 is flat with one row,
// while a list holding that list is not flat with the same one row. Commands are expected to keep
// this difference.
struct Shape {
  bool flat = false;
  Rows rows;
  // Elements compare as doubles, so an infinity matches itself, a NaN matches nothing, and -0
  // equals +0. A test about NaN or the sign of zero can't rely on this comparison.
  friend bool operator==(const Shape&, const Shape&) = default;
};

// The sample world with its cells typed as cells.
testing::ActorParts showoff_parts() {
  // The types are set on the parts before the game is built from them; the interior reset and
  // ownership tests below pass these cells to commands.
  testing::ActorParts p;
  for (FormId cell : {testing::sample::CELL, testing::sample::CELL_WEST, testing::sample::INTERIOR})
    p.set_type(cell, "CELL");
  return p;
}

struct ShowOffTest : ::testing::Test {
  // Must stay declared before the reference below it, which binds to a member of this object;
  // members are initialised in declaration order.
  testing::DataGame g{showoff_parts()};
  Game& game = g.game;

  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> receiver = std::nullopt) {
    // Without a receiver the call carries false and the id 0, so a command can tell a missing
    // receiver from a given one by the flag and not by the id.
    return call_function_by_name(game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  ScriptValue list(std::vector<ScriptValue> values) {
    std::vector<script::ArrayElement> e;
    // Keys run 0, 1, 2 and so on as doubles, in the order of the values.
    for (std::size_t i = 0; i < values.size(); ++i) e.emplace_back(script::ArrayKey(double(i)), values[i]);
    // Adds a new array to the game at each call. Tests that count arrays have to build their
    // arguments first or add them to the expected count.
    return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(e)));
  }
  ScriptValue flat(std::vector<double> xs) {
    std::vector<ScriptValue> v;
    for (double x : xs) v.push_back(n(x));
    return list(v);
  }
  ScriptValue nested(const Rows& rows) {
    // Makes one array for each row and then one for the outer list, so a matrix of 2 rows adds 3
    // arrays to the game.
    std::vector<ScriptValue> v;
    for (const auto& r : rows) v.push_back(flat(r));
    return list(v);
  }
  std::vector<double> numbers(std::uint32_t id) {
    std::vector<double> out;
    // Reads elements in stored order and dereferences each as a number, so it must be given an
    // array that holds numbers alone; an unknown id throws from the lookup.
    for (const auto& [k, v] : game.arrays.arrays.at(id).entries) out.push_back(v.as_num()->value);
    return out;
  }
  // The answer read back as a matrix; none for a number answer.
  std::optional<Shape> shape(const CommandResult& r) {
    // The result can hold something other than a value, such as a failure; the pointer is then
    // null and the answer counts as no matrix.
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    if (!v || !v->as_array()) return std::nullopt;
    const auto& entries = game.arrays.arrays.at(v->as_array()->id).entries;
    // The first element decides between flat and nested, and the rest are trusted to be alike. An
    // empty array falls through and comes back as a nested shape with no rows.
    if (!entries.empty() && entries.front().second.is_num()) return Shape{true, {numbers(v->as_array()->id)}};
    Shape out;
    for (const auto& [k, row] : entries) out.rows.push_back(numbers(row.as_array()->id));
    return out;
  }
};

TEST_F(ShowOffTest, MatricesAreReadFromListsOfNumbersOrOfEqualRows) {
  // Holds what a list of one number would hold, key 0 with the value 1, so its kind is what sets
  // it apart from the flat case that answers 1. It is put into the game's arrays by hand under id
  // 900.
  script::ArrayEntry map;
  map.kind = script::ArrayKind::Map;
  map.entries.emplace_back(script::ArrayKey(0.0), n(1));
  game.arrays.arrays.emplace(900, map);
  struct Case {
    const char* what;
    ScriptValue value;
    double answer;
  };
  // The arrays are made while this table is built, before the first call. Lists mixing numbers
  // with rows or references are refused, and so are rows of unequal length and rows with no
  // elements; a single number is enough for a 1 by 1 matrix.
  const Case cases[] = {
      {"empty", list({}), 0},
      {"map", ScriptValue::array(900), 0},
      {"ragged", nested({{1, 2}, {3}}), 0},
      {"number and reference", list({n(1), ScriptValue::ref(0x14)}), 0},
      {"number and row", list({n(1), flat({2})}), 0},
      {"empty row", list({list({})}), 0},
      {"text", s("1"), 0},
      {"unknown array", ScriptValue::array(12345), 0},
      {"flat", flat({5}), 1},
      {"nested", nested({{5}}), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(call("matrix_ismatrix", {c.value}), num(c.answer)) << c.what;
  EXPECT_EQ(call("mat_ismat"), num(0));
  // Reading never adds an array.
  const std::size_t arrays = game.arrays.arrays.size();
  // The count was taken before this argument was built, so the three extra arrays are the
  // argument's own two rows and outer list. Any array added by the command itself would break the
  // equality.
  call("mat_ismat", {nested({{1, 2}, {3, 4}})});
  EXPECT_EQ(game.arrays.arrays.size(), arrays + 3);
}

TEST_F(ShowOffTest, MatrixArithmeticAnswersNewArraysOrZero) {
  const double inf = INFINITY;
  struct Case {
    const char* name;
    // A function and not a ready list, so each case's arrays are made in the running fixture's
    // game just before its call.
    std::function<std::vector<ScriptValue>(ShowOffTest&)> args;
    std::optional<Shape> answer;  // none: the number 0
  };
  // The operator "%" multiplies element by element, as in 1 * 5 = 5 and 2 * 6 = 12, while "*" is
  // the row by column product, as in 1 * 5 + 2 * 7 = 19. Blanks around an operator are ignored,
  // and an unknown one answers 0. The left matrix decides the form: a flat row times a column
  // gives a flat 11, a column times a flat row gives nested rows. Division by zero gives signed
  // infinities and is no failure.
  const std::vector<Case> cases = {
      {"matrix_transpose", [](ShowOffTest& t) { return std::vector{t.flat({1, 2, 3})}; },
       Shape{false, {{1}, {2}, {3}}}},
      {"mat_t", [](ShowOffTest& t) { return std::vector{t.nested({{1, 2, 3}})}; }, Shape{false, {{1}, {2}, {3}}}},
      {"mat_t", [](ShowOffTest& t) { return std::vector{t.nested({{1, 2}, {3, 4}, {5, 6}})}; },
       Shape{false, {{1, 3, 5}, {2, 4, 6}}}},
      {"mat_t", [](ShowOffTest&) { return std::vector{n(1)}; }, std::nullopt},
      {"matrix_applyoperationwithscalar", [](ShowOffTest& t) { return std::vector{t.flat({1, 2}), s(" * "), n(3)}; },
       Shape{true, {{3, 6}}}},
      {"mat_applyopwithscal", [](ShowOffTest& t) { return std::vector{t.flat({1, 2}), s("**"), n(3)}; },
       std::nullopt},
      {"mat_applyopwithscal", [](ShowOffTest& t) { return std::vector{t.flat({1, 2}), s("x"), n(3)}; },
       std::nullopt},
      {"mat_applyopwithscal", [](ShowOffTest& t) { return std::vector{t.flat({1, 2}), s("+")}; },
       Shape{true, {{1, 2}}}},
      {"mat_applyopwithscal", [](ShowOffTest& t) { return std::vector{t.nested({{1, -2}}), s("-"), s("5")}; },
       Shape{false, {{1, -2}}}},  // a text scalar counts as 0
      {"mat_applyopwithscal", [](ShowOffTest& t) { return std::vector{t.nested({{1, -1}}), s("/"), n(0)}; },
       Shape{false, {{inf, -inf}}}},
      {"mat_applyopwithscal", [](ShowOffTest& t) { return std::vector{t.flat({8}), s("/"), n(2)}; },
       Shape{true, {{4}}}},
      {"matrix_applyoperationwithmatrix",
       [](ShowOffTest& t) { return std::vector{t.nested({{1, 2}, {3, 4}}), s("%"), t.nested({{5, 6}, {7, 8}})}; },
       Shape{false, {{5, 12}, {21, 32}}}},
      {"mat_applyopwithmat",
       [](ShowOffTest& t) { return std::vector{t.nested({{1, 2}, {3, 4}}), s("*"), t.nested({{5, 6}, {7, 8}})}; },
       Shape{false, {{19, 22}, {43, 50}}}},
      {"mat_applyopwithmat",
       [](ShowOffTest& t) { return std::vector{t.flat({1, 2}), s("*"), t.nested({{3}, {4}})}; },
       Shape{true, {{11}}}},
      {"mat_applyopwithmat",
       [](ShowOffTest& t) { return std::vector{t.nested({{3}, {4}}), s("*"), t.flat({1, 2})}; },
       Shape{false, {{3, 6}, {4, 8}}}},
      {"mat_applyopwithmat",
       [](ShowOffTest& t) { return std::vector{t.nested({{1, 2}, {3, 4}}), s("+"), t.nested({{1, 2, 3}, {4, 5, 6}})}; },
       std::nullopt},
      {"mat_applyopwithmat",
       [](ShowOffTest& t) { return std::vector{t.nested({{1, 2}}), s("*"), t.nested({{1, 2}})}; }, std::nullopt},
      {"mat_applyopwithmat",
       [](ShowOffTest& t) { return std::vector{t.flat({6, 1}), s(" - "), t.flat({1, 1})}; }, Shape{true, {{5, 0}}}},
      {"mat_applyopwithmat",
       [](ShowOffTest& t) { return std::vector{t.flat({1, -1}), s("/"), t.flat({0, 0})}; },
       Shape{true, {{inf, -inf}}}},
      {"mat_applyopwithmat", [](ShowOffTest& t) { return std::vector{t.flat({1}), s("+")}; }, std::nullopt},
      {"mat_applyopwithmat", [](ShowOffTest& t) { return std::vector{t.flat({1}), s("^"), t.flat({1})}; },
       std::nullopt},
      {"quaternion_getmatrix", [](ShowOffTest& t) { return std::vector{t.flat({1, 0, 0, 0})}; },
       Shape{false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {"quat_getmat", [](ShowOffTest& t) { return std::vector{t.nested({{0, 0, 0, 1}})}; },
       Shape{false, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
      {"quat_getmat", [](ShowOffTest& t) { return std::vector{t.flat({1, NAN, 0, 0})}; }, std::nullopt},
      {"quat_getmat", [](ShowOffTest& t) { return std::vector{t.flat({1, 0, 0, 0, 0})}; }, std::nullopt},
      {"matrix3x3_getquaternion",
       [](ShowOffTest& t) { return std::vector{t.nested({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})}; },
       Shape{true, {{1, 0, 0, 0}}}},
      {"mat_getquat", [](ShowOffTest& t) { return std::vector{t.nested({{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}})}; },
       Shape{true, {{0, 0, 0, 1}}}},
      // The x branch: a half turn about x, w negated back to 0 or above.
      {"mat_getquat", [](ShowOffTest& t) { return std::vector{t.nested({{1, 0, 0}, {0, -1, 0}, {0, 0, -1}})}; },
       Shape{true, {{0, 1, 0, 0}}}},
      {"mat_getquat", [](ShowOffTest& t) { return std::vector{t.nested({{1, 0}, {0, 1}})}; }, std::nullopt},
  };
  for (const Case& c : cases) {
    const CommandResult r = call(c.name, c.args(*this));
    // The shape is none for any answer that is not an array, a failed command included, so the
    // refusal cases compare with the number 0 itself.
    if (!c.answer) EXPECT_EQ(r, num(0)) << c.name;
    else EXPECT_EQ(shape(r), c.answer) << c.name;
  }
}

TEST_F(ShowOffTest, AQuaternionComesBackFromItsMatrixAsItsConjugate) {
  // About the square root of one half, so w = h and x = h describe a quarter turn about x.
  const double h = 0.7071068;
  const std::optional<Shape> m = shape(call("quat_getmat", {flat({h, h, 0, 0})}));
  ASSERT_TRUE(m);
  // Worked in 32-bit floats: 2(h*h + h*h) - 1 is not exactly 1.
  const float hf = static_cast<float>(h);
  // The expected value repeats the sum in the same float steps and widens it at the end, because
  // the comparison is exact. Working it out in doubles would give a slightly different number.
  EXPECT_EQ(m->rows[0][0], static_cast<double>(2.0f * (hf * hf + hf * hf) - 1.0f));
  // The turn's sine term stands with a plus sign at row 1, column 2. The way back reads that place
  // with the opposite sign, which is why x returns as -h while w stays h.
  EXPECT_EQ(m->rows[1][2], static_cast<double>(2.0f * (hf * hf + 0.0f)));
  const std::optional<Shape> q = shape(call("mat_getquat", {nested(m->rows)}));
  ASSERT_TRUE(q && q->flat);
  const std::vector<double> want{h, -h, 0, 0};
  // A tolerance is needed here, since the values passed through 32-bit floats on the way to the
  // matrix.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(q->rows[0][i], want[i], 1e-6) << i;
}

TEST_F(ShowOffTest, TheProductSumsFromNegativeZero) {
  // Calls the arithmetic directly on matrices in memory, so the sign bit of the result can be
  // looked at without going through script arrays.
  const Matrix a{{{-0.0}}, false};
  const Matrix b{{{0.0}}, false};
  const std::optional<Matrix> p = matrix_matrix_op(a, b, "*");
  ASSERT_TRUE(p);
  // -0 * 0 is -0, and -0 + -0 stays -0; a sum from +0 would give +0.
  EXPECT_TRUE(std::signbit(p->rows[0][0]));
}

TEST_F(ShowOffTest, AProductStopsAtTheArrayCapAndPaysForItsWork) {
  // An n by 1 column times a 1 by n row has n squared elements.
  struct Size {
    std::size_t n;
    bool made;
  };
  // 1000 squared is 1,000,000 elements and still allowed; 1001 squared is 1,002,001 and refused.
  // At 20000 the product would have 400,000,000 elements, and the low step count expected shows
  // that it is turned down before the work is done.
  for (const Size c : {Size{1000, true}, Size{1001, false}, Size{20000, false}}) {
    const ScriptValue column = nested(Rows(c.n, std::vector<double>{1}));
    const ScriptValue row = flat(std::vector<double>(c.n, 2));
    // Reset after the arguments are built, so the counter afterwards holds the cost of this one
    // call.
    game.run_steps = 0;
    const std::size_t arrays = game.arrays.arrays.size();
    const CommandResult r = call("mat_applyopwithmat", {column, s("*"), row});
    // Both matrices are read; a product made walks n * n * 1 and builds n * n.
    const std::uint64_t read = 2 * c.n;
    if (c.made) {
      // The answer is one array for each of the n rows and one outer array around them.
      EXPECT_EQ(game.arrays.arrays.size(), arrays + c.n + 1) << c.n;
      // The elements read, multiplied and built are added up before the division, so the fraction
      // is dropped once for the sum. For n = 1000 that is 2,000 read plus 1,000,000 multiplied
      // plus 1,000,000 built, 2,002,000 in all.
      EXPECT_EQ(game.run_steps, (read + 2 * c.n * c.n) / script::ELEMENTS_PER_STEP) << c.n;
    } else {
      EXPECT_EQ(r, num(0)) << c.n;
      EXPECT_EQ(game.arrays.arrays.size(), arrays) << c.n;
      // A refused product still pays for reading its two matrices, 2 * n elements, and for nothing
      // more.
      EXPECT_EQ(game.run_steps, read / script::ELEMENTS_PER_STEP) << c.n;
    }
  }

  // 8 by 11 times 11 by 8 inside a run: 176 elements read, 704
  // multiply-adds, 64 made, 14 steps. With 13 left the product is not made
  // and the budget is spent, so the run ends next.
  const ScriptValue a = nested(Rows(8, std::vector<double>(11, 1)));
  const ScriptValue b = nested(Rows(11, std::vector<double>(8, 1)));
  const std::uint64_t limit = game.config.step_limit;
  struct Left {
    std::uint64_t steps;
    bool made;
  };
  for (const Left c : {Left{14, true}, Left{13, false}, Left{0, false}}) {
    enter_run(game);
    // Leaves exactly the case's number of steps before the limit. It is set inside the run, since
    // the limit is enforced there and not at the console.
    game.run_steps = limit - c.steps;
    const std::optional<Shape> p = shape(call("mat_applyopwithmat", {a, s("*"), b}));
    leave_run(game);
    EXPECT_EQ(p.has_value(), c.made) << c.steps;
    if (p) {
      // Each element sums 11 products of 1 * 1.
      EXPECT_EQ(p->rows, Rows(8, std::vector<double>(8, 11)));
    }
    // The counter ends at the limit in all three cases: 14 steps are used up by the product, while
    // 13 or 0 are spent without passing the limit.
    EXPECT_EQ(game.run_steps, limit) << c.steps;
  }
  // Outside a run (the console) nothing ends: the work is counted and done.
  game.run_steps = limit;
  EXPECT_TRUE(shape(call("mat_applyopwithmat", {a, s("*"), b})).has_value());
  // The counter may go past the limit here, which shows that the work is still charged when no run
  // is there to be ended.
  EXPECT_EQ(game.run_steps, limit + 14);
}

TEST_F(ShowOffTest, TheDumpWritesConsoleLines) {
  const ScriptValue m = nested({{1, 2}});
  const std::uint32_t id = m.as_array()->id;
  game.console_output.clear();
  EXPECT_EQ(call("matrix_dump", {m}), num(0));
  // A value that is not an array is reported under the id 0, and the command answers 0 as it does
  // for a real matrix.
  EXPECT_EQ(call("mat_dump", {s("x")}), num(0));
  EXPECT_EQ(call("mat_dump", {flat({})}), num(0));
  // Read after the empty list was made and dumped. The expected line uses it as that list's id, so
  // the counter holds the id given out last and the dump must not make an array of its own.
  const std::uint32_t empty_id = game.arrays.next;
  EXPECT_EQ(game.console_output,
            (std::vector<std::string>{fmt::format("Matrix of array {}, 1 by 2:", id), "     1.0000     2.0000",
                                      "Array 0 is not a matrix", fmt::format("Array {} is not a matrix", empty_id)}));
  // Columns are 11 characters wide with four decimals. The number -12345.678901 rounds to
  // -12345.6789, which fills the width exactly and leaves no blank in front.
  EXPECT_EQ(matrix_dump_lines(3, Matrix{{{-12345.678901}}, true}), (std::vector<std::string>{
                                                                       "Matrix of array 3, 1 by 1:", "-12345.6789"}));
}

TEST_F(ShowOffTest, NamesAreTheModulesOwnAtTheirFullLength) {
  // Changes whenever a command name is added or removed, so the number has to be updated together
  // with the list.
  EXPECT_EQ(SHOWOFF4_NAMES.size(), 42u);
  // Near misses of real names: some stop short of a full name, others run one character past it.
  // Matching by prefix in either direction would accept them.
  for (std::string_view name : {"mat_", "mat_tt", "getactorfadestat", "getactorfadestatex", "mat_t_",
                                "setshowoffoncornermessageeventhandlerx"}) {
    const std::vector<ScriptValue> none;
    // Asks this module directly and not through the lookup by name, so the answer shows that the
    // module itself declines the name.
    EXPECT_EQ(nvse_showoff4_commands(game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, none}),
              CommandResult{CommandResult::NotMine{}})
        << name;
  }
}



TEST_F(ShowOffTest, InteriorResetsAreQueuedForInteriorCellsOnly) {
  namespace sample = testing::sample;
  game.cells_to_reset.clear();
  EXPECT_EQ(call("resetinterioralt", {ScriptValue::ref(sample::CELL)}), num(0));  // exterior
  EXPECT_EQ(call("resetinterioralt", {ScriptValue::ref(sample::ROCK)}), num(0));  // no cell
  // A number stands for a form by its id, but one with a fraction names no form, even though
  // cutting it off would give the interior cell.
  EXPECT_EQ(call("resetinterioralt", {n(sample::INTERIOR + 0.5)}), num(0));
  EXPECT_EQ(call("resetinterioralt"), num(0));
  EXPECT_EQ(call("iwantthisroomcleanrightnow", {n(sample::INTERIOR)}), num(1));
  EXPECT_EQ(call("resetinterioralt", {ScriptValue::ref(sample::INTERIOR)}), num(1));
  // Both successful calls name the same cell, so it is queued once while each of them still
  // answers 1.
  EXPECT_EQ(game.cells_to_reset.size(), 1u);
  EXPECT_TRUE(game.cells_to_reset.contains(sample::INTERIOR));
}

struct ShowOffEnableTest : ShowOffTest {
  // Installed when the fixture is built, after the base class has made the game, so handlers
  // raised by the tests are recorded from the first call.
  testing::FakeRuns& runs = testing::install_fake_runs(game);
  bool enabled(FormId ref) { return sim::ref_enabled(game.sim, ref).value(); }
  // Turns the log into comparable tuples in the order of logging, with 10 marking an enable and 11
  // a disable, followed by the reference and its flag. Other events in the log are skipped.
  std::vector<std::tuple<std::uint32_t, FormId, int>> enable_events() {
    std::vector<std::tuple<std::uint32_t, FormId, int>> out;
    for (const LoggedEvent& e : game.event_log) {
      if (const auto* on = e.event.as<event::ReferenceEnabled>()) out.emplace_back(10, on->reference, on->flag);
      if (const auto* off = e.event.as<event::ReferenceDisabled>()) out.emplace_back(11, off->reference, off->flag);
    }
    return out;
  }
  std::vector<std::pair<std::string, std::vector<ScriptValue>>> handlers() {
    std::vector<std::pair<std::string, std::vector<ScriptValue>>> out;
    for (const auto& e : runs.events) out.emplace_back(e.name, e.values);
    return out;
  }
};

TEST_F(ShowOffEnableTest, EnableAndDisableRaiseTheirEventsOnce) {
  game.event_log.clear();
  EXPECT_EQ(call("enablealt", {}, SETTLER_REF), num(0));  // already enabled: nothing
  EXPECT_TRUE(enable_events().empty());
  EXPECT_TRUE(runs.events.empty());
  // The two short names act on the same state as the long ones: this one hides the reference and
  // the next shows it, with one log entry and one handler call for each change.
  EXPECT_EQ(call("snigoff", {}, SETTLER_REF), num(0));
  EXPECT_FALSE(enabled(SETTLER_REF));
  EXPECT_EQ(call("snigon", {n(0)}, SETTLER_REF), num(0));
  EXPECT_TRUE(enabled(SETTLER_REF));
  // The vanilla rules raised these; nothing was raised twice.
  EXPECT_EQ(enable_events(), (std::vector<std::tuple<std::uint32_t, FormId, int>>{{11, SETTLER_REF, 0},
                                                                                 {10, SETTLER_REF, 0}}));
  EXPECT_EQ(handlers().size(), 2u);
  EXPECT_EQ(call("disablealt"), num(0));  // no receiver
  // The expected text is taken from the world's own lookup error, so the command has to pass that
  // message on unchanged instead of answering 0.
  EXPECT_EQ(call("enablealt", {}, GHOST_REF), CommandResult{CommandResult::Failed{
                                                  sim::ref_mut(game.sim, GHOST_REF).error().message()}});
}

// A fading DisableAlt or SnigOff is saved as the load leaves it: disabled,
// so the loaded game saves the same state, as one without a fade does.
TEST(ShowOffEnableSave, AFadingDisableSurvivesASaveAndLoad) {
  for (const char* name : {"disablealt", "snigoff"}) {
    for (const double fade : {1.0, 0.0}) {
      SCOPED_TRACE(::testing::Message() << name << " " << fade);
      // A new game for each name and fade, so no state left by an earlier case can reach the save.
      testing::DataGame g{showoff_parts()};
      const std::vector<ScriptValue> args{n(fade)};
      EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, name, true, SETTLER_REF,
                                      std::span<const ScriptValue>(args)),
                num(0));
      const Result<GameSnapshot> saved = testing::save_game(g.game);
      ASSERT_TRUE(saved) << saved.error().message;
      EXPECT_FALSE(saved->sim.refs.at(SETTLER_REF).enabled);
      // The world is rebuilt from the saved state and then moved into the load, so it must not be
      // used after that.
      Result<sim::World> world = testing::build_world(g.cooked->sim, g.cooked->world, saved->sim);
      ASSERT_TRUE(world) << world.error().message;
      const Result<Game> loaded = load_game(g.cooked->data, std::move(*world), GameConfig::verification(), *saved);
      ASSERT_TRUE(loaded) << loaded.error().message;
      EXPECT_FALSE(sim::ref_enabled(loaded->sim, SETTLER_REF).value());
      const Result<GameSnapshot> again = testing::save_game(*loaded);
      ASSERT_TRUE(again) << again.error().message;
      EXPECT_FALSE(again->sim.refs.at(SETTLER_REF).enabled);
      // Saving the loaded game again must give the same list of fading references, so a save and
      // load neither drops an entry nor adds one.
      EXPECT_EQ(again->fading_out, saved->fading_out);
    }
  }
}

TEST_F(ShowOffEnableTest, AnEnableParentChangeRaisesTheEventsItself) {
  // Done before the log is cleared, so the parent's own disabling does not count among the events
  // checked later.
  ASSERT_TRUE(sim::set_enabled(game.sim, DOG_REF, false));
  game.event_log.clear();
  // A disabled parent disables the effective state: OnDisable with (ref, 0).
  EXPECT_EQ(call("setenableparent", {ScriptValue::ref(DOG_REF)}, SETTLER_REF), num(0));
  EXPECT_FALSE(enabled(SETTLER_REF));
  const std::vector<std::pair<std::string, std::vector<ScriptValue>>> off{
      {"OnDisable", {ScriptValue::ref(SETTLER_REF), n(0)}}};
  EXPECT_EQ(handlers(), off);
  // 2.5 is no form: the parent is cleared and the reference shows again.
  EXPECT_EQ(call("setparentref", {n(2.5)}, SETTLER_REF), num(0));
  EXPECT_TRUE(enabled(SETTLER_REF));
  EXPECT_EQ(enable_events(), (std::vector<std::tuple<std::uint32_t, FormId, int>>{{11, SETTLER_REF, 0},
                                                                                 {10, SETTLER_REF, 0}}));
  ASSERT_EQ(handlers().size(), 2u);
  EXPECT_EQ(handlers()[1].first, "OnEnable");
  // The receiver as its own parent clears the parent: no change, no event.
  EXPECT_EQ(call("setenableparent", {ScriptValue::ref(SETTLER_REF)}, SETTLER_REF), num(0));
  EXPECT_EQ(handlers().size(), 2u);
  // The override stays in the map holding no parent. An erased entry would make this lookup throw,
  // so a cleared parent and one never overridden are different states.
  EXPECT_EQ(game.sim.enable_parent_overrides.at(SETTLER_REF), std::nullopt);
}

// The alt commands make the reference's own flag final: a child hidden by
// its disabled parent shows on EnableAlt, and the command raises OnEnable
// itself since the own flag did not change.
TEST_F(ShowOffEnableTest, EnableAltShowsAChildOfADisabledParent) {
  ASSERT_TRUE(sim::set_enabled(game.sim, DOG_REF, false));
  EXPECT_EQ(call("setenableparent", {ScriptValue::ref(DOG_REF)}, SETTLER_REF), num(0));
  ASSERT_FALSE(enabled(SETTLER_REF));
  // Drops the OnDisable raised when the parent was set, leaving just what EnableAlt raises.
  runs.events.clear();
  EXPECT_EQ(call("enablealt", {}, SETTLER_REF), num(0));
  EXPECT_TRUE(enabled(SETTLER_REF));
  const std::vector<std::pair<std::string, std::vector<ScriptValue>>> on{
      {"OnEnable", {ScriptValue::ref(SETTLER_REF), n(0)}}};
  EXPECT_EQ(handlers(), on);
}

// A script hangs many references made during play under one of them and
// later releases them one by one, in the order it made them. Each release
// costs about the same however many children the parent has: ten times the
// children cost about ten times as much, never a hundred. The parent leaves
// the world's dynamic parents only with its last child.
TEST_F(ShowOffEnableTest, ReleasingManyChildrenOfADynamicParentStaysLinear) {
  // The largest run makes 30,000 children, up to 0xFF00852F, and the parent's id lies below the
  // first child's, so the ids can't collide.
  constexpr FormId PARENT = 0xFF000100, FIRST_CHILD = 0xFF001000;
  const sim::RefState rock{.base = testing::sample::ROCK, .cell = testing::sample::CELL};
  game.sim.live_refs.insert_or_assign(PARENT, rock);
  game.event_log.clear();
  const auto hang_and_release = [&](FormId children) {
    for (FormId i = 0; i < children; ++i) {
      // Keeps a reference that is already there, so the larger measurement reuses the children
      // made by the smaller one.
      game.sim.live_refs.try_emplace(FIRST_CHILD + i, rock);
      EXPECT_EQ(call("setenableparent", {ScriptValue::ref(PARENT)}, FIRST_CHILD + i), num(0));
    }
    EXPECT_TRUE(game.sim.dynamic_enable_parents.contains(PARENT));
    for (FormId i = 0; i < children; ++i) {
      EXPECT_EQ(call("setenableparent", {}, FIRST_CHILD + i), num(0));
      // True after the last release but one, when a single child still hangs on the parent. Adding
      // 2 on the left avoids subtracting from an unsigned count, which would wrap for fewer than
      // two children.
      if (i + 2 == children) {
        EXPECT_TRUE(game.sim.dynamic_enable_parents.contains(PARENT));
      }
    }
    EXPECT_FALSE(game.sim.dynamic_enable_parents.contains(PARENT));
  };
  const auto small = ziz::testing::cpu_time_per_call([&] { hang_and_release(3000); });
  const auto large = ziz::testing::cpu_time_per_call([&] { hang_and_release(30000); });
  // Ten times the children should take about 10 times as long if the cost is linear and about 100
  // times if it is quadratic; 30 lies between the two with room for timing noise on both sides.
  EXPECT_LT(large, 30 * small);
  // The parent is enabled throughout, so hanging a child under it and releasing it never changes
  // whether the child shows, and no event is due.
  EXPECT_TRUE(enable_events().empty());
}

TEST_F(ShowOffTest, TheFadeStateIsZeroForThePlayerAndShownActors) {
  // A missing receiver answers -1, as do a reference that is no actor and an actor that is
  // disabled; 0 is kept for an actor that is there and not fading.
  EXPECT_EQ(call("getactorfadestate"), num(-1));
  EXPECT_EQ(call("getactorfadestate", {}, PLAYER_REF), num(0));
  EXPECT_EQ(call("getactorfadestate", {}, testing::sample::ROCK_REF), num(-1));  // no actor
  ASSERT_TRUE(sim::set_enabled(game.sim, SETTLER_REF, false));
  EXPECT_EQ(call("getactorfadestate", {}, SETTLER_REF), num(-1));
}

// Switches scripts set and read back, in call order over one game.
TEST_F(ShowOffTest, SwitchesAnswerTheirStateOrItsChange) {
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> args;
    double answer;
  };
  // The two toggles answer differently. With a number, the quest message switch says whether it
  // changed, and without one whether messages are shown. The ammo switch answers the state from
  // before the call: setting 1 gives 0, and the later 0 gives 1. The pickpocket commands share one
  // switch under long and short names, where NaN is stored as true.
  const std::vector<Case> cases{
      {"togglequestmessages", {n(0)}, 1},  // shown -> hidden: changed
      {"togglequestmessages", {n(0)}, 0},
      {"togglequestmessages", {}, 0},  // reads: hidden
      {"togglequestmessages", {n(-1)}, 0},
      {"togglequestmessages", {n(NAN)}, 1},  // NaN is not 0: shown again
      {"togglequestmessages", {s("0")}, 1},  // a text only reads
      {"freezeammoregen", {n(1)}, 0},
      {"freezeammoregen", {}, 1},
      {"freezeammoregen", {s("x")}, 1},  // left as it was
      {"freezeammoregen", {n(0)}, 1},
      {"freezeammoregen", {}, 0},
      {"setpccanstealeqitems", {n(NAN)}, 0},
      {"getplayercanpickpocketequippeditems", {}, 1},
      {"setplayercanpickpocketequippeditems", {}, 0},  // no argument stores false
      {"getpccanstealeqitems", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.name, c.args), num(c.answer)) << c.name;
  EXPECT_FALSE(game.quest_messages_off);
  EXPECT_FALSE(game.ammo_regen_frozen);
}

TEST_F(ShowOffTest, TemporaryOwnershipKeepsTheFirstPriorOwner) {
  namespace sample = testing::sample;
  // Gives the cell a known owner to begin with, so the record kept for it can be told apart from
  // both owners set later.
  game.forms.cell_owners[sample::CELL] = sample::RAIDER;
  // An actor reference owns through its base; no owner means the player.
  EXPECT_EQ(call("setownershiptemp", {ScriptValue::ref(SETTLER_REF), ScriptValue::ref(sample::CELL)}), num(1));
  EXPECT_EQ(game.forms.cell_owners.at(sample::CELL), SETTLER);
  EXPECT_EQ(call("setownershiptemp", {ScriptValue::ref(0), ScriptValue::ref(sample::CELL)}), num(1));
  EXPECT_EQ(game.forms.cell_owners.at(sample::CELL), sim::PLAYER_BASE);
  // The cell went from the raider to the settler to the player, and the record still names the
  // raider. Storing the prior owner again at the second change would leave the settler here and
  // lose the one to go back to.
  EXPECT_EQ(game.prior_ownership.at(sample::CELL), (PriorOwnership{1, sample::RAIDER}));
  // A cell without an owner had none before.
  EXPECT_EQ(call("setownershiptemp", {ScriptValue::ref(PLAYER_REF), n(sample::INTERIOR)}), num(1));
  EXPECT_EQ(game.prior_ownership.at(sample::INTERIOR), PriorOwnership{});

  // Without a cell, the receiver; the pistol lying there is owned by the player's reference.
  EXPECT_EQ(call("setownershiptemp", {ScriptValue::ref(sample::RAIDER)}), num(0));  // no receiver
  EXPECT_EQ(call("setownershiptemp", {n(sample::ROCK)}, sample::PISTOL_REF), num(1));
  EXPECT_EQ(call("setownershiptemp", {n(sample::RAIDER)}, sample::PISTOL_REF), num(1));
  // A reference keeps its owner in its own extra data, while a cell's owner is in the table of
  // cell owners; the command has to write to the right one.
  EXPECT_EQ(sim::ref_mut(game.sim, sample::PISTOL_REF).value()->extra.owner, sample::RAIDER);
  EXPECT_EQ(game.prior_ownership.at(sample::PISTOL_REF), (PriorOwnership{1, PLAYER_REF}));
  EXPECT_EQ(call("setownershiptemp", {}, GHOST_REF), num(0));  // no live state: quietly 0
  EXPECT_FALSE(game.prior_ownership.contains(GHOST_REF));
}

TEST_F(ShowOffTest, HotkeyIconPathsOverrideTheIconRecord) {
  namespace sample = testing::sample;
  const auto text = [](std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; };
  // Sets the icon through a field edit, which gives the first lookup a record to fall back on
  // while no path has been set for the item.
  set_form_field(game.field_edits, sample::STIMPAK, "ICON/", ScriptValue::str("icons\\stim.dds"));
  EXPECT_EQ(call("getitemhotkeyiconpath", {n(sample::STIMPAK)}), text("icons\\stim.dds"));
  EXPECT_EQ(call("getitemhotkeyiconpath", {n(sample::STIMPAK), n(1)}), text(""));  // the record is not read
  EXPECT_EQ(call("getitemhotkeyiconpath", {n(sample::HAT)}), text(""));
  EXPECT_EQ(call("getitemhotkeyiconpath", {s("stim")}), text(""));
  EXPECT_EQ(call("setitemhotkeyiconpath", {n(sample::HAT), s("hat.dds")}), num(0));
  // The extra argument keeps the record from being read but does not hide a path set by script.
  EXPECT_EQ(call("getitemhotkeyiconpath", {n(sample::HAT), n(1)}), text("hat.dds"));
  EXPECT_EQ(call("setitemhotkeyiconpath", {n(sample::HAT), s("")}), num(0));
  EXPECT_EQ(call("setitemhotkeyiconpath", {n(sample::STIMPAK), s("s.dds")}), num(0));
  EXPECT_EQ(call("setitemhotkeyiconpath", {n(sample::STIMPAK), n(3)}), num(0));  // no text removes it
  EXPECT_TRUE(game.hotkey_icon_paths.empty());
}

TEST_F(ShowOffTest, CornerMessageHandlersAreKeptOnceInRegistrationOrder) {
  const ScriptValue a = ScriptValue::ref(0x7001);
  const ScriptValue b = s("Handler");
  EXPECT_EQ(call("setoncornermessageeventhandler", {n(1)}), num(0));  // too few arguments
  EXPECT_TRUE(game.corner_message_handlers.empty());
  call("setoncornermessageeventhandler", {n(1), a});
  // The longer name fills the same list, and a text as first argument registers the handler just
  // as the number 1 does.
  call("setshowoffoncornermessageeventhandler", {s("set"), b});
  call("setoncornermessageeventhandler", {n(1), a});  // moves to the end
  EXPECT_EQ(game.corner_message_handlers, (std::vector<CornerMessageHandler>{{b}, {a}}));
  // A first argument of 0 takes the handler out again and leaves the others in their order.
  call("setoncornermessageeventhandler", {n(0), b});
  call("setoncornermessageeventhandler", {n(0), s("handler")});  // texts compare byte for byte
  EXPECT_EQ(game.corner_message_handlers, std::vector<CornerMessageHandler>{{a}});
}

TEST_F(ShowOffTest, SavedDataClearingSelectsTimersByModeNameAndStarter) {
  const auto key = [](FormId ref, std::string name) { return AuxTimerKey{ref, std::move(name)}; };
  const std::vector<std::pair<AuxTimerKey, std::string>> timers{
      {key(1, "_hidden"), "other"}, {key(1, "*star"), "mine"}, {key(1, "plain"), "mine"},
      {key(2, "plain"), "other"},   {key(2, "_x"), "mine"},    {key(2, ""), "mine"},
  };
  // Fills the timers, their settings and their owners under the same keys before each case, since
  // the command deletes from all three.
  const auto reset = [&] {
    game.aux_timers.clear();
    game.aux_timer_settings.clear();
    game.aux_timer_owners.clear();
    for (const auto& [k, owner] : timers) {
      game.aux_timers[k] = AuxTimer{};
      game.aux_timer_settings[k] = AuxTimerSettings{};
      game.aux_timer_owners[k] = owner;
    }
  };
  // Returns the remaining keys in map order, by reference and then name, so the expected lists
  // must be written in that order. It also checks that settings and owners shrank along with the
  // timers, leaving no entry behind.
  const auto left = [&] {
    std::vector<AuxTimerKey> out;
    for (const auto& [k, t] : game.aux_timers) out.push_back(k);
    EXPECT_EQ(game.aux_timer_settings.size(), out.size());
    EXPECT_EQ(game.aux_timer_owners.size(), out.size());
    return out;
  };
  // Written in capitals while the table has "mine" in small letters, so the last case passes only
  // if owners are compared without regard to case.
  game.calling_source.name = "MINE";
  struct Case {
    std::vector<ScriptValue> args;
    std::vector<AuxTimerKey> left;
  };
  // A first argument of 2 leaves the timers alone. With 0 first, a mode of 2.9 removes the two
  // names starting with an underscore, whoever started them. Mode 1 goes by the starter instead
  // and spares marked names: "*star" and "_x" are the caller's own and stay, while its "plain"
  // goes and the other script's "plain" is kept.
  const std::vector<Case> cases{
      {{n(2)}, {key(1, "*star"), key(1, "_hidden"), key(1, "plain"), key(2, ""), key(2, "_x"), key(2, "plain")}},
      {{n(0), n(2.9)}, {key(1, "*star"), key(1, "plain"), key(2, ""), key(2, "plain")}},
      // The empty name starts with neither mark; only the caller's own go.
      {{n(0), n(1)}, {key(1, "*star"), key(1, "_hidden"), key(2, "_x"), key(2, "plain")}},
  };
  for (const Case& c : cases) {
    reset();
    EXPECT_EQ(call("clearshowoffsaveddata", c.args), num(0));
    EXPECT_EQ(left(), c.left);
  }
}

}  // namespace
}  // namespace ziz::game
