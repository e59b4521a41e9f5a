#include "ziz/script/vm/text.hpp"

#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "ziz/script/vm/builtins.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue str(const char* s) { return ScriptValue::str(s); }
ScriptValue arr(std::uint32_t id) { return ScriptValue::array(id); }

// Puts an array under a chosen id, as a restored save would.
void put(FakeHost& host, std::uint32_t id, ArrayKind kind, std::vector<ArrayElement> es) {
  ArrayEntry e;
  e.kind = kind;
  e.entries = std::move(es);
  insert_array_with_id(*host.store, id, std::move(e));
}

TEST(ValueToString, Scalars) {
  FakeHost host;
  host.names[0x14] = "Courier";
  EXPECT_EQ(value_to_string(host, num(3)), "3");
  EXPECT_EQ(value_to_string(host, num(-0.0)), "-0");
  EXPECT_EQ(value_to_string(host, num(1e20)), "1e+20");
  EXPECT_EQ(value_to_string(host, ScriptValue::ref(0)), "<NULL>");
  EXPECT_EQ(value_to_string(host, ScriptValue::ref(0x14)), "Courier");
  EXPECT_EQ(value_to_string(host, ScriptValue::ref(0x15)), "<no name>");
  EXPECT_EQ(value_to_string(host, str("as is")), "as is");
}

TEST(ArrayToText, OneLineDescriptions) {
  FakeHost host;
  put(host, 7, ArrayKind::List, {{0.0, num(5)}, {1.0, str("a")}, {2.0, arr(3)}});
  put(host, 2, ArrayKind::Map, {{1.5, str("x")}});
  put(host, 9, ArrayKind::StringMap, {});
  EXPECT_EQ(value_to_string(host, arr(7)), "array #7 [0: 5, 1: a, 2: array #3]");
  EXPECT_EQ(array_to_text(host, 2), "map #2 [1.5: x]");
  EXPECT_EQ(array_to_text(host, 9), "stringmap #9 []");
  EXPECT_EQ(array_to_text(host, 4), "(no array)");
  host.store.reset();
  EXPECT_EQ(array_to_text(host, 7), "(no array)");
}

TEST(StringizeArray, NestedArraysWrittenOut) {
  FakeHost host;
  const ScriptLibrary library;
  VmContext ctx{host, library};
  put(host, 1, ArrayKind::List, {{0.0, num(5)}, {1.0, str("a")}});
  put(host, 2, ArrayKind::Map, {{1.0, str("x")}, {2.5, num(-0.0)}, {-0.0, num(1)}});
  put(host, 3, ArrayKind::StringMap, {{"k", num(2)}});
  put(host, 4, ArrayKind::List, {{0.0, arr(4)}});  // holds itself
  put(host, 5, ArrayKind::List, {{0.0, num(1)}});
  put(host, 6, ArrayKind::List, {{0.0, arr(5)}, {1.0, arr(5)}, {2.0, arr(3)}});
  put(host, 8, ArrayKind::Map, {{NAN, num(1)}});
  put(host, 10, ArrayKind::Map, {{-INFINITY, num(1)}, {INFINITY, num(2)}});
  struct Case {
    std::uint32_t id;
    const char* text;
  };
  const Case cases[] = {
      {1, "[5, a]"},
      {2, "[-0.000000: 1, 1.000000: x, 2.500000: -0]"},
      {3, "[k: 2]"},
      {4, "[array #4]"},
      {6, "[[1], [1], [k: 2]]"},
      {8, "[NaN: 1]"},
      {10, "[-inf: 1, inf: 2]"},
      {77, "array ID 77 (invalid)"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringize_array(ctx, c.id), std::string(c.text)) << c.id;
  host.store.reset();
  EXPECT_EQ(stringize_array(ctx, 1).error(), VmError::not_built(NO_STORE));
}

// Twelve arrays that each hold the next one twice make a text of some 28 KB
// from a dozen elements: "$" and the printers pay for every byte, so a loop
// around them ends within the step budget.
TEST(StringizeArray, TextsOfArraysHeldTwiceOverPayForTheirBytes) {
  static const ScriptLibrary library = testing::vm_test_library();
  for (const char* statement : {"let s := $a", "PrintV a", "let s := ArrayToString a"}) {
    SCOPED_TRACE(statement);
    FakeHost host;
    const std::string source =
        std::string("scn T\nstring_var s\narray_var a\nfloat i\nbegin GameMode\nlet a := Ar_List 1\n") +
        "while i < 12\n  let a := Ar_List a, a\n  let i += 1\nloop\nlet i := 0\nwhile i < 100\n  " + statement +
        "\n  let i += 1\nloop\nend\n";
    auto run = testing::run_script(source, host, library, true, 2000);
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    ASSERT_TRUE(run.result);
    ASSERT_FALSE(*run.result);
    EXPECT_EQ(run.result->error().display(), "step budget of 2000 statements exceeded");
  }
}

TEST(StringizeArray, DeepNestingFailsCleanly) {
  FakeHost host;
  const ScriptLibrary library;
  VmContext ctx{host, library};
  std::uint32_t id = new_array(*host.store, ArrayKind::List, {});
  for (int i = 0; i < 5000; ++i) id = new_array(*host.store, ArrayKind::List, {{0.0, arr(id)}});
  auto r = stringize_array(ctx, id);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, VmErrorKind::Message);
}

// Arrays that each hold the next one twice: the innermost of 40, a text of
// a mebibyte, is written out 2^40 times over. Both nested texts stop at
// their budget instead: the run's steps pay for the bytes, and with steps
// enough for a text past the cap, the cap stops it.
TEST(StringizeArray, ArraysHeldManyTimesOverStopAtTheBudget) {
  FakeHost host;
  const ScriptLibrary library;
  VmContext ctx{host, library};
  ctx.step_limit = std::uint64_t{1} << 40;
  std::uint32_t id = new_array(*host.store, ArrayKind::List, {{0.0, ScriptValue::str(std::string(1 << 20, 'x'))}});
  for (int i = 0; i < 40; ++i) id = new_array(*host.store, ArrayKind::List, {{0.0, arr(id)}, {1.0, arr(id)}});
  const auto start = ziz::testing::process_cpu_time();
  const VmError passed =
      VmError::message(fmt::format("the text of an array would take more than {} bytes", NESTED_TEXT_CAP));
  EXPECT_EQ(stringize_array(ctx, id).error(), passed);
  std::vector<std::uint32_t> open;
  EXPECT_EQ(array_text(ctx, id, open).error(), passed);
  EXPECT_TRUE(open.empty());
  const auto took = ziz::testing::process_cpu_time() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
}

}  // namespace
}  // namespace ziz::script
