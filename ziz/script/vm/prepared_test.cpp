#include "ziz/script/vm/prepared.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/script_run.hpp"
#include "ziz/script/vm/format.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;

// A host that keeps the run's own variables in one block and lends it to
// the interpreter; the ones listed in `by_host` it rounds when written (as
// the game does for integers), so it must see their writes itself.
class FrameHost : public FakeHost {
 public:
  static constexpr std::size_t SIZE = 32;
  std::vector<Value> values = std::vector<Value>(SIZE);
  std::vector<std::uint8_t> kinds_block = std::vector<std::uint8_t>(SIZE, 0);
  std::vector<std::uint8_t> written = std::vector<std::uint8_t>(SIZE, 0);
  VarFrame block{values, kinds_block, written};
  std::set<std::uint16_t> by_host;
  std::set<std::uint16_t> integers;  // kept whole in the block
  std::size_t stores = 0;            // runs that told the host to store the block
  std::set<std::uint16_t> stop_on_read;  // reading one asks the run to stop
  bool stop_pending = false;
  std::size_t host_reads = 0, host_writes = 0, stop_asks = 0;

  static const VarSlot::Local* own(const VarRef& v) {
    const auto* l = std::get_if<VarSlot::Local>(&v.var.v);
    return v.on || l == nullptr || l->index >= SIZE ? nullptr : l;
  }
  VarFrame* var_frame() override {
    for (std::uint16_t i = 0; i < SIZE; ++i) {
      kinds_block[i] = by_host.contains(i)    ? FRAME_BY_HOST
                       : integers.contains(i) ? FRAME_INTEGER
                                              : static_cast<std::uint8_t>(var_kind(testing::local_var(i)));
    }
    return &block;
  }
  void store_var_frame() override { ++stores; }
  VarRead get_var(const VarRef& v) override {
    if (const auto* l = own(v)) {
      ++host_reads;
      if (stop_on_read.contains(l->index)) stop_pending = true;
      return values[l->index];
    }
    return FakeHost::get_var(v);
  }
  bool take_stop_request() override {
    ++stop_asks;
    return std::exchange(stop_pending, false) || FakeHost::take_stop_request();
  }
  VarWrite set_var(const VarRef& v, Value value) override {
    if (const auto* l = own(v)) {
      ++host_writes;
      if (by_host.contains(l->index) && !value.is_ref()) value.number = std::round(value.number);
      values[l->index] = value;
      return VarWrite::stored();
    }
    return FakeHost::set_var(v, value);
  }
};

struct LoopCase {
  std::string name;
  std::string body;  // between "begin GameMode" and "end"
  std::vector<std::pair<std::string, ScriptValue>> want;
  std::size_t warnings = 0;
  std::string error = {};  // a strict run's error
};

const std::string DECLARATIONS = R"(scn LoopTest
int i
int j
float x
float total
string_var s
array_var a
array_var item
string_var t
)";

// `unit` repeated up to the text cap of 16384 characters, the last one cut.
ScriptValue repeated_to_cap(std::string_view unit, std::size_t chars_per_unit) {
  std::string out;
  for (std::size_t chars = 0; chars < 16384; chars += chars_per_unit) out += unit;
  return ScriptValue::str(cap_text(std::move(out)));
}

double formula_total(int n) {
  double total = 0;
  for (int i = 0; i < n; ++i) {
    double x = static_cast<double>((i * 3 + 7) % 1000) / 7;
    total = total + x * x - static_cast<double>(i) / 2;
  }
  return total;
}

