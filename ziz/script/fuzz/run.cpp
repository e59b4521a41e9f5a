// Any statement list read from its JSON form (or, for other bytes, drawn
// from the IR generator seeded by them) runs to an end under a small
// step budget against the test host, and leaves the array store whole: no
// id 0, list keys 0 to n-1, map keys ascending. A run that ends within its
// steps also ends within a fixed processor time, whatever its input's size:
// a built-in whose work is not counted as steps (a sort, a build of a
// million elements, a text past its cap) is a finding. Memory stays within
// the program's malloc and resident limits.
//
// fuzz limits: -max_len=16384 -- a statement list within its step budget
// fuzz dictionary: ziz_game/script_run.dict

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/fuzz_cost.hpp"
#include "testing/ir_gen.hpp"
#include "testing/ir_json.hpp"
#include "testing/ir_text_mutations.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "ziz/base/result.hpp"
#include "ziz/script/vm/exec.hpp"

namespace {

using namespace ziz::script;
using ziz::testing::ir_from_json;
using ziz::testing::ir_to_json_text;

// The interpreter's own functions by the names the compiler knows them by,
// and two functions of the game by opcode.
const ScriptLibrary& run_library() {
  static const ScriptLibrary library = [] {
    ScriptLibrary lib;
    lib.named_signatures = ziz::testing::vm_test_library().named_signatures;
    lib.functions[0x1000] = FunctionEntry{};
    lib.functions[0x1001].param_encodings = {ParamEnc::Enum{"actor_value"}, ParamEnc::Axis{}, ParamEnc::String{}};
    lib.script_var_names["actor_value"] = {{16, "Health"}};
    return lib;
  }();
  return library;
}

const std::vector<std::string>& function_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const auto& [key, signature] : run_library().named_signatures)
      all.push_back(signature.text_1.empty() ? key : signature.text_1);
    std::sort(all.begin(), all.end());
    return all;
  }();
  return names;
}

// The family of a function's name: its letters up to the first '_' (Ar_,
// Sv_, Con_), lower case; empty for a name without one.
std::string family_of(std::string_view name) {
  const std::size_t cut = name.find('_');
  if (cut == std::string_view::npos) return {};
  std::string family(name.substr(0, cut + 1));
  for (char& ch : family) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return family;
}

// A call of one function by name becomes a call of another, with the same
// arguments: byte mutations almost never rewrite a whole name in the JSON
// form and keep it valid, and a built-in that is slow on a large argument is
// reached only by calling it on one. Half the time the other function is of
// the same family, which takes the same kind of arguments: among a thousand
// names, an array function would rarely follow another.
bool swap_function(std::string& text, std::minstd_rand& rng) {
  const auto& names = function_names();
  if (names.empty()) return false;
  const auto slot = ziz::testing::pick_call_name(text, rng);
  if (!slot) return false;
  const auto [start, end] = *slot;
  const std::string family = family_of(std::string_view(text).substr(start, end - start));
  std::vector<const std::string*> kin;
  if (!family.empty() && rng() % 2 == 0)
    for (const auto& name : names)
      if (family_of(name) == family) kin.push_back(&name);
  const std::string& name = kin.size() > 1 ? *kin[rng() % kin.size()] : names[rng() % names.size()];
  text.replace(start, end - start, name);
  return true;
}

// A number literal becomes a count that asks for much work, or an edge of
// the numbers (NaN comes from arithmetic, which the JSON form cannot hold).
// Magnitudes stop at 100,000: past it the array functions clamp to their
// element cap, where a build or a sort of a million elements is seconds under
// the sanitizers by design (a range from -1e300 never steps), and work that
// grows faster than n shows at 100,000 already.
bool scale_number(std::string& text, std::minstd_rand& rng) {
  static const char* const values[] = {"0", "1", "-1", "2", "40", "255", "1000", "65536", "100000", "-100000", "0.5"};
  return ziz::testing::replace_number_literal(text, rng, values);
}

// The spans of the statements of the list itself, outside any loop or
// branch body: the objects one level inside the outermost array.
std::vector<std::pair<std::size_t, std::size_t>> top_level_statements(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (in_string) {
      if (ch == '\\') ++i;
      else if (ch == '"') in_string = false;
      continue;
    }
    if (ch == '"') {
      in_string = true;
    } else if (ch == '[' || ch == '{') {
      if (ch == '{' && depth == 1) spans.emplace_back(i, text.size());
      ++depth;
    } else if (ch == ']' || ch == '}') {
      --depth;
      if (ch == '}' && depth == 1 && !spans.empty()) spans.back().second = i + 1;
    }
  }
  return spans;
}

