// Seeds and dictionaries of the game library's fuzz programs: for IR values the value
// form of generated expressions, statement lists, token lists and calls; for
// workbooks the writer's files and hand-built containers; for the sorting-icon
// configuration files with comments and trailing commas. Also the dictionary of
// the script library's run program, which holds the names the extender's command
// modules answer: made here from their name tables, which the script library
// cannot link, so that every module that registers a table joins it.

#include <set>
#include <string>
#include <vector>

#include "testing/command_sweep.hpp"
#include "testing/fuzz_seeds.hpp"
#include "testing/ir_gen.hpp"
#include "testing/ir_json.hpp"
#include "testing/ir_value.hpp"
#include "testing/json_words.hpp"
#include "testing/script_run_words.hpp"
#include "testing/xls_writer.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/ysi_config.hpp"
#include "ziz/game/formats/xls.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"
#include "ziz/game/ir/types.hpp"

namespace {

using namespace ziz;

template <class T>
void add(testing::FuzzSeeds& s, const std::string& name, const T& value) {
  auto tree = testing::ir_to_value(value);
  if (!tree) return;
  auto text = to_json_text(*tree);
  if (!text) return;
  s.add("ir_value", name, *text);
  s.expect(testing::ir_from_value<T>(*tree).has_value(), "ir_value", name, "does not read back");
  for (const auto& w : testing::json_words(*text)) s.word("ir_value", w);
}

// Workbooks from the writer, and hand-built containers it never writes: a
// stream in the mini stream, 4096-byte sectors.
void add_workbooks(testing::FuzzSeeds& s) {
  using game::CellValue;
  const auto add = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    s.add("xls", name, bytes);
    s.expect(game::read_xls(bytes).has_value(), "xls", name, "does not read");
  };
  add("empty", *game::write_ole2_compound_file({}));
  game::Sheet a{"Values", {}}, b{"Texts \u0416", {}};
  a.cells.emplace(game::CellPosition{0, 0}, CellValue{7});
  a.cells.emplace(game::CellPosition{0, 1}, CellValue{-1e9});
  a.cells.emplace(game::CellPosition{3, 2}, CellValue{game::CellFormula(CellValue{2.5})});
  b.cells.emplace(game::CellPosition{0, 0}, game::text_cell("plain"));
  b.cells.emplace(game::CellPosition{1, 0}, game::text_cell("wide \u0416"));
  b.cells.emplace(game::CellPosition{2, 0}, game::text_cell(std::string(9000, 'x')));
  const auto two = *game::write_ole2_compound_file({a, b});
  add("two_sheets", two);
  // The same stream in the mini stream, then in 4096-byte sectors.
  const auto stream = *game::write_xls({a});
  testing::CompoundFileWriter mini;
  mini.stream(u"Workbook", stream, true);
  mini.cutoff = static_cast<std::uint32_t>(stream.size() + 1);
  mini.layout();
  add("mini_stream", mini.bytes());
  testing::CompoundFileWriter large(12);
  large.stream(u"Book", stream, false);
  large.cutoff = 0;
  large.layout();
  add("sectors_4096", large.bytes());
}

// Sorting-icon configurations with comments, trailing commas and icons.
void add_ysi_configs(testing::FuzzSeeds& s) {
  const auto add = [&](const std::string& name, const std::string& text) {
    s.add("ysi_config", name, text);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const auto config = game::read_ysi_config(
        {"ySI.json"}, [&](std::string_view) -> std::optional<std::vector<std::uint8_t>> { return bytes; });
    s.expect(config.has_value(), "ysi_config", name, "does not load");
  };
  add("rules", "// sorting tags\n{\"tags\": [{\"tag\": \"Aid\", \"priority\": 5, \"mod\": \"FalloutNV.esm\",\n"
               "  \"form\": [\"0x15169\", \"+ab\"], \"formlist\": 1}, /* any */ {\"tag\": \"All\", \"priority\": -1},],\n"
               " \"icons\": [{\"tag\": \"Aid\", \"priority\": 1, \"filename\": \"aid.dds\"},\n"
               "  {\"tag\": \"Aid\", \"priority\": 1, \"filename\": \"other.dds\"}]}");
  add("empty", "\xEF\xBB\xBF{}");
  for (const char* word : {"\"tags\"", "\"icons\"", "\"priority\"", "\"tag\"", "\"filename\"", "//", "/*", "*/", ",]", ",}"})
    s.word("ysi_config", word);
}

// Written as "script_run.dict", which the run program's source names.
void script_run_dictionary(testing::FuzzSeeds& s) {
  for (const auto& w : testing::script_run_words()) s.word("script_run", w);
  std::size_t names = 0;
  for (const std::string& name : testing::every_command_name()) {
    s.word("script_run", "\"" + name + "\"");
    ++names;
  }
  s.expect(names > 0, "script_run", "script_run.dict", "holds no command module's name");
}

// The command program: one statement list per command module calling each
// of its names once with plain arguments, one calling every built-in
// function by its opcode, and a dictionary of every name and of the values
// the program's parameters are fed at their edges.
void command_seeds(testing::FuzzSeeds& s) {
  // A module may register more than one table under its entry.
  std::size_t table = 0;
  for (const game::ModuleNames& m : game::registered_module_names()) {
    std::vector<std::string> names;
    for (std::string_view n : m.names) names.emplace_back(n);
    const std::string seed = "module_" + std::to_string(m.entry) + "_" + std::to_string(table++);
    auto json = testing::ir_to_json_text(testing::plain_calls(names));
    s.expect(json.has_value(), "commands", seed, "does not write");
    if (json) s.add("commands", seed, *json);
    for (const std::string& n : names) s.word("commands", "\"" + n + "\"");
  }
  // The names the dispatcher answers itself, which no module's table lists.
  std::set<std::string> listed;
  for (const game::ModuleNames& m : game::registered_module_names())
    for (std::string_view n : m.names) listed.emplace(n);
  std::vector<std::string> own;
  for (const std::string& n : game::dispatcher_own_names())
    if (!listed.contains(n)) own.push_back(n);
  auto own_json = testing::ir_to_json_text(testing::plain_calls(own));
  s.expect(!own.empty() && own_json.has_value(), "commands", "dispatcher", "does not write");
  if (own_json) s.add("commands", "dispatcher", *own_json);
  for (const std::string& n : own) s.word("commands", "\"" + n + "\"");
  std::vector<script::Stmt> built_in;
  for (const game::VanillaFunction& f : game::VANILLA_FUNCTIONS) {
    script::XCall c;
    c.func = script::FuncId::Opcode{f.opcode};
    built_in.push_back(script::Stmt{script::Stmt::Eval{script::XExpr{script::XExpr::Call{std::move(c)}}}});
    s.word("commands", "\"" + std::string(f.name) + "\"");
  }
  auto json = testing::ir_to_json_text(built_in);
  s.expect(json.has_value(), "commands", "built_in", "does not write");
  if (json) s.add("commands", "built_in", *json);
  for (const char* w : {"\"_old", "_old_old_old_old", "..\\\\", "C:\\\\", "\"CON\"", "\"NUL\"", "\"*\"",
                        "4294967296", "2147483648", "1e12", "1e300", "-9.3e18", "1000001", "\"x\":\"num\"",
                        "\"x\":\"str\"", "\"by\":\"name\""})
    s.word("commands", w);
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
  add_workbooks(seeds);
  add_ysi_configs(seeds);
  script_run_dictionary(seeds);
  command_seeds(seeds);
  return seeds.finish();
}