const std::vector<LoopCase>& loop_cases() {
  static const std::vector<LoopCase> cases = {
      {"arithmetic",
       "let i := 0\nwhile i < 50\n  let x := (i * 3 + 7) % 1000 / 7\n  let total := total + x * x - i / 2\n  let i += 1\nloop\n",
       {{"total", ScriptValue::num(formula_total(50))}, {"i", ScriptValue::num(50)}}},
      {"compound operators",
       "let x := 1\nwhile i < 4\n  let x *= 3\n  let x -= 1\n  let total += -x\n  let i += 1\nloop\n",
       {{"x", ScriptValue::num(41)}, {"total", ScriptValue::num(-(2 + 5 + 14 + 41))}}},
      // The division fails in the third pass only: that statement is
      // reported and passed over, the loop goes on.
      {"division by zero passed over",
       "let x := 5\nwhile i < 4\n  let x := 12 / (i - 2)\n  let total += x\n  let i += 1\nloop\n",
       {{"x", ScriptValue::num(12)}, {"total", ScriptValue::num(-6 - 12 - 12 + 12)}},
       1},
      {"a text held by the target of a compound assignment",
       "let s := \"\"\nwhile i < 3\n  let s += \"ab\"\n  let i += 1\nloop\n",
       {{"s", ScriptValue::str("ababab")}}},
      {"a text in a numeric expression is the tree's error",
       "let s := \"t\"\nwhile i < 3\n  let x := s + 1\n  let i += 1\nloop\n", {}, 0,
       "Add of a string and a number (use $ or #)"},
      // An array variable counts by its id, read the ordinary way.
      {"an array variable as a number",
       "let a := Ar_List 1 2\nwhile i < 2\n  let x := a - a\n  let total := a * 0 + 5\n  let i += 1\nloop\n",
       {{"x", ScriptValue::num(0)}, {"total", ScriptValue::num(5)}}},
      {"nested loops enter the inner loop again",
       "while i < 3\n  let j := 0\n  while j < i + 1\n    let total += i * 10 + j\n    let j += 1\n  loop\n  let i += 1\nloop\n",
       {{"total", ScriptValue::num(0 + 10 + 11 + 20 + 21 + 22)}, {"j", ScriptValue::num(3)}}},
      {"a condition that is a variable alone",
       "let x := 3\nwhile x\n  let x -= 1\n  let i += 1\nloop\n", {{"i", ScriptValue::num(3)}}},
      {"the condition as an operation of texts",
       "let s := \"a\"\nwhile s != \"aaaa\"\n  let s += \"a\"\nloop\n", {{"s", ScriptValue::str("aaaa")}}},
      {"elements and texts beside numbers",
       "let a := Ar_List\nwhile i < 5\n  let a[i % 2] := i * i\n  let s := \"n\" + $(i % 3)\n  let i += 1\nloop\nlet x := a[0] + a[1]\n",
       {{"x", ScriptValue::num(16 + 9)}, {"s", ScriptValue::str("n1")}}},
      {"texts joined from literals, string variables and numbers",
       "let s := \"a\"\nwhile i < 3\n  let s := s + \"%q\" + $i\n  let i += 1\nloop\n",
       {{"s", ScriptValue::str("a\"0\"1\"2")}}},
      {"$ of a string variable",
       "let s := \"x\"\nwhile i < 2\n  let s := \"<\" + $s + \">\"\n  let i += 1\nloop\n",
       {{"s", ScriptValue::str("<<x>>")}}},
      {"a joined text for a number variable", "while i < 1\n  let x := \"a\" + \"b\"\n  let i += 1\nloop\n", {}, 0,
       "a string where a number is expected (use #)"},
      {"an element of a variable that holds no array",
       "while i < 1\n  let a[0] := 1\n  let i += 1\nloop\n", {}, 0, "[] of an empty array variable"},
      {"foreach over a list",
       "let a := Ar_List 3, 4, 5\nforeach item <- a\n  let total += item[\"value\"] * 10 + item[\"key\"]\n"
       "  let i += 1\nloop\n",
       {{"total", ScriptValue::num(30 + 41 + 52)}, {"i", ScriptValue::num(3)}}},
      {"foreach over a string map, in key order",
       "let s := \"\"\nlet a := Ar_Map \"b\"::2, \"a\"::1, \"c\"::3\nforeach item <- a\n"
       "  let s := s + item[\"key\"]\n  let x := x * 10 + item[\"value\"]\nloop\n",
       {{"s", ScriptValue::str("abc")}, {"x", ScriptValue::num(123)}}},
      // The walk reads the list as it stands at each pass: the element
      // ahead changed in place, one appended in the first pass, the first
      // erased in the second (which moves the rest down by one).
      {"a list changed inside its foreach loop",
       "let a := Ar_List 1, 2, 3, 4\nforeach item <- a\n  let total += item[\"value\"]\n  let a[3] := i * 100\n"
       "  if i == 0\n    let x := (Ar_Append a, 7)\n  elseif i == 1\n    let x := (Ar_Erase a, 0)\n  endif\n"
       "  let i += 1\nloop\nlet j := a[3]\n",
       {{"total", ScriptValue::num(1 + 2 + 100 + 200)}, {"i", ScriptValue::num(4)}, {"j", ScriptValue::num(300)},
        {"x", ScriptValue::num(1)}}},
      {"continue and break in a foreach body",
       "let a := Ar_List 1, 2, 3, 4, 5\nforeach item <- a\n  let i += 1\n  if i == 2\n    continue\n"
       "  endif\n  if i == 4\n    break\n  endif\n  let total += item[\"value\"]\nloop\n",
       {{"total", ScriptValue::num(1 + 3)}, {"i", ScriptValue::num(4)}}},
      {"a foreach loop entered again by the loop around it",
       "let a := Ar_List 1, 2\nwhile j < 3\n  foreach item <- a\n    let total += item[\"value\"] * j\n  loop\n"
       "  let j += 1\nloop\n",
       {{"total", ScriptValue::num((1 + 2) * (0 + 1 + 2))}}},
      // Appends that reach the cap of 16384 characters, and go on past it,
      // leave the text the cap cuts from the joined text.
      {"appending at the text cap",
       "while i < 8200\n  let s := s + \"ab\"\n  let i += 1\nloop\n", {{"s", repeated_to_cap("ab", 2)}}},
      {"the cap falling inside what is appended",
       "let s := \"a\"\nwhile i < 8200\n  let s := s + \"bc\"\n  let i += 1\nloop\n",
       {{"s", ScriptValue::str("a" + std::get<ScriptValue::Str>(repeated_to_cap("bc", 2).v).text.substr(0, 16383))}}},
      {"characters of two bytes at the cap",
       "let t := Sv_Construct \"%a\", 233\nwhile i < 8200\n  let s := s + t + \"a\"\n  let i += 1\nloop\n",
       {{"s", repeated_to_cap("\xC3\xA9" "a", 2)}}},
      {"the target's text appended to itself",
       "let s := \"ab\"\nwhile i < 14\n  let s := s + s\n  let i += 1\nloop\n",
       {{"s", repeated_to_cap("ab", 2)}}},
      // A text of literals and numbers alone is written over the target's
      // own: a number with no value in the last pass leaves the text the
      // pass before made, and the cap cuts what passes it.
      {"a text of numbers that fails leaves the target's text",
       "let s := \"k\"\nwhile i < 2\n  let s := \"n\" + $i + \"/\" + $(6 / (i - 1))\n  let i += 1\nloop\n",
       {{"s", ScriptValue::str("n0/-6")}},
       1},
      {"a text of numbers past the cap",
       "let s := \"k\"\nwhile i < 2\n  let s := \"" + std::string(16383, 'a') + "\" + $(i * 10)\n  let i += 1\nloop\n",
       {{"s", ScriptValue::str(std::string(16383, 'a') + "1")}}},
      {"a failing statement of a foreach body passed over",
       "let a := Ar_List 0, 2, 4\nforeach item <- a\n  let x := 8 / (item[\"value\"] - 2)\n  let total += x\nloop\n",
       {{"total", ScriptValue::num(-4 - 4 + 4)}},
       1},
  };
  return cases;
}

