/*
 * Walks a tree of brace-syntax statements and writes it as lines of classic script text; two
 * separate queries at the end look only at parsed lines and function signatures. emit_stmt picks
 * the lines for a statement, takes its expressions as text from expr_text or stmt_expr_text, and
 * hands the result to append_text, which stamps it with the statement's source line. All of them
 * share one NsEmitter. Writing an expression can change that emitter, because a lambda declares
 * its parameters and runs emit_stmt on its own body. Order therefore matters: a name declared
 * earlier changes how a later call of it is spelled.
 */
#include "ziz/script/compile/nvse_syntax.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/names.hpp"

namespace ziz::script {
namespace {

// Pairs a brace-syntax type word with its classic spelling. Both views point at string literals,
// so classic_type_of can return one without copying it.
struct TypeWord {
  std::string_view word;
  std::string_view classic;
};

// Words that map to themselves still need a row, because classic_type_of answers "float" for a
// word it does not find; without the "int" row an int would be declared as a float.
constexpr std::array<TypeWord, 8> CLASSIC_TYPES{{
    {"int", "int"},
    {"ref", "ref"},
    {"long", "long"},
    {"short", "short"},
    {"float", "float"},
    {"double", "float"},
    {"string", "string_var"},
    {"array", "array_var"},
}};

// Compares without ASCII case, so after `ref CB` a call written cb(2) counts as a call of that
// variable. Both declare_classic_variable and call_text rely on this one test.
bool is_declared(const NsEmitter& e, std::string_view name) {
  return std::ranges::any_of(e.declarations, [&](const ClassicDeclaration& d) { return iequals(d.name, name); });
}

// Renders the items strictly left to right, which fixes the order in which lambdas among them add
// their parameters to e.declarations.
std::string joined(NsEmitter& e, const std::vector<NsExpr>& items) {
  std::string out;
  for (const NsExpr& item : items) {
    if (!out.empty()) out += ", ";
    out += expr_text(e, item);
  }
  return out;
}

// Line feeds, carriage returns, quotes and semicolons cannot stand inside a
// classic string literal; they are spelled as AsciiToChar.
std::string text_part(std::string_view text) {
  // Collects quoted runs and AsciiToChar terms in source order. For a"b the run a is closed as
  // "a", the quote becomes (AsciiToChar 34), and b is left in the run for the flush after the
  // loop.
  std::vector<std::string> pieces;
  std::string run;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '"' || c == ';') {
      if (!run.empty()) pieces.push_back(fmt::format("\"{}\"", run));
      run.clear();
      pieces.push_back(fmt::format("(AsciiToChar {})", static_cast<int>(c)));
    } else {
      run += c;
    }
  }
  // An empty input reaches this point with no run and no pieces, and still has to yield the
  // literal "".
  if (!run.empty() || pieces.empty()) pieces.push_back(fmt::format("\"{}\"", run));
  // A lone piece needs no outer parentheses: a plain literal stays bare, and a single special
  // character already carries its own. Two or more become one parenthesised sum, so the result can
  // stand as an operand anywhere.
  if (pieces.size() == 1) return std::move(pieces.front());
  return fmt::format("({})", fmt::join(pieces, " + "));
}

std::string string_text(NsEmitter& e, const NsExpr::Str& str) {
  // A string with no interpolation is written as text_part leaves it. Any other goes through the
  // sum below, so "${x}" alone becomes ($(x)), and a text part that splits keeps its own
  // parentheses inside the sum.
  if (str.parts.size() == 1)
    if (const auto* t = std::get_if<NsStrPart::Text>(&str.parts[0].v)) return text_part(t->text);
  std::vector<std::string> parts;
  for (const NsStrPart& part : str.parts) {
    if (const auto* t = std::get_if<NsStrPart::Text>(&part.v))
      parts.push_back(text_part(t->text));
    else
      parts.push_back(fmt::format("$({})", expr_text(e, *std::get<NsStrPart::Expr>(part.v).e)));
  }
  return fmt::format("({})", fmt::join(parts, " + "));
}