// A function's argument that reads one of the array locals (2 and 5)
// becomes a range of 100,000 numbers, and half the time the function
// becomes another of its family: a built-in whose work grows faster than its
// array is slow only on a large one, and among a thousand names a slow one
// would rarely meet a large operand. Only in a statement of the list itself:
// a loop that builds 100,000 elements a turn is slow by its steps alone.
bool large_operand(std::string& text, std::minstd_rand& rng) {
  static const std::string_view var_prefix = R"({"x":"var","var":{"var":{"slot":"local","index":)";
  static const std::string_view call_prefix = R"("by":"name","id":")";
  std::vector<std::size_t> uses;
  for (const auto& [start, end] : top_level_statements(text)) {
    const std::string_view statement = std::string_view(text).substr(start, end - start);
    if (statement.find(R"("body":)") != std::string_view::npos) continue;
    for (std::size_t at = statement.find(var_prefix); at != std::string_view::npos;
         at = statement.find(var_prefix, at + 1)) {
      const char local = at + var_prefix.size() < statement.size() ? statement[at + var_prefix.size()] : 0;
      const bool target = at >= 9 && statement.substr(at - 9, 9) == R"("target":)";
      const bool argument = statement.rfind(call_prefix, at) != std::string_view::npos;
      if ((local == '2' || local == '5') && !target && argument) uses.push_back(start + at);
    }
  }
  if (uses.empty()) return false;
  const std::size_t use = uses[rng() % uses.size()];
  const std::size_t end = text.find("}}}", use);
  if (end == std::string::npos) return false;
  text.replace(use, end + 3 - use,
               R"({"x":"call","call":{"func":{"by":"name","id":"Ar_Range"},"args":[{"x":"num","value":1.0,"text":"1"},{"x":"num","value":100000.0,"text":"100000"},{"x":"num","value":1.0,"text":"1"}]}})");
  if (rng() % 2 != 0) return true;
  const std::size_t name = text.rfind(call_prefix, use);
  const std::size_t name_end = text.find('"', name + call_prefix.size());
  if (name == std::string::npos || name_end == std::string::npos) return true;
  const std::string family = family_of(std::string_view(text).substr(name + call_prefix.size(), name_end - name - call_prefix.size()));
  std::vector<const std::string*> kin;
  for (const auto& other : function_names())
    if (!family.empty() && family_of(other) == family) kin.push_back(&other);
  if (kin.size() > 1)
    text.replace(name + call_prefix.size(), name_end - name - call_prefix.size(), *kin[rng() % kin.size()]);
  return true;
}

void check_store(const ArrayStore& store) {
  if (store.arrays.contains(0)) std::abort();
  for (const auto& [id, entry] : store.arrays) {
    for (std::size_t i = 0; i < entry.entries.size(); ++i) {
      const ArrayKey& k = entry.entries[i].first;
      if (entry.kind == ArrayKind::List && !(k.as_num() && *k.as_num() == static_cast<double>(i))) std::abort();
      if (entry.kind != ArrayKind::List && i > 0 && !(compare_array_keys(entry.entries[i - 1].first, k) < 0))
        std::abort();
    }
  }
}

// The statement list an input stands for: its JSON form, or for other
// bytes the list the IR generator draws from them.
std::vector<Stmt> statements_of(std::string_view bytes) {
  auto list = ir_from_json<std::vector<Stmt>>(bytes);
  if (list) return std::move(*list);
  std::uint64_t seed = 0;
  for (const char ch : bytes) seed = seed * 1099511628211u + static_cast<std::uint8_t>(ch);
  ziz::testing::IrGen gen(seed, {.max_depth = 5, .max_list = 4, .finite = false});
  ScriptBody body = gen.body(6);
  std::vector<Stmt> all = std::move(body.top);
  for (auto& b : body.blocks)
    for (auto& st : b.body) all.push_back(std::move(st));
  return all;
}

void one_input(const std::uint8_t* data, std::size_t size) {
  const std::vector<Stmt> list = statements_of(std::string_view(reinterpret_cast<const char*>(data), size));
  ziz::testing::FakeHost host;
  host.names[0x14] = "Player";
  host.items[0x14] = {0x100, 0x101};
  host.slots[1] = Value::ref(0x14);
  host.slots[2] = Value::num(3);
  // Locals 1 to 6: a string, an array and an ordinary variable, twice, in
  // the order the seed scripts declare theirs.
  for (std::uint16_t i = 1; i <= 6; ++i) host.declare(ziz::testing::local_var(i), i % 3);
  host.command = [&](std::string_view, const CallReceiver&, std::vector<ScriptValue> args) -> CommandResult {
    if (args.empty()) return CommandResult{CommandResult::NotMine{}};
    return CommandResult{std::move(args.front())};
  };
  VmContext ctx(host, run_library());
  ctx.step_limit = 2000;
  ziz::ignore(exec_stmts(ctx, list), "the fuzzer looks for crashes, not for the script's answer");
  if (ctx.depth != 0 || ctx.block_depth != 0) std::abort();
  check_store(*host.store);
}

}  // namespace

// 2000 steps under the sanitizers take milliseconds, and a statement that
// builds an array up to what one may hold (a million elements, as a doubling
// loop does) about two seconds: the bound leaves room for that, not for work
// that grows faster than what it builds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ziz::testing::check_cost_per_byte(size, [&] { one_input(data, size); }, {.fixed_seconds = 3.0, .seconds_per_byte = 0});
  return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

// Half the mutations work on the JSON form's calls, numbers and array
// operands, one to three of them at a time; the others are libFuzzer's own.
// An input that is no JSON form is first written as the JSON form of the
// list it stands for: most of the corpus is such bytes, and the calls and
// operands of their lists are as worth changing as the seeds' own.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
  std::minstd_rand rng(seed);
  if (rng() % 2 == 0) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string text(bytes);
    if (!ir_from_json<std::vector<Stmt>>(bytes)) {
      auto json = ir_to_json_text(statements_of(bytes));
      if (json) text = std::move(*json);
    }
    bool done = false;
    for (unsigned n = 1 + rng() % 3; n > 0; --n) {
      const unsigned kind = rng() % 8;
      done |= kind < 4 ? swap_function(text, rng) : kind < 6 ? scale_number(text, rng) : large_operand(text, rng);
    }
    if (done && text.size() <= max_size) {
      std::memcpy(data, text.data(), text.size());
      return text.size();
    }
  }
  return LLVMFuzzerMutate(data, size, max_size);
}