std::uint16_t index_of(const testing::ScriptRun& run, std::string_view name) {
  for (const VarDecl& v : run.compiled.variables)
    if (v.name == name) return static_cast<std::uint16_t>(v.index);
  ADD_FAILURE() << "no variable " << name;
  return 0;
}

template <class Host>
void check_loops(bool strict_errors) {
  const ScriptLibrary library = testing::vm_test_library();
  for (const LoopCase& c : loop_cases()) {
    SCOPED_TRACE(c.name);
    Host host;
    testing::ScriptRun run = testing::run_script(DECLARATIONS + "begin GameMode\n" + c.body + "end\n", host, library,
                                                 strict_errors && !c.error.empty());
    ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
    ASSERT_TRUE(run.result.has_value());
    if (!c.error.empty()) {
      ASSERT_FALSE(*run.result);
      EXPECT_EQ(run.result->error().display(), c.error);
      continue;
    }
    ASSERT_TRUE(*run.result) << run.result->error().display();
    EXPECT_EQ(host.warnings.size(), c.warnings);
    for (const auto& [name, want] : c.want) {
      SCOPED_TRACE(name);
      std::optional<ScriptValue> got = testing::script_var(run, host, name);
      ASSERT_TRUE(got.has_value());
      if (want.is_num() && got->is_num()) EXPECT_DOUBLE_EQ(got->as_num()->value, want.as_num()->value);
      else EXPECT_EQ(*got, want);
    }
  }
}