// Chooses between three spellings. A bare name is written (f 1), or (Call f 1) once f is a
// declared variable; a receiver with a name gives (x.f 1); a receiver with an empty name means the
// callee is itself an expression, as in f(1)(2), which gives (Call (f 1) 2).
std::string call_text(NsEmitter& e, const NsExpr::Call& call) {
  const std::string args = call.args.empty() ? std::string() : " " + joined(e, call.args);
  if (!call.receiver) {
    // The answer depends on what has been declared so far, so the same call can be spelled
    // differently before and after its variable's declaration.
    if (is_declared(e, call.name)) return fmt::format("(Call {}{})", call.name, args);
    return fmt::format("({}{})", call.name, args);
  }
  const std::string receiver = expr_text(e, **call.receiver);
  if (call.name.empty()) return fmt::format("(Call {}{})", receiver, args);
  return fmt::format("({}.{}{})", receiver, call.name, args);
}

// Returns the lambda as a single string, which holds line feeds when the body is a block;
// append_text later splits it into lines. Parameters are declared before the body is written, so a
// call of a parameter inside the body becomes a Call. They join the unit's one flat declaration
// list and stay there afterwards.
std::string lambda_text(NsEmitter& e, const NsExpr::Lambda& lambda) {
  std::string names;
  for (const NsParam& p : lambda.params) {
    declare_classic_variable(e, p.type_name, p.name);
    if (!names.empty()) names += ", ";
    names += p.name;
  }
  if (const auto* body = std::get_if<NsLambdaBody::Expr>(&lambda.body.v))
    return fmt::format("({{{}}} => {})", names, expr_text(e, *body->e));

  // The body is written apart and inlined; its lines take the line of the
  // statement holding the lambda.
  std::vector<EmittedLine> outer_lines = std::exchange(e.lines, {});
  // The step stack is set aside along with the lines. Otherwise a `continue` in the lambda body
  // would write out the step of the loop that encloses the lambda.
  std::vector<std::optional<NsExpr>> outer_steps = std::exchange(e.loop_steps, {});
  for (const NsStmt& stmt : std::get<NsLambdaBody::Block>(lambda.body.v).stmts) emit_stmt(e, stmt);
  std::vector<EmittedLine> body = std::exchange(e.lines, std::move(outer_lines));
  e.loop_steps = std::move(outer_steps);
  std::string text;
  // Separators go between lines only, so an empty body leaves one empty line between the begin
  // line and `end)`.
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (i > 0) text += '\n';
    text += body[i].text;
  }
  return fmt::format("(begin function {{{}}}\n{}\nend)", names, text);
}

void emit_body(NsEmitter& e, const std::vector<NsStmt>& body) {
  for (const NsStmt& stmt : body) emit_stmt(e, stmt);
}

// Keeps exactly one stack entry per open loop, even when the loop has no step. That empty entry
// hides the step of an outer loop from a `continue` in this one. The push and the pop must stay
// paired around the body.
void emit_loop_body(NsEmitter& e, const std::vector<NsStmt>& body, std::optional<NsExpr> step) {
  e.loop_steps.push_back(std::move(step));
  emit_body(e, body);
  e.loop_steps.pop_back();
}

void emit_for_in(NsEmitter& e, const NsStmt::ForIn& loop, std::uint64_t line) {
  // The iterable is rendered before the loop variable is declared, so in `for (ref f in f(1))` the
  // call is still written (f 1) and not (Call f 1), unless f was declared earlier.
  const std::string source = expr_text(e, loop.iterable);
  if (const auto* single = std::get_if<NsForBinding::Single>(&loop.binding.v)) {
    declare_classic_variable(e, single->param.type_name, single->param.name);
    append_text(e, fmt::format("foreach {} <- {}", single->param.name, source), line);
  } else {
    // Each entry of the iterated value is a key/value pair held in a
    // hidden iterator.
    const auto& params = std::get<NsForBinding::List>(loop.binding.v).params;
    // The counter rises for each loop with a list binding, even if no position is bound, so nested
    // loops get different iterators: vurIter1 outside, vurIter2 inside.
    const std::string iter = fmt::format("vurIter{}", ++e.iter_count);
    declare_classic_variable(e, "array", iter);
    append_text(e, fmt::format("foreach {} <- {}", iter, source), line);
    // Only the first two positions matter, and one without a parameter is skipped. With two or
    // more, position 0 reads "key" and position 1 reads "value"; a list of one reads "value", so
    // [v] binds the value and not the key.
    for (std::size_t k = 0; k < params.size() && k < 2; ++k) {
      if (!params[k]) continue;
      declare_classic_variable(e, params[k]->type_name, params[k]->name);
      const std::string_view key = (k == 1 || params.size() == 1) ? "value" : "key";
      append_text(e, fmt::format("let {} := {}[\"{}\"]", params[k]->name, iter, key), line);
    }
  }
  emit_loop_body(e, loop.body, std::nullopt);
  append_text(e, "loop", line);
}

