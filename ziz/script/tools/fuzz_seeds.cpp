// Seeds and dictionaries of the script library's fuzz programs: script texts
// (written by hand in both syntaxes, and printed from generated IR), their
// compiled bytecode, and the JSON form of generated IR.

#include <string>
#include <vector>

#include "testing/bytecode_writer.hpp"
#include "testing/compile_fixture.hpp"
#include "testing/fuzz_seeds.hpp"
#include "testing/gen_fixture.hpp"
#include "testing/ir_gen.hpp"
#include "testing/ir_json.hpp"
#include "testing/json_words.hpp"
#include "testing/script_fixture.hpp"
#include "testing/script_run.hpp"
#include "testing/script_run_words.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/decode/decoder.hpp"
#include "ziz/script/print.hpp"

namespace {

using namespace ziz;
using namespace ziz::script;
using testing::FuzzSeeds;
using testing::ir_from_json;
using testing::ir_to_json_text;

// Scripts as players write them: the classic syntax with the extender's
// expressions, and the brace syntax.
const char* const SOURCES[][2] = {
    {"classic", R"(scn DoorScript
short stage
float timer
ref target
array_var list
string_var text

begin GameMode
  set stage to stage + 1
  if stage == 1 && GetActorValue Health < 50
    set timer to timer + GetSecondsPassed
  elseif stage >= 2 || timer > 3.5
    Door.Activate player, 1
  else
    ShowMessage MyMessage stage timer
  endif
  let list := ar_List 1, 2, "three"
  foreach target <- list
    if eval (target == 0)
      continue
    endif
  loop
  while (stage < 10)
    let stage += 1
  loop
  let text := $stage + " of " + (ar_Size list)
  MessageBox "Stage %g of %g", stage, 10
end

begin OnActivate player
  SetStage MyQuest 20
  Disable ; and a comment
end
)"},
    {"lambdas", R"(begin GameMode
  let list := ar_Map ({x} => x * 2
  ) list
  call (begin function {a, b}
    return a + b
  end) 1 2
  let f := ({} => GetVersion)
end
)"},
    {"braces", R"(name BraceScript;
int count = 0;
fn (int a, float b) { return a * b; }
GameMode {
  for (int i = 0; i < 3; i++) {
    count += i;
    if (count > 2) { print("${count} and ${i}"); } else { break; }
  }
  while (false) {}
  string_var s = "a\"b\\c";
}
)"},
};

const char* const KEYWORDS[] = {
    "begin", "end", "set", "to", "if", "elseif", "else", "endif", "let", "eval", "while", "loop", "foreach", "<-",
    "continue", "break", "return", "call", "function", "scn", "scriptname", "short", "int", "long", "float", "ref",
    "reference", "string_var", "array_var", "=>", ":=", "+=", "||", "&&", "==", "!=", "<=", ">=", "${", "$",
    "player", "GameMode", "OnActivate", "fn", "name", "for", "print", ";", "{", "}", "(", ")", "\"", "\xC2\xA0"};

void sources(FuzzSeeds& s, const testing::GenFixture& fixture) {
  for (const auto& [name, text] : SOURCES) {
    s.add("compile_front", name, std::string(text));
    const CompiledScript compiled = fixture.compile(text, true);
    if (!compiled.bytecode.empty()) s.add("decode", std::string("compiled_") + name, compiled.bytecode);
  }
  for (const char* k : KEYWORDS) s.word("compile_front", k);
  for (const auto& [code, name] : fixture.library.block_names) s.word("compile_front", name);
}

// Generated IR: printed as script text, written as bytecode and as JSON.
void generated(FuzzSeeds& s) {
  const PrintContext ctx{.library = &testing::script_fixture()};
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    testing::IrGen gen(seed, {.max_depth = 3, .max_list = 3});
    const ScriptBody body = gen.body(8);
    const std::string n = std::to_string(seed);

    std::string text;
    for (const ScriptBlock& b : body.blocks) {
      text += "begin GameMode\n";
      for (const Stmt& st : b.body) {
        std::vector<std::string> lines;
        print_stmt_lines(ctx, st, lines);
        for (const auto& l : lines) text += l + "\n";
      }
      text += "end\n";
    }
    s.add("compile_front", "printed_" + n, text);
    s.add("decode", "generated_" + n, testing::write_script_body(body));

    if (auto json = ir_to_json_text(body.top)) {
      s.add("ir_json", "statements_" + n, *json);
      s.expect(ir_from_json<std::vector<Stmt>>(*json).has_value(), "ir_json", "statements_" + n, "does not read");
      for (const auto& w : testing::json_words(*json)) s.word("ir_json", w);
    }
    if (auto json = ir_to_json_text(body)) s.add("ir_json", "body_" + n, *json);
    if (auto json = ir_to_json_text(gen.expr())) {
      s.add("ir_json", "expression_" + n, *json);
      for (const auto& w : testing::json_words(*json)) s.word("ir_json", w);
    }
    if (auto json = ir_to_json_text(gen.for_each())) s.add("ir_json", "for_each_" + n, *json);
  }
}