TEST(PreparedLoops, GiveWhatTheTreeGivesThroughTheHost) { check_loops<FakeHost>(true); }

TEST(PreparedLoops, GiveWhatTheTreeGivesInTheHostsBlock) { check_loops<FrameHost>(true); }

TEST(PreparedLoops, ReadAndWriteTheBlockInPlace) {
  const ScriptLibrary library = testing::vm_test_library();
  FrameHost host;
  testing::ScriptRun run = testing::run_script(
      DECLARATIONS + "begin GameMode\nwhile i < 100\n  let x := x + i\n  let s := $x\n  let i += 1\nloop\nend\n", host,
      library);
  ASSERT_TRUE(run.result && *run.result);
  EXPECT_EQ(host.values[index_of(run, "i")].number, 100);
  EXPECT_EQ(host.host_reads, 0u);
  EXPECT_EQ(host.host_writes, 0u);
  EXPECT_EQ(testing::script_var(run, host, "s"), ScriptValue::str("4950"));
}

TEST(PreparedLoops, WalkAnArrayInTheBlock) {
  // The walk's variable and the body's are all in the block: no pass asks
  // the host for any of them, and the body's statements, worked out in
  // place, leave the host's requests to be taken once a pass.
  const ScriptLibrary library = testing::vm_test_library();
  FrameHost host;
  constexpr int N = 30;
  testing::ScriptRun run = testing::run_script(
      DECLARATIONS + "begin GameMode\nlet a := Ar_Init " + std::to_string(N) +
          ", 0\nforeach item <- a\n  let total += i\n  let x := total * 2\n  let i += 1\nloop\nend\n",
      host, library);
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  // Counted before the results are read back, which asks the host.
  EXPECT_EQ(host.host_reads, 0u);
  EXPECT_EQ(host.host_writes, 0u);
  EXPECT_EQ(testing::script_var(run, host, "i"), ScriptValue::num(N));
  EXPECT_EQ(testing::script_var(run, host, "total"), ScriptValue::num(N * (N - 1) / 2));
  // Three statements a pass; the tree's way asks after each.
  EXPECT_LT(host.stop_asks, 2u * N);
}

TEST(PreparedLoops, MarkWhatTheyWriteInTheBlockAndKeepIntegersWhole) {
  // Whichever way a write takes (a flattened let, a compiled set, a tree),
  // the host learns which variables to store, and an integer variable
  // keeps the number truncated as the game stores it.
  const ScriptLibrary library = testing::vm_test_library();
  FrameHost host;
  host.integers = {1, 2};
  testing::ScriptRun run = testing::run_script(
      DECLARATIONS +
          "begin GameMode\nwhile i < 3\n  let i += 1.75\nloop\nset j to -7.9\nlet x := j / 2\nlet s := \"t\"\nend\n",
      host, library);
  ASSERT_TRUE(run.compile_errors.empty()) << run.compile_errors.front();
  ASSERT_TRUE(run.result && *run.result) << run.result->error().display();
  ASSERT_EQ(index_of(run, "i"), 1);
  ASSERT_EQ(index_of(run, "j"), 2);
  EXPECT_EQ(host.values[1], Value::num(3));   // 1.75, 2.75 (2), 3.75 (3)
  EXPECT_EQ(host.values[2], Value::num(-7));  // toward zero
  EXPECT_EQ(testing::script_var(run, host, "x"), ScriptValue::num(-3.5));
  for (const char* name : {"i", "j", "x", "s"}) EXPECT_EQ(host.written[index_of(run, name)], 1) << name;
  for (const char* name : {"total", "a"}) EXPECT_EQ(host.written[index_of(run, name)], 0) << name;
  EXPECT_EQ(host.stores, 1u);  // once, when the block's statement list ended
}