// Patterns become an if/elseif chain in source order, while an arm without a pattern is held back
// and written last as the else. When several arms lack a pattern, the last one wins. With no
// pattern at all the fallback body stands alone without an if, and a match with no arms writes
// nothing.
void emit_match(NsEmitter& e, const NsStmt::Match& match, std::uint64_t line) {
  // Rendered once and the text reused in each condition, so a lambda inside it is processed a
  // single time.
  const std::string scrutinee = expr_text(e, match.scrutinee);
  const std::vector<NsStmt>* fallback = nullptr;
  bool any_pattern = false;
  for (const NsMatchArm& arm : match.arms) {
    if (!arm.pattern) {
      fallback = &arm.body;
      continue;
    }
    append_text(e,
                fmt::format("{} eval ({} == {})", any_pattern ? "elseif" : "if", scrutinee, expr_text(e, *arm.pattern)),
                line);
    any_pattern = true;
    emit_body(e, arm.body);
  }
  if (fallback && any_pattern) {
    append_text(e, "else", line);
    emit_body(e, *fallback);
    append_text(e, "endif", line);
  } else if (fallback) {
    emit_body(e, *fallback);
  } else if (any_pattern) {
    append_text(e, "endif", line);
  }
}

}  // namespace

std::string_view classic_type_of(std::string_view type_word) {
  for (const TypeWord& t : CLASSIC_TYPES)
    if (iequals(t.word, type_word)) return t.classic;
  return "float";
}

// The first declaration decides the type: after `int a`, a later `float A` changes nothing.
// Repeated calls for one name are therefore harmless.
void declare_classic_variable(NsEmitter& e, std::string_view type_word, std::string_view name) {
  if (is_declared(e, name)) return;
  e.declarations.push_back(ClassicDeclaration{std::string(classic_type_of(type_word)), std::string(name)});
}

void append_text(NsEmitter& e, std::string_view text, std::uint64_t source_line) {
  while (true) {
    const std::size_t nl = text.find('\n');
    // When no line feed is left, nl is npos and substr takes the whole remainder. Empty text
    // therefore still adds one empty line.
    e.lines.push_back(EmittedLine{std::string(text.substr(0, nl)), source_line});
    if (nl == std::string_view::npos) return;
    text.remove_prefix(nl + 1);
  }
}

