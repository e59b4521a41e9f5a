#pragma once
// The script-run fuzz program's dictionary without the extender's command
// names: the JSON words of the generated statement lists its seeds hold
// (`script_run_statements`), and the name of every function of the library
// the compiler and the interpreter's tests share, as written and in lower
// case, each in quotation marks as the IR's JSON spells a name. The game
// library's seed writer adds the names its command modules answer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/ir_gen.hpp"
#include "testing/json_words.hpp"
#include "testing/script_run.hpp"
#include "testing/ir_json.hpp"

namespace ziz::testing {

// The generated statement lists, by seed, as the seeds' JSON texts.
inline std::vector<std::pair<std::string, std::string>> script_run_statements() {
  std::vector<std::pair<std::string, std::string>> out;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    IrGen gen(seed, {.max_depth = 3, .max_list = 3});
    if (auto json = testing::ir_to_json_text(gen.body(8).top))
      out.emplace_back("statements_" + std::to_string(seed), std::move(*json));
  }
  return out;
}

inline std::vector<std::string> script_run_words() {
  std::vector<std::string> out;
  for (const auto& [name, json] : script_run_statements())
    for (auto& w : json_words(json)) out.push_back(std::move(w));
  for (const auto& [key, signature] : vm_test_library().named_signatures) {
    out.push_back("\"" + signature.text_1 + "\"");
    out.push_back("\"" + key + "\"");
  }
  return out;
}

}  // namespace ziz::testing