TEST(PreparedLoops, LeaveTheHostItsOwnVariables) {
  // The host rounds what is written to "x" (variable 3), whichever path
  // the assignment takes.
  const ScriptLibrary library = testing::vm_test_library();
  FrameHost host;
  host.by_host = {3};
  testing::ScriptRun run = testing::run_script(
      DECLARATIONS + "begin GameMode\nwhile i < 4\n  let x += 0.75\n  let total += x\n  let i += 1\nloop\nend\n", host,
      library);
  ASSERT_TRUE(run.result && *run.result);
  ASSERT_EQ(index_of(run, "x"), 3);
  // 0.75 -> 1, 1.75 -> 2, 2.75 -> 3, 3.75 -> 4
  EXPECT_EQ(testing::script_var(run, host, "x"), ScriptValue::num(4));
  EXPECT_EQ(testing::script_var(run, host, "total"), ScriptValue::num(1 + 2 + 3 + 4));
  EXPECT_GE(host.host_writes, 4u);
}

TEST(PreparedLoops, FailAsTheTreeFailsWhenTheHostRefusesAVariable) {
  // The host refuses every read and write of one variable. Each statement
  // runs once in a loop, which prepares it, and once alone, which walks the
  // tree: both strict runs end with the same error, the host's text as the
  // kind of error that reads it gives it.
  struct Case {
    std::string name;
    std::string stmt;
    std::string refused;
    VmErrorKind kind = VmErrorKind::HostError;
  };
  const std::vector<Case> cases = {
      {"a number read", "let total := x + 1", "x"},
      {"a number written", "let x := i + 1", "x"},
      {"a compound assignment", "let x += 2", "x"},
      {"the string variable of a joined text", "let s := \"n\" + $(i + 1)", "s"},
      {"a string variable joined into a text", "let t := s + \"n\"", "s"},
      {"the array variable of an element", "let a[0] := i", "a"},
      {"the key of an element", "let a[x] := 1", "x"},
      {"the value of an element", "let a[0] := x", "x"},
      {"a loop's condition", "while x < 1\n    let i += 1\n  loop", "x"},
      {"a game if's condition", "if x\n    let i := 2\n  endif", "x", VmErrorKind::Message},
      {"a string variable as a loop's condition", "while s\n    break\n  loop", "s"},
      {"an extender if's condition", "if eval s\n    let i := 2\n  endif", "s"},
      {"a string variable destroyed", "sv_destruct s", "s"},
      {"a game statement's read", "set total to x + 1", "x", VmErrorKind::Message},
      {"a game statement's write", "set x to 1", "x", VmErrorKind::Message},
  };
  const ScriptLibrary library = testing::vm_test_library();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run_refused = [&](const std::string& body) {
      FakeHost host;
      testing::ScriptRun compiled = testing::run_script(DECLARATIONS + "begin GameMode\nend\n", host, library);
      host.failing_vars[FakeHost::key(testing::local_var(index_of(compiled, c.refused)))] = "refused";
      testing::ScriptRun run = testing::run_script(DECLARATIONS + "begin GameMode\n" + body + "end\n", host, library);
      EXPECT_TRUE(run.result.has_value() && !*run.result);
      return run.result && !*run.result ? run.result->error() : VmError{};
    };
    const VmError in_loop = run_refused("while i < 1\n  " + c.stmt + "\n  let i += 1\nloop\n");
    EXPECT_EQ(in_loop, run_refused(c.stmt + "\n"));
    EXPECT_EQ(in_loop, (VmError{c.kind, 0, "refused"}));
  }
}

TEST(PreparedLoops, SeeAStopAskedForInTheStatementBefore) {
  // "total" (variable 4) is read through the host, and reading it asks the
  // run to stop: the run ends right after that statement, though the
  // statements around it ask the host nothing.
  const ScriptLibrary library = testing::vm_test_library();
  FrameHost host;
  host.by_host = {4};
  host.stop_on_read = {4};
  testing::ScriptRun run = testing::run_script(
      DECLARATIONS +
          "begin GameMode\nwhile i < 10\n  let i += 1\n  let x += 1\n  let x += total\n  let x += 1\nloop\nend\n",
      host, library);
  ASSERT_TRUE(run.result && *run.result);
  ASSERT_EQ(index_of(run, "total"), 4);
  EXPECT_EQ(testing::script_var(run, host, "i"), ScriptValue::num(1));
  EXPECT_EQ(testing::script_var(run, host, "x"), ScriptValue::num(1));
}