// Most compound forms come back in parentheses, so the tree's grouping survives whatever
// precedence the classic text has: a && b || c becomes ((a && b) || c). Callers should finish
// rendering before they touch e.lines, since a block lambda swaps that vector out while its body
// is written.
std::string expr_text(NsEmitter& e, const NsExpr& expr) {
  return std::visit(
      [&](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, NsExpr::Number> || std::is_same_v<T, NsExpr::Name>) {
          return x.text;
        } else if constexpr (std::is_same_v<T, NsExpr::Str>) {
          return string_text(e, x);
        } else if constexpr (std::is_same_v<T, NsExpr::Call>) {
          return call_text(e, x);
        } else if constexpr (std::is_same_v<T, NsExpr::Index>) {
          // The left side is rendered into a local first because C++ does not fix the order in
          // which function arguments are evaluated, and either side may add declarations. Infix
          // and Assign do the same.
          const std::string object = expr_text(e, *x.object);
          return fmt::format("{}[{}]", object, expr_text(e, *x.index));
        } else if constexpr (std::is_same_v<T, NsExpr::Member>) {
          // The arrow is stored as part of the member name: "->name" on m is cut after two
          // characters and written (m->name).
          if (x.name.starts_with("->")) return fmt::format("({}->{})", expr_text(e, *x.object), x.name.substr(2));
          return fmt::format("{}.{}", expr_text(e, *x.object), x.name);
        } else if constexpr (std::is_same_v<T, NsExpr::Prefix>) {
          return fmt::format("({}{})", x.op, expr_text(e, *x.operand));
        } else if constexpr (std::is_same_v<T, NsExpr::Postfix>) {
          // Takes the first character of the operator, so x++ becomes (x += 1) and x-- becomes (x
          // -= 1).
          return fmt::format("({} {}= 1)", expr_text(e, *x.operand), x.op.substr(0, 1));
        } else if constexpr (std::is_same_v<T, NsExpr::Infix>) {
          const std::string lhs = expr_text(e, *x.lhs);
          return fmt::format("({} {} {})", lhs, x.op, expr_text(e, *x.rhs));
        } else if constexpr (std::is_same_v<T, NsExpr::Assign>) {
          const std::string target = expr_text(e, *x.target);
          return fmt::format("({} {} {})", target, x.op, expr_text(e, *x.value));
        } else if constexpr (std::is_same_v<T, NsExpr::ArrayLit>) {
          if (x.items.empty()) return "(Ar_Construct \"array\")";
          return fmt::format("(Ar_List {})", joined(e, x.items));
        } else if constexpr (std::is_same_v<T, NsExpr::MapLit>) {
          if (x.items.empty()) return "(Ar_Construct \"stringmap\")";
          return fmt::format("(Ar_Map {})", joined(e, x.items));
        } else {
          return lambda_text(e, x);
        }
      },
      expr.v);
}

// Gives an expression the form it needs as a whole line. A postfix step or an assignment at the
// top becomes a `let` without outer parentheses; anything else is run through `eval`. Only the
// outermost node is treated this way, so x *= y-- becomes let x *= (y -= 1).
std::string stmt_expr_text(NsEmitter& e, const NsExpr& expr) {
  if (const auto* post = std::get_if<NsExpr::Postfix>(&expr.v))
    return fmt::format("let {} {}= 1", expr_text(e, *post->operand), post->op.substr(0, 1));
  if (const auto* assign = std::get_if<NsExpr::Assign>(&expr.v)) {
    const std::string target = expr_text(e, *assign->target);
    return fmt::format("let {} {} {}", target, assign->op, expr_text(e, *assign->value));
  }
  return fmt::format("eval {}", expr_text(e, expr));
}

