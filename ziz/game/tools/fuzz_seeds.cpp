// Seeds and dictionary of the game library's IR value fuzz program (the
// value form of generated expressions, statement lists, token lists and
// calls), and the dictionary of the script library's run program, which
// holds the names the extender's command modules answer: made here from
// their name tables, which the script library cannot link, so that every
// module that registers a table joins it.

#include <string>
#include <vector>

#include "testing/fuzz_seeds.hpp"
#include "testing/ir_gen.hpp"
#include "testing/json_words.hpp"
#include "testing/script_run_words.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/ir/value.hpp"

namespace {

using namespace ziz;

template <class T>
void add(testing::FuzzSeeds& s, const std::string& name, const T& value) {
  auto tree = game::ir_to_value(value);
  if (!tree) return;
  auto text = to_json_text(*tree);
  if (!text) return;
  s.add("ir_value", name, *text);
  s.expect(game::ir_from_value<T>(*tree).has_value(), "ir_value", name, "does not read back");
  for (const auto& w : testing::json_words(*text)) s.word("ir_value", w);
}

// Written as "script_run.dict", which the run program's source names.
void script_run_dictionary(testing::FuzzSeeds& s) {
  for (const auto& w : testing::script_run_words()) s.word("script_run", w);
  std::size_t names = 0;
  for (const game::ModuleNames& m : game::registered_module_names())
    for (std::string_view name : m.names) {
      s.word("script_run", "\"" + std::string(name) + "\"");
      ++names;
    }
  s.expect(names > 0, "script_run", "script_run.dict", "holds no command module's name");
}

}  // namespace

int main(int argc, char** argv) {
  testing::FuzzSeeds seeds(argc, argv);
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    testing::IrGen gen(seed, {.max_depth = 3, .max_list = 3});
    const std::string n = std::to_string(seed);
    add(seeds, "expression_" + n, gen.expr());
    add(seeds, "statements_" + n, gen.body(6).top);
    std::vector<script::Token> tokens;
    for (int i = 0; i < 5; ++i) tokens.push_back(gen.token());
    add(seeds, "tokens_" + n, tokens);
    add(seeds, "call_" + n, gen.call());
  }
  script_run_dictionary(seeds);
  return seeds.finish();
}