TEST(PreparedLoops, ReleaseAnArrayAnElementHeld) {
  const ScriptLibrary library = testing::vm_test_library();
  for (bool block : {false, true}) {
    SCOPED_TRACE(block);
    FrameHost frame_host;
    FakeHost plain_host;
    FakeHost& host = block ? frame_host : plain_host;
    testing::ScriptRun run = testing::run_script(
        DECLARATIONS +
            "begin GameMode\nlet a := Ar_List\nlet a[0] := Ar_List 5 6\nwhile i < 2\n  let a[0] := i + 10\n  let i += 1\nloop\nend\n",
        host, library);
    ASSERT_TRUE(run.result && *run.result);
    // The list held in the first element is gone; the outer list is left.
    EXPECT_EQ(host.store->arrays.size(), 1u);
    std::optional<ScriptValue> a = testing::script_var(run, host, "a");
    ASSERT_TRUE(a && a->is_array());
    const ArrayEntry* entry = array_get(*host.store, a->as_array()->id);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->entries.size(), 1u);
    EXPECT_EQ(entry->entries[0].second, ScriptValue::num(11));
  }
}

TEST(PreparedLoops, AppendToAStringVariableAtTheCapWhereItIsStored) {
  // A full text takes no more, and is not copied out and back to learn it.
  const ScriptLibrary library = testing::vm_test_library();
  FrameHost host;
  const std::string appending = "begin GameMode\nlet i := 0\nwhile i < 8300\n  let s := s + \"ab\"\n  let i += 1\nloop\nend\n";
  testing::ScriptRun full = testing::run_script(DECLARATIONS + appending, host, library);
  ASSERT_TRUE(full.result && *full.result) << full.result->error().display();
  const std::uint32_t id = stored_id(host.values[index_of(full, "s")]);
  const std::string& held = host.store->strings.at(id);
  ASSERT_EQ(held.size(), 16384u);
  const char* bytes = held.data();
  testing::ScriptRun more = testing::run_script(DECLARATIONS + appending, host, library);
  ASSERT_TRUE(more.result && *more.result) << more.result->error().display();
  EXPECT_EQ(&host.store->strings.at(id), &held);
  EXPECT_EQ(held.data(), bytes);
  EXPECT_EQ(ScriptValue::str(held), repeated_to_cap("ab", 2));
}

// A host that notes each read and write of a variable, in order, with the
// value written.
class VarLogHost : public FakeHost {
 public:
  std::vector<std::pair<VarKey, std::optional<Value>>> calls;
  VarRead get_var(const VarRef& v) override {
    calls.emplace_back(key(v), std::nullopt);
    return FakeHost::get_var(v);
  }
  VarWrite set_var(const VarRef& v, Value value) override {
    calls.emplace_back(key(v), value);
    return FakeHost::set_var(v, value);
  }
};

TEST(PreparedLoops, AskTheHostForEachVariableAsTheTreeAsks) {
  // Two passes of a loop over variables the host keeps, against the same
  // statements walked as trees under two ifs: the host sees the same reads
  // and writes in the same order. In the first pass the string variable
  // has no text yet and takes a new one; in the second its text is
  // replaced.
  const std::string body =
      "  let x := (i * 3 + 7) % 1000 / 7\n  let total := total + x * x - i / 2 - total * 0.5\n"
      "  let s := \"item\" + $(i % 10) + \"/\" + $x\n  let total -= x\n  let i += 1\n";
  const ScriptLibrary library = testing::vm_test_library();
  struct Seen {
    std::vector<std::pair<FakeHost::VarKey, std::optional<Value>>> calls;
    std::vector<std::optional<ScriptValue>> values;
  };
  auto run_block = [&](const std::string& block) {
    VarLogHost host;
    testing::ScriptRun run =
        testing::run_script(DECLARATIONS + "begin GameMode\nlet i := 0\n" + block + "end\n", host, library);
    EXPECT_TRUE(run.result && *run.result) << (run.result ? run.result->error().display() : "no result");
    Seen seen{host.calls, {}};
    for (const char* name : {"i", "x", "total", "s"}) seen.values.push_back(testing::script_var(run, host, name));
    return seen;
  };
  const Seen looped = run_block("while i < 2\n" + body + "loop\n");
  const Seen walked = run_block("if i < 2\n" + body + "endif\nif i < 2\n" + body + "endif\nif i < 2\nendif\n");
  EXPECT_EQ(looped.calls, walked.calls);
  EXPECT_EQ(looped.values, walked.values);
  EXPECT_EQ(looped.values[0], ScriptValue::num(2));
  EXPECT_EQ(looped.values[3], ScriptValue::str("item1/" + number_text(10.0 / 7)));
}

