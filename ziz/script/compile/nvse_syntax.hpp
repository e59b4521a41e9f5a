#pragma once
// Writes the brace syntax's tree out as classic text in the extender's forms
// (`let`, `eval`, `if eval`, `while`/`loop`, `foreach ... <-`, `Ar_List`,
// `Ar_Map`, `AsciiToChar`, `Call`, inline `begin function` lambdas,
// `SetFunctionValue`), which the ordinary generator then compiles. Also says
// which classic lines need the extender's compile path and which parameters
// take a form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/script/compile/diagnostic.hpp"
#include "ziz/script/compile/parse_line.hpp"
#include "ziz/script/compile/syntax.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/library.hpp"

namespace ziz::script {

struct EmittedLine {
  std::string text;
  std::uint64_t source_line = 0;
  friend bool operator==(const EmittedLine&, const EmittedLine&) = default;
};

struct ClassicDeclaration {
  std::string type;  // "int", "float", "string_var", "array_var" ...
  std::string name;
  friend bool operator==(const ClassicDeclaration&, const ClassicDeclaration&) = default;
};

// One unit's rewrite.
struct NsEmitter {
  std::string script_name;
  // First declaration wins; names compare without ASCII case.
  std::vector<ClassicDeclaration> declarations;
  std::vector<EmittedLine> lines;
  std::vector<Diagnostic> diagnostics;
  // One entry per loop being written: the step a `continue` runs first.
  std::vector<std::optional<NsExpr>> loop_steps;
  // Hidden iterators made so far (vurIter1, vurIter2 ...); never reset.
  std::uint32_t iter_count = 0;
};

// The classic type of a brace-syntax type word; unknown words are "float".
std::string_view classic_type_of(std::string_view type_word);

void declare_classic_variable(NsEmitter& e, std::string_view type_word, std::string_view name);
// One line per piece between line feeds; a final line feed leaves an empty line.
void append_text(NsEmitter& e, std::string_view text, std::uint64_t source_line);
void emit_stmt(NsEmitter& e, const NsStmt& stmt);
std::string expr_text(NsEmitter& e, const NsExpr& expr);
std::string stmt_expr_text(NsEmitter& e, const NsExpr& expr);

// Lines the classic generator cannot compile alone: let, if eval, elseif
// eval, eval, while, foreach, loop, break, continue, label, goto; `begin`
// of a block named "_..." or "function"; declarations of string_var or
// array_var, or with an initial value.
bool line_needs_extender(const LineForm& line);

// Whether parameter `index` of the function takes a form: its type is
// "reference" or "form", or names a global. Opcodes are looked up in the
// function table, names among the extender's commands.
bool param_takes_form(const ScriptLibrary& library, const FuncId& function, std::size_t index);

}  // namespace ziz::script
