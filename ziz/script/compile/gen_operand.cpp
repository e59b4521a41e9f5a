/*
 * Reads one operand and turns it into a tree: a literal, a variable or reference, a command call,
 * a parenthesised expression or a lambda. gen_operand picks by token kind, and a word goes through
 * word_operand, where the order of lookups decides what a name means. Parentheses and arrow
 * lambdas recurse into gen_expr, calls into gen_call_args, and block lambdas compile their stored
 * lines to bytecode and decode it again. All share one context, and mode flags changed for an
 * inner text are put back after it. Failure returns none with a diagnostic recorded.
 */
#include "ziz/script/compile/gen_operand.hpp"

#include <fmt/format.h>


#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/script/compile/gen_args.hpp"
#include "ziz/script/compile/lookups.hpp"
#include "ziz/script/compile/lower.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/compile/parse_line.hpp"
#include "ziz/script/compile/route.hpp"
#include "ziz/script/compile/signatures.hpp"
#include "ziz/script/decode/decoder.hpp"
#include "ziz/script/decode/utilities.hpp"

namespace ziz::script {
namespace {

VarLetter letter_of(const VarDecl& v) {
  return std::holds_alternative<VarType::Int>(v.kind.v) ? VarLetter::Short : VarLetter::Float;
}

XExpr local_var(const GenContext& c, const VarDecl& v) {
  return XExpr::Var{VarRef{std::nullopt, VarSlot::Local{static_cast<std::uint16_t>(v.index), letter_of(v)}},
                    c.ref_variable_names.contains(ascii_lowercase(v.name))};
}

// parameter_list also declares the parameters that follow a type word, so it has to run before the
// lookups: "{int q}" finds q, while "{q}" alone fails unless q was declared earlier.
std::optional<std::vector<VarRef>> lambda_params(GenContext& c, const std::vector<std::string>& words) {
  std::vector<VarRef> params;
  for (const std::string& name : parameter_list(c, words)) {
    const VarDecl* v = find_variable(c, name);
    if (!v) return give_up(c, DiagnosticCode::UnresolvedName, name);
    params.push_back(VarRef{std::nullopt, VarSlot::Local{static_cast<std::uint16_t>(v->index), letter_of(*v)}});
  }
  return params;
}

// The parameters are resolved before the value is parsed, since the value may use them. Commas are
// skipped wherever they stand, so "{a, b}" and "{a b}" are the same.
std::optional<XExpr> arrow_lambda(GenContext& c, TokenCursor& cur) {
  ++cur.pos;  // {
  std::vector<std::string> words;
  for (;;) {
    const ExprToken* t = cur.peek();
    if (!t) return give_up(c, DiagnosticCode::Syntax, "a lambda's {params} without =>");
    if (t->kind == ExprTokenKind::CloseBrace) break;
    if (t->kind == ExprTokenKind::Word && !is_number(*t)) {
      words.push_back(t->text);
    } else if (t->kind != ExprTokenKind::Comma) {
      return give_up(c, DiagnosticCode::Syntax, fmt::format("{} in a lambda's parameters", t->text));
    }
    ++cur.pos;
  }
  ++cur.pos;  // }
  auto params = lambda_params(c, words);
  if (!params) return std::nullopt;
  const ExprToken* arrow = cur.peek();
  if (!arrow || arrow->kind != ExprTokenKind::Operator || arrow->text != "=>")
    return give_up(c, DiagnosticCode::Syntax, "a lambda's {params} without =>");
  ++cur.pos;
  auto value = gen_expr(c, cur, 0);
  if (!value) return std::nullopt;
  // The number is taken after the value is parsed, so lambdas inside the value come first: if the
  // count is 4 and one lambda is nested, that one gets 4 and this one 5.
  XExpr::Lambda lambda{std::move(*params), {}, Box<XExpr>(std::move(*value)), c.lambda_count};
  ++c.lambda_count;
  return lambda;
}

// Expands a word like "__lambda7": the digits after the eight characters of the prefix index
// lambda_sources. The body is compiled in the same context with the enclosing statement's state
// set aside, then decoded into statements. What it adds to the variables, references and
// diagnostics stays.
std::optional<XExpr> block_lambda(GenContext& c, const std::string& word) {
  const std::optional<std::uint64_t> n = parse_unsigned<std::uint64_t>(std::string_view(word).substr(8));
  if (!n || *n >= c.lambda_sources.size()) return give_up(c, DiagnosticCode::UnresolvedName, word);
  // Stops a body that names itself, directly or through another.
  if (c.lambda_depth >= LAMBDA_DEPTH_LIMIT) return give_up(c, DiagnosticCode::Syntax, "lambdas nested too deeply");
  // Depth alone does not bound the work: bodies that each name the next one twice double the count
  // at every level. The cap grows with the sources, so 100 of them allow at least 400 expansions.
  if (c.lambda_expansions >= std::max(LAMBDA_EXPANSION_FLOOR, 4 * c.lambda_sources.size()))
    return give_up(c, DiagnosticCode::Syntax, "lambdas expanded too often");
  ++c.lambda_expansions;
  // Copied: lowering the body may add further sources.
  const LambdaSource source = c.lambda_sources[*n];
  // Done before any state is set aside, so this early return has nothing to put back.
  auto params = lambda_params(c, source.params);
  if (!params) return std::nullopt;

  // From here to the restoring below there must be no return: a skipped restore would leave the
  // enclosing statement with the body's bytecode and flags. Starting empty keeps the body's bytes
  // apart from those of the enclosing script.
  Bytes bytecode = std::exchange(c.bytecode, {});
  auto open_block = std::exchange(c.open_block, std::nullopt);
  auto if_markers = std::exchange(c.if_markers, {});
  const auto statement_count = std::exchange(c.statement_count, 0);
  const auto loop_depth = std::exchange(c.loop_depth, 0);
  const auto line = c.line;
  std::string line_text = c.line_text;
  // The body's lines are statements of their own: the argument list the
  // lambda stands in must not change how they read.
  const bool arg_mode = std::exchange(c.arg_mode, false);
  const bool bare = std::exchange(c.bare_words_as_text, false);
  const bool nested = std::exchange(c.nested, false);
  const bool as_text = std::exchange(c.string_var_names_as_text, false);
  const bool after_paren = std::exchange(c.continue_after_paren, false);
  ++c.lambda_depth;

  std::vector<ParsedLine> parsed;
  // All lines are parsed before any is routed, so that declare_line_variables sees the whole body
  // at once. A line that fails to parse is reported and skipped, and the others are still
  // compiled.
  for (const SourceLine& body_line : source.body) {
    auto p = parse_line(body_line);
    if (!p) {
      push_diagnostic(c, DiagnosticCode::Syntax, true, p.error().message);
      c.diagnostics.back().line = p.error().line;
      continue;
    }
    parsed.push_back(std::move(*p));
  }
  declare_line_variables(c, parsed);
  for (const ParsedLine& p : parsed) {
    c.line = p.line;
    c.line_text = p.text;
    route_line(c, p);
  }

  --c.lambda_depth;
  c.arg_mode = arg_mode;
  c.bare_words_as_text = bare;
  c.nested = nested;
  c.string_var_names_as_text = as_text;
  c.continue_after_paren = after_paren;
  Bytes body = std::exchange(c.bytecode, std::move(bytecode));
  c.open_block = open_block;
  c.if_markers = std::move(if_markers);
  c.statement_count = statement_count;
  c.loop_depth = loop_depth;
  c.line = line;
  c.line_text = std::move(line_text);

  DecodedScript decoded = decode_bytecode(body, *c.library);
  XExpr::Lambda lambda{std::move(*params), std::move(decoded.top), std::nullopt, c.lambda_count};
  ++c.lambda_count;
  return lambda;
}

// The operand at the end of an expression, along right operands.
const XExpr& last_operand(const XExpr& e) {
  const XExpr* at = &e;
  for (;;) {
    if (const auto* b = std::get_if<XExpr::Binary>(&at->v)) {
      at = &b->r.get();
    } else if (const auto* u = std::get_if<XExpr::Unary>(&at->v)) {
      at = &u->e.get();
    } else {
      return *at;
    }
  }
}

// Stops at a unary node, where last_operand goes through it: for "a + -b" this gives -b and
// last_operand gives b.
const XExpr& last_binary_operand(const XExpr& e) {
  const XExpr* at = &e;
  while (const auto* b = std::get_if<XExpr::Binary>(&at->v)) at = &b->r.get();
  return *at;
}

std::optional<XExpr> parenthesised(GenContext& c, TokenCursor& cur) {
  ++cur.pos;  // (
  const ExprToken* type = cur.peek();
  const ExprToken* name = cur.peek(1);
  const ExprToken* after = cur.peek(2);
  // Steps over a type word before a known variable, as in "(int a := 5)"; otherwise the type word
  // would be read as the operand.
  if (is_kind(type, ExprTokenKind::Word) && parse_variable_kind(type->text) && is_kind(name, ExprTokenKind::Word) &&
      find_variable(c, name->text) && after &&
      (after->kind == ExprTokenKind::CloseParen ||
       (after->kind == ExprTokenKind::Operator && (after->text == ":=" || after->text == "="))))
    ++cur.pos;

  const bool arg_mode = std::exchange(c.arg_mode, false);
  const bool nested = std::exchange(c.nested, true);
  const bool top_level = std::exchange(cur.top_level, false);
  const std::size_t inner_start = cur.pos;
  auto inner = gen_expr(c, cur, 0);
  c.arg_mode = arg_mode;
  c.nested = nested;
  cur.top_level = top_level;
  if (!inner) return std::nullopt;

  if (is_kind(cur.peek(), ExprTokenKind::CloseParen)) {
    ++cur.pos;
  } else {
    const ExprToken* next = cur.peek();
    bool drop = false;
    if (next) {
      const XExpr& tail = last_operand(*inner);
      const XExpr& bare = last_binary_operand(*inner);
      // A Str node whose last token is a Word came from an unquoted word taken as text. An operand
      // after such text does not start a droppable rest, so the missing ")" is reported instead.
      const bool ends_in_bare_text = std::holds_alternative<XExpr::Str>(bare.v) && cur.pos > inner_start &&
                                     cur.tokens[cur.pos - 1].kind == ExprTokenKind::Word;
      drop = std::holds_alternative<XExpr::Call>(tail.v) || next->kind == ExprTokenKind::Comma ||
             (can_begin_operand(next) && !ends_in_bare_text);
    }
    const std::size_t from = cur.pos;
    std::size_t depth = 0;
    std::optional<std::size_t> close;
    if (drop) {
      for (std::size_t i = from; i < cur.tokens.size(); ++i) {
        const ExprTokenKind k = cur.tokens[i].kind;
        if (k == ExprTokenKind::OpenParen || k == ExprTokenKind::OpenBracket || k == ExprTokenKind::OpenBrace) {
          ++depth;
        } else if (k == ExprTokenKind::CloseParen || k == ExprTokenKind::CloseBracket ||
                   k == ExprTokenKind::CloseBrace) {
          // Only a closer at depth 0 can end the group. In "(a (b) [c])" the inner pairs bring the
          // depth to 1 and back to 0, and the final ")" is the match; a "]" or "}" at depth 0 ends
          // the search without one.
          if (depth == 0) {
            if (k == ExprTokenKind::CloseParen) close = i;
            break;
          }
          --depth;
        }
      }
    }
    if (!close) return give_up(c, DiagnosticCode::Syntax, "missing )");
    push_diagnostic(c, DiagnosticCode::RestOfParenthesesDropped, false, join_token_texts(cur.tokens, from, *close));
    cur.pos = *close + 1;
  }

  if (c.continue_after_paren) {
    // Lets arguments written after the ")" join the call inside, provided the parentheses hold
    // just that call.
    if (auto* call = std::get_if<XExpr::Call>(&inner->v)) {
      if (!continue_call_args(c, cur, call->call)) return std::nullopt;
    }
  }
  return inner;
}

// Reads 0x and 0b words; the node's text is the decimal form, so 0x1F becomes 31. Digits that do
// not parse or exceed 64 signed bits give none without a diagnostic, and the word is then tried as
// a name.
std::optional<XExpr> prefixed_number(std::string_view word) {
  const std::string lower = ascii_lowercase(word);
  unsigned base = 0;
  if (lower.starts_with("0x")) base = 16;
  if (lower.starts_with("0b")) base = 2;
  if (base == 0) return std::nullopt;
  const std::optional<std::int64_t> v = parse_signed<std::int64_t>(std::string_view(lower).substr(2), base);
  if (!v) return std::nullopt;
  return XExpr::Num{static_cast<double>(*v), fmt::format("{}", *v)};
}

std::optional<XExpr> remote_var_expr(GenContext& c, std::string_view ref, std::string_view var) {
  const auto operand = resolve_remote_variable(c, ref, var);
  if (!operand) return std::nullopt;
  return classic_operand_xexpr(*operand);
}

std::optional<XExpr> word_operand(GenContext& c, TokenCursor& cur, const std::string& word) {
  if (word.starts_with("__lambda")) return block_lambda(c, word);
  if (auto n = prefixed_number(word)) return n;

  const std::size_t first_dot = word.find('.');
  const std::size_t last_dot = word.rfind('.');
  // In "MyQuest.stage.GetPos" the dots are at 7 and 13, so the 13 - 7 - 1 = 5 characters between
  // them are the variable, and the call is made on MyQuest.stage. If the last part is no command,
  // the word goes on below, split at its first dot.
  if (first_dot != std::string::npos && first_dot != last_dot) {
    if (auto sig = lookup_command_sig(*c.library, std::string_view(word).substr(last_dot + 1))) {
      auto on = remote_var_expr(c, std::string_view(word).substr(0, first_dot),
                                std::string_view(word).substr(first_dot + 1, last_dot - first_dot - 1));
      if (!on) return std::nullopt;
      auto args = gen_call_args(c, cur, *sig);
      if (!args) return std::nullopt;
      return XExpr::Call{XCall{Box<XExpr>(std::move(*on)), sig->func, std::move(*args)}};
    }
  }

  const bool has_ref = first_dot != std::string::npos && first_dot != 0;
  const std::string ref = has_ref ? word.substr(0, first_dot) : std::string{};
  const std::string name = has_ref ? word.substr(first_dot + 1) : word;
  if (!has_ref) {
    // Variables come before commands and references, so a local hides either of the same name.
    if (const VarDecl* v = find_variable(c, name)) return local_var(c, *v);
  }
  if (auto sig = lookup_command_sig(*c.library, name)) {
    std::optional<Box<XExpr>> on;
    if (has_ref) {
      if (const auto slot = resolve_call_target(c, ref)) {
        on = Box<XExpr>(XExpr::Ref{*slot});
      } else if (auto ref_sig = lookup_command_sig(*c.library, ref)) {
        on = Box<XExpr>(XExpr::Call{XCall{std::nullopt, ref_sig->func, {}}});
      } else {
        return give_up(c, DiagnosticCode::UnresolvedName, ref);
      }
    }
    auto args = gen_call_args(c, cur, *sig);
    if (!args) return std::nullopt;
    return XExpr::Call{XCall{std::move(on), sig->func, std::move(*args)}};
  }
  if (has_ref) {
    if (c.lenient && is_extended_name(c, word)) return gen_unknown_ref_call(c, cur, word);
    return remote_var_expr(c, ref, name);
  }
  if (const auto facts = resolve_reference_name(c, word)) {
    const std::uint16_t slot = add_reference(c, RefSlot::Form{facts->form_id}, word);
    if (facts->signature == record_signature("GLOB")) return XExpr::Var{VarRef{std::nullopt, VarSlot::Global{slot}}};
    return XExpr::Ref{slot};
  }
  // Reached only when no variable, command or reference has this name, so a variable x wins over
  // the axis.
  if (c.arg_mode && word.size() == 1) {
    const char up = ascii_upper(word[0]);
    if (up == 'X' || up == 'Y' || up == 'Z') return XExpr::Axis{static_cast<char32_t>(up)};
  }
  if (!c.lenient) {
    if (!c.bare_words_as_text) return give_up(c, DiagnosticCode::UnresolvedName, word);
    push_diagnostic(c, DiagnosticCode::UnquotedArgument, false, word);
    return XExpr::Str{word};
  }
  // Outside argument lists, an unknown word inside parentheses with an argument after it is taken
  // for a call; in an argument list the next token may just be the next argument.
  if ((!c.arg_mode && c.nested && next_begins_argument(cur)) || !c.bare_words_as_text)
    return gen_unknown_ref_call(c, cur, word);
  push_diagnostic(c, DiagnosticCode::UnquotedArgument, false, word);
  return XExpr::Str{word};
}

}  // namespace

// The last branch takes every alternative not named above it, so a new one with a slot field would
// silently become a form reference.
XExpr classic_operand_xexpr(const ClassicOperand& operand) {
  auto letter = [](bool is_float) { return is_float ? VarLetter::Float : VarLetter::Short; };
  return std::visit(
      [&](const auto& o) -> XExpr {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, ClassicOperand::Number>) {
          return operand_to_xexpr(ResolvedOperand::NumberText{o.text});
        } else if constexpr (std::is_same_v<O, ClassicOperand::LocalVar>) {
          return operand_to_xexpr(ResolvedOperand::LocalVar{o.number, letter(o.is_float)});
        } else if constexpr (std::is_same_v<O, ClassicOperand::GlobalVar>) {
          return operand_to_xexpr(ResolvedOperand::GlobalVar{o.slot});
        } else if constexpr (std::is_same_v<O, ClassicOperand::RemoteVar>) {
          return operand_to_xexpr(ResolvedOperand::RemoteVar{o.slot, o.number, letter(o.is_float)});
        } else {
          return operand_to_xexpr(ResolvedOperand::FormRef{o.slot});
        }
      },
      operand.v);
}