void emit_stmt(NsEmitter& e, const NsStmt& stmt) {
  const std::uint64_t line = stmt.line;
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, NsStmt::Decl>) {
          for (const NsVarInit& var : s.decl.vars) {
            // Declared before the initializer is written, so a lambda can call the variable that
            // holds it: `ref f = fn () -> f();` gives let f := ({} => (Call f)).
            declare_classic_variable(e, s.decl.type_name, var.name);
            if (var.init) append_text(e, fmt::format("let {} := {}", var.name, expr_text(e, *var.init)), line);
          }
        } else if constexpr (std::is_same_v<T, NsStmt::Expr>) {
          append_text(e, stmt_expr_text(e, s.expr), line);
        } else if constexpr (std::is_same_v<T, NsStmt::If>) {
          for (std::size_t i = 0; i < s.arms.size(); ++i) {
            append_text(e, fmt::format("{} eval {}", i == 0 ? "if" : "elseif", expr_text(e, s.arms[i].cond)), line);
            emit_body(e, s.arms[i].body);
          }
          if (s.otherwise) {
            append_text(e, "else", line);
            emit_body(e, *s.otherwise);
          }
          append_text(e, "endif", line);
        } else if constexpr (std::is_same_v<T, NsStmt::While>) {
          append_text(e, fmt::format("while {}", expr_text(e, s.cond)), line);
          emit_loop_body(e, s.body, std::nullopt);
          append_text(e, "loop", line);
        } else if constexpr (std::is_same_v<T, NsStmt::For>) {
          // The init statement comes before the `while` line so that it runs once. An absent
          // condition is written as 1. The step is placed after the body, just before `loop`.
          if (s.init) emit_stmt(e, **s.init);
          append_text(e, fmt::format("while {}", s.cond ? expr_text(e, *s.cond) : std::string("1")), line);
          emit_loop_body(e, s.body, s.step);
          if (s.step) append_text(e, stmt_expr_text(e, *s.step), line);
          append_text(e, "loop", line);
        } else if constexpr (std::is_same_v<T, NsStmt::ForIn>) {
          emit_for_in(e, s, line);
        } else if constexpr (std::is_same_v<T, NsStmt::Match>) {
          emit_match(e, s, line);
        } else if constexpr (std::is_same_v<T, NsStmt::Return>) {
          if (s.value) append_text(e, fmt::format("SetFunctionValue {}", expr_text(e, *s.value)), line);
          append_text(e, "return", line);
        } else if constexpr (std::is_same_v<T, NsStmt::Break>) {
          append_text(e, "break", line);
        } else if constexpr (std::is_same_v<T, NsStmt::Continue>) {
          // `continue` jumps past the step written at the bottom of the loop, so the step is
          // repeated here first; without it, i++ would be missed on that pass. Outside a loop, or
          // in one without a step, only `continue` is written.
          if (!e.loop_steps.empty() && e.loop_steps.back()) {
            const NsExpr step = *e.loop_steps.back();  // the stack may move while it is written
            append_text(e, stmt_expr_text(e, step), line);
          }
          append_text(e, "continue", line);
        } else {
          // A block opens no scope of its own: its statements are written in place and its
          // variables join the same flat declaration list.
          emit_body(e, s.stmts);
        }
      },
      stmt.v);
}

bool line_needs_extender(const LineForm& line) {
  return std::visit(
      [](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, LineForm::Let> || std::is_same_v<T, LineForm::IfEval> ||
                      std::is_same_v<T, LineForm::ElseIfEval> || std::is_same_v<T, LineForm::Eval> ||
                      std::is_same_v<T, LineForm::While> || std::is_same_v<T, LineForm::ForEach> ||
                      std::is_same_v<T, LineForm::Loop> || std::is_same_v<T, LineForm::Break> ||
                      std::is_same_v<T, LineForm::Continue> || std::is_same_v<T, LineForm::Label> ||
                      std::is_same_v<T, LineForm::Goto>) {
          return true;
        } else if constexpr (std::is_same_v<T, LineForm::Begin>) {
          // The underscore test looks at the first character only, and "function" matches in any
          // case, so `_OnThing` and `Function` need the extender while `GameMode` does not.
          return f.block.text.starts_with('_') || iequals(f.block.text, "function");
        } else if constexpr (std::is_same_v<T, LineForm::VarDecl>) {
          return f.type_code == TYPE_STRING || f.type_code == TYPE_ARRAY || f.initializer.has_value();
        } else {
          return false;
        }
      },
      line.v);
}

bool param_takes_form(const ScriptLibrary& library, const FuncId& function, std::size_t index) {
  const std::vector<ParamSpec>* params = nullptr;
  if (const auto* op = std::get_if<FuncId::Opcode>(&function.v)) {
    if (const FunctionEntry* f = library.function(op->value)) params = &f->params;
  } else if (const NamedSignature* c = extender_command(library, std::get<FuncId::Name>(function.v).value)) {
    params = &c->params;
  }
  // An unknown function and an index past the last parameter both answer false.
  if (!params || index >= params->size()) return false;
  const std::string& type = (*params)[index].type_name;
  // "reference" and "form" must match exactly, so "Reference" does not count. "global" is sought
  // anywhere and in any case, so "ObjectGlobal" and "global variable" both do.
  return type == "reference" || type == "form" || ascii_lowercase(type).find("global") != std::string::npos;
}

}  // namespace ziz::script
