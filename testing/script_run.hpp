#pragma once
// Runs script text end to end for interpreter tests: compiled by the
// script compiler, its bytecode decoded, its first block run against the
// test host.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/script_host_fake.hpp"
#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/decode/decoder.hpp"
#include "ziz/script/library.hpp"
#include "ziz/script/vm/exec.hpp"

namespace ziz::testing {

// A library with a GameMode block and the extender commands whose plugin
// tags the call evaluation acts on: "v3mult" ... under "Anh", "sv_join" ...
// under "ITR", "jiptestcommand" under "JIP", "lutestcommand" under "LU".
script::ScriptLibrary vm_test_library();

struct ScriptRun {
  script::CompiledScript compiled;
  script::DecodedScript decoded;
  std::optional<script::VmResult<script::Flow>> result;  // none when the text did not compile
  std::vector<std::string> compile_errors;
};

// Declares the compiled variables in the host (kinds and names), then runs
// the first block. A strict run ends at the first error.
ScriptRun run_script(std::string_view source, FakeHost& host, const script::ScriptLibrary& library,
                     bool strict = true, std::uint64_t step_limit = 100000);

// The value of a variable of the run by its declared name.
std::optional<script::ScriptValue> script_var(const ScriptRun& run, FakeHost& host, std::string_view name);

// Evaluates one extender expression through a whole script: its value is
// caught as the first element of a list, so any kind of value comes back.
struct ExprOutcome {
  std::optional<script::ScriptValue> value;
  std::optional<script::VmError> error;
  std::vector<std::string> compile_errors;
};
ExprOutcome eval_script_expr(std::string_view expr, FakeHost& host, const script::ScriptLibrary& library,
                             std::string_view declarations = "");

}  // namespace ziz::testing