std::optional<XExpr> gen_operand(GenContext& c, TokenCursor& cur) {
  const ExprToken* t = cur.peek();
  if (!t) return give_up(c, DiagnosticCode::Syntax, "expression ends early");
  // Tested before the kind, because numbers are lexed as Word tokens and would otherwise be looked
  // up as names.
  if (is_number(*t)) {
    ++cur.pos;
    // A literal past the largest double reads as 0, as the decoder takes it:
    // no number of the IR's JSON form holds it.
    return XExpr::Num{parse_finite_decimal<double>(t->text).value_or(0.0), t->text};
  }
  switch (t->kind) {
    case ExprTokenKind::Quoted:
      ++cur.pos;
      return XExpr::Str{t->text};
    case ExprTokenKind::OpenBrace:
      return arrow_lambda(c, cur);
    case ExprTokenKind::OpenParen:
      return parenthesised(c, cur);
    case ExprTokenKind::Word: {
      ++cur.pos;
      return word_operand(c, cur, t->text);
    }
    default:
      return give_up(c, DiagnosticCode::Syntax, fmt::format("unexpected {}", t->text));
  }
}

// Builds a call by name for a function without a signature; the cursor must already be past the
// word. The word is split at its last dot, and the part before it must be a reference's variable
// or a call target. Unlike in word_operand, a command is not tried there.
std::optional<XExpr> gen_unknown_ref_call(GenContext& c, TokenCursor& cur, std::string_view word) {
  std::optional<Box<XExpr>> on;
  std::string name(word);
  if (const std::size_t dot = word.rfind('.'); dot != std::string_view::npos) {
    name = std::string(word.substr(dot + 1));
    const std::string_view ref = word.substr(0, dot);
    if (const std::size_t inner = ref.find('.'); inner != std::string_view::npos) {
      auto remote = remote_var_expr(c, ref.substr(0, inner), ref.substr(inner + 1));
      if (!remote) return std::nullopt;
      on = Box<XExpr>(std::move(*remote));
    } else if (const auto slot = resolve_call_target(c, ref)) {
      on = Box<XExpr>(XExpr::Ref{*slot});
    } else {
      return give_up(c, DiagnosticCode::UnresolvedName, std::string(ref));
    }
  }
  push_diagnostic(c, DiagnosticCode::UnknownFunction, false, name);
  const CommandSig sig{false, 0, FuncId::Name{name}, false, 0, false};
  auto args = gen_call_args(c, cur, sig);
  if (!args) return std::nullopt;
  return XExpr::Call{XCall{std::move(on), FuncId::Name{name}, std::move(*args)}};
}

// Returns false only when reading the arguments fails; finding nothing to add is true and leaves
// the call as it was.
bool continue_call_args(GenContext& c, TokenCursor& cur, XCall& call) {
  std::string name;
  if (const auto* n = std::get_if<FuncId::Name>(&call.func.v)) {
    name = n->value;
  } else if (const FunctionEntry* f = c.library->function(std::get<FuncId::Opcode>(call.func.v).value)) {
    name = f->name;
  }
  auto sig = lookup_command_sig(*c.library, name);
  if (!sig) return true;
  if (sig->bounded) {
    // Checked before the subtraction, so max_args cannot go below zero. With a limit of 3 and one
    // argument already read, two more may follow.
    if (call.args.size() >= sig->max_args) return true;
    sig->max_args -= call.args.size();
  }
  if (!can_begin_operand(cur.peek())) return true;
  auto more = gen_call_args(c, cur, *sig);
  if (!more) return false;
  for (XExpr& e : *more) call.args.push_back(std::move(e));
  return true;
}

}  // namespace ziz::script