TEST(PreparedLoops, CountTheirStepsAsTheTreeDoes) {
  // Each pass: the loop's test and three statements.
  const ScriptLibrary library = testing::vm_test_library();
  for (bool block : {false, true}) {
    SCOPED_TRACE(block);
    FrameHost frame_host;
    FakeHost plain_host;
    FakeHost& host = block ? frame_host : plain_host;
    const std::string source =
        DECLARATIONS + "begin GameMode\nwhile i < 1000\n  let x := i * 2\n  let total += x\n  let i += 1\nloop\nend\n";
    testing::ScriptRun run = testing::run_script(source, host, library, true, 3000);
    ASSERT_TRUE(run.result.has_value());
    ASSERT_FALSE(*run.result);
    EXPECT_EQ(run.result->error(), VmError::step_budget(3000));
    // The budget ends the 750th pass after its test and two statements.
    EXPECT_EQ(testing::script_var(run, host, "i"), ScriptValue::num(749));
  }
}

// An operation worked out in a loop is the operation's own to the bit, with
// a literal on the right and with a value worked out there, over signs,
// zeros, fractions, the edges of 32 and 64 bits, powers of two and the
// values that are no numbers.
TEST(PreparedLoops, WorkOutOperationsAsTheOperationDoes) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> lefts = {0, -0.0, 1, -1, 6, -6, 7, -7, 7.9, -7.9, 999, 1000, 1001, -1000, -1001,
                                     2147483647, -2147483647, 2147483647.5, -2147483647.5, 2147483648,
                                     -2147483648, -2147483648.5, 4294967295, 4294967296, -4294967296, 1e18, -1e18,
                                     9.3e18, -9.3e18, 0x1p-1074, INF, -INF, NaN};
  const std::vector<double> rights = {1, -1, 2, -2, 0.5, -0.5, 0.25, 1.5, 3, -3, 7, -7.9, 10, 64, -64, 1000, 1024,
                                      2147483647, -2147483647, 2147483648, -2147483648, 4294967295, -4294967295,
                                      4294967296, 9.3e18, 1e300, 0x1p-1022, 0x1p-1023, 0x1p-1074, 0x1p1023,
                                      -0x1p1023, 0, -0.0, INF, NaN};
  const ScriptLibrary library = testing::vm_test_library();
  const VarRef x = testing::local_var(0), y = testing::local_var(1), z = testing::local_var(2);
  const auto var = [](const VarRef& v) { return XExpr{XExpr::Var{v}}; };
  // The variables in the host's block, then kept by the host itself.
  for (bool by_host : {false, true}) {
    FrameHost host;
    if (by_host) host.by_host = {0, 1, 2};
    VmContext ctx(host, library);
    for (XOp op : {XOp::Eq, XOp::Ne, XOp::Gt, XOp::Lt, XOp::Ge, XOp::Le, XOp::Add, XOp::Sub, XOp::Mul, XOp::Div,
                   XOp::Mod}) {
      for (double r : rights) {
        // x op r; x op -y with y holding -r, a right side of two steps;
        // and x op z with z holding r.
        const XExpr by_literal{XExpr::Binary{op, var(x), XExpr{XExpr::Num{r, ""}}}};
        const XExpr by_value{XExpr::Binary{op, var(x), XExpr{XExpr::Unary{XUnary::Neg, var(y)}}}};
        const XExpr by_variable{XExpr::Binary{op, var(x), var(z)}};
        for (const XExpr* e : {&by_literal, &by_value, &by_variable}) {
          const std::optional<NumberCode> code = prepare_number(*e, host, ctx.frame);
          ASSERT_TRUE(code.has_value());
          for (double l : lefts) {
            SCOPED_TRACE(::testing::Message()
                         << XOP_NAMES[static_cast<std::size_t>(op)].text << " " << l << " by " << r
                         << (e == &by_literal ? " (a literal)" : e == &by_variable ? " (a variable)" : "")
                         << (by_host ? " through the host" : ""));
            host.values[0] = Value::num(l);
            host.values[1] = Value::num(-r);
            host.values[2] = Value::num(r);
            double got = 0;
            const bool worked = run_number(ctx, *code, got);
            const std::optional<double> want = number_operation(op, l, r);
            ASSERT_EQ(worked, want.has_value());
            if (worked) {
              EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(*want)) << got;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace ziz::script