// Statement lists that ask the interpreter's own functions for much work in
// few steps: builds of many elements, sorts, texts at their cap. The run
// program's bound on time finds work that is not counted as steps. Its
// dictionary is the game library's seed writer's (it holds the name of every
// function of the library the compiler and the interpreter's tests share,
// and every name the extender's command modules answer), so that mutations
// call them all. Each script declares its variables in the order of the run
// program's locals (a string, an array, an ordinary one, twice over), so
// that what it builds is kept.
void builtins(FuzzSeeds& s) {
  for (const auto& [name, json] : testing::script_run_statements()) s.add("run", name, json);
  const char* const scripts[][2] = {
      {"array_builds", R"(scn Builds
string_var s
array_var a
int n
string_var t
array_var b
begin GameMode
  let a := Ar_Init 100000, "abc"
  let b := Ar_Unique a
  let b := Ar_Init 1000, a
  let b := Ar_SortAlpha b
end
)"},
      {"array_doubling", R"(scn Doubling
string_var s
array_var a
int i
begin GameMode
  let a := Ar_List 1, 2, 3
  while i < 16
    Ar_InsertRange a, 0, a
    let i += 1
  loop
end
)"},
      {"text_doubling", R"(scn Texts
string_var t
array_var a
int i
begin GameMode
  let t := "abcdefgh"
  while i < 40
    let t := t + t
    let i += 1
  loop
  let t := Sv_Replace "a" t t
end
)"},
      {"map_keys", R"(scn Keys
string_var s
array_var m
begin GameMode
  let m := Ar_Map 3::"c", 1::"a", 2::"b"
  let m[Sqrt -1] := 5
  let m := Ar_Keys m
end
)"},
      // Small builds and texts the run program's own mutations grow: their
      // counts become large ones, their calls calls of other built-ins, their
      // statements repeat.
      {"small_lists", R"(scn Lists
string_var s
array_var a
int n
string_var t
array_var b
begin GameMode
  let a := Ar_Init 10, "abc"
  let b := Ar_Copy a
  let n := Ar_Size b
  let b := Ar_Range 1, 10, 1
  Ar_Resize b, 20
end
)"},
      {"small_texts", R"(scn SmallTexts
string_var t
array_var a
int i
string_var u
array_var b
int n
begin GameMode
  let t := "abcdefgh"
  while i < 3
    let t := t + t
    let i += 1
  loop
  let n := Sv_Length t
  let u := Sv_ToUpper t
end
)"},
      {"large_list", R"(scn LargeList
string_var s
array_var a
int n
string_var t
array_var b
begin GameMode
  let a := Ar_Range 1, 100000, 1
  let n := Ar_Size a
  let b := Ar_Copy a
end
)"},
      // A loop whose condition builds a million elements a round: the
      // elements built count against the steps, so it ends within them.
      {"range_loop", R"(scn RangeLoop
string_var s
array_var a
int n
string_var t
array_var b
begin GameMode
  while Ar_Size (Ar_Range 1, 1000000)
    let n += 1
  loop
end
)"},
      {"long_text", R"(scn LongText
string_var t
array_var a
int i
string_var u
array_var b
int n
begin GameMode
  let t := "abcdefgh"
  while i < 20
    let t := t + t
    let i += 1
  loop
  let n := Sv_Length t
end
)"},
      {"small_maps", R"(scn SmallMaps
string_var s
array_var m
int n
string_var t
array_var k
begin GameMode
  let m := Ar_Map 3::"c", 1::"a", 2::"b"
  let k := Ar_Keys m
  let k := Ar_Copy k
end
)"},
  };
  const ScriptLibrary library = testing::vm_test_library();
  const NameTables tables = build_name_tables(library);
  const testing::FakeNameHost names;
  for (const auto& [name, text] : scripts) {
    const CompiledScript compiled = compile_source(new_gen_context(tables, names, UnitLists{}), text);
    bool ok = !compiled.bytecode.empty();
    for (const auto& d : compiled.diagnostics) ok = ok && !d.error;
    s.expect(ok, "run", name, "does not compile");
    if (!ok) continue;
    const DecodedScript decoded = decode_bytecode(compiled.bytecode, library);
    s.expect(!decoded.blocks.empty(), "run", name, "has no block");
    if (decoded.blocks.empty()) continue;
    auto json = ir_to_json_text(decoded.blocks.front().body);
    s.expect(json.has_value(), "run", name, "does not write");
    if (json) s.add("run", name, *json);
  }
}

// Format strings of the extender's printing commands; the program gives them
// the values 0, 20, "text" and -1.5.
void format_strings(FuzzSeeds& s) {
  const char* const formats[][2] = {
      {"numbers", "%g of %.2f, %5.1e and %x%%"},
      {"forms_and_texts", "%n has %z; %i %k %v"},
      {"stretch", "%{shown %g%}%{hidden %f%} %r%q"},
      {"pronouns", "%po %pp %ps %c %B %E %G %a %b %e"},
  };
  for (const auto& [name, text] : formats) s.add("format_string", name, std::string(text));
  for (const char* d : {"%g", "%.2f", "%e", "%x", "%n", "%z", "%i", "%k", "%v", "%r", "%q", "%c", "%a", "%b", "%B",
                        "%E", "%G", "%p", "%{", "%}", "%%"})
    s.word("format_string", d);
}

}  // namespace

int main(int argc, char** argv) {
  FuzzSeeds seeds(argc, argv);
  const testing::GenFixture fixture;
  sources(seeds, fixture);
  generated(seeds);
  format_strings(seeds);
  builtins(seeds);
  return seeds.finish();
}
