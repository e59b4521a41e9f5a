/*
 * Turns parsed lines, one at a time, into bytecode records appended to a shared GenContext, with
 * lower_statement choosing the branch by the line's form. Some records need a number known only
 * later: a begin is written with a zero block length and an if marker with a zero jump count, and
 * the line that closes them patches those bytes in place. Lines must therefore arrive in source
 * order on the same context, since the open block, marker stack, loop depth and statement count
 * carry over between calls. Problems become diagnostics, and several branches still write a
 * placeholder so that later lines keep their pairing.
 */
#include "ziz/script/compile/lower.hpp"

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/gen_classic.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/compile/rest_of_line.hpp"
#include "ziz/script/compile/route.hpp"
#include "ziz/script/ir/json.hpp"

namespace ziz::script {
namespace {

// The conversion runs first, as an argument, and fills json; its outcome then decides whether the
// text may be used. On refusal the body comes back empty and the callers here still write their
// record with it.
Bytes json_body(GenContext& c, const XExpr& e) {
  std::string json;
  if (!extended_text_written(c, xexpr_to_json(e, json))) return {};
  return Bytes(json.begin(), json.end());
}

// Fills the operand of a while or foreach whose expression could not be used, so the loop still
// gets its record.
XExpr zero() { return XExpr::Num{0.0, "0"}; }

std::string join_line_tokens(std::span<const LineToken> tokens) {
  std::string out;
  for (const LineToken& t : tokens) {
    if (!out.empty()) out += ' ';
    out += t.text;
  }
  return out;
}

// Writes an if, elseif or else with a zero jump count, then settles the count of the marker before
// it in the chain. A null condition, as passed for else, leaves out both the length and the bytes,
// unlike an empty condition, which still writes a length of 0.
void write_marker(GenContext& c, std::uint16_t opcode, const Bytes* condition) {
  const std::uint32_t before = c.statement_count;
  Bytes body;
  push_u16_le(body, 0);
  if (condition) {
    push_u16_le(body, static_cast<std::uint16_t>(std::min<std::size_t>(condition->size(), 0xFFFF)));
    body.insert(body.end(), condition->begin(), condition->end());
  }
  // The returned position is that of the body, so it points at the zero jump count pushed first; a
  // later marker patches it there.
  const std::size_t at = write_statement(c, std::nullopt, opcode, body);
  if (opcode != OP_IF) {
    if (c.if_markers.empty()) {
      push_diagnostic(c, DiagnosticCode::UnmatchedMarker, false, opcode == OP_ELSE ? "Else" : "ElseIf");
    } else {
      // The count covers the statements strictly between two markers. With the if written at a
      // count of 1, one set after it and the else reached at a count of 3, it is 3 - 1 - 1 = 1.
      // The entry is copied because the pop would leave a reference to it dangling.
      const IfMarker top = c.if_markers.back();
      c.if_markers.pop_back();
      set_u16(c.bytecode, top.jump_count_pos, static_cast<std::uint16_t>(before - top.statements_before - 1));
    }
  }
  // Each elseif or else replaces the entry it closed, so the stack holds one entry per open chain.
  // The push also happens after an unmatched marker, which lets the following endif find a partner
  // instead of being reported too.
  c.if_markers.push_back(IfMarker{at, before});
}

// Serves both let lines and declarations with an initializer, so "short x = 5" ends up as a let
// record. The root of the tree has to be an assignment: "let x + 1" is reported and writes
// nothing.
void lower_let(GenContext& c, std::span<const ExprToken> tokens) {
  const auto e = parse_whole_expression(c, tokens);
  if (!e) return;
  if (!std::holds_alternative<XExpr::Assign>(e->v)) {
    push_diagnostic(c, DiagnosticCode::LetWithoutAssignment, true, "");
    return;
  }
  write_statement(c, std::nullopt, OP_LET, json_body(c, *e));
}

void lower_begin(GenContext& c, const LineForm::Begin& begin) {
  std::string_view name = begin.block.text;
  // Leading underscores select the extended call syntax for the block and are not part of its
  // name: "_GameMode" gives 1 and looks up GameMode. A name made of underscores alone gives npos,
  // which must not reach remove_prefix as a length, so the whole name is removed instead.
  const std::size_t underscores = name.find_first_not_of('_');
  name.remove_prefix(underscores == std::string_view::npos ? name.size() : underscores);
  c.extended_block = underscores != 0;
  Bytes body;
  if (iequals(name, "function")) {
    std::vector<std::string> words;
    for (const LineToken& t : argument_words(begin.args)) words.push_back(t.text);
    const std::vector<std::string> params = parameter_list(c, words);
    push_u16_le(body, FUNCTION_BLOCK);
    put_u32(body, 0);
    push_u16_le(body, static_cast<std::uint16_t>(params.size()));
    for (const std::string& p : params) {
      // The parameter count is already written, so an unresolved name is reported and still takes
      // a slot, as the number 0. For a known variable the flag is false for an Int and true for
      // the other kinds.
      if (const VarDecl* v = find_variable(c, p)) {
        write_operand(body, ClassicOperand::LocalVar{static_cast<std::uint16_t>(v->index),
                                                     !std::holds_alternative<VarType::Int>(v->kind.v)});
      } else {
        push_diagnostic(c, DiagnosticCode::UnresolvedName, true, p);
        write_operand(body, ClassicOperand::Number{"0"});
      }
    }
  } else {
    const auto it = c.block_names().find(ascii_lowercase(name));
    if (it == c.block_names().end()) {
      // Neither a record nor an open block results, so with no earlier block open the matching end
      // is reported as well. The extended mode set above stays on until that end.
      push_diagnostic(c, DiagnosticCode::UnknownBlock, true, std::string(name));
      return;
    }
    push_u16_le(body, it->second);
    put_u32(body, 0);
    // Arguments are encoded just for blocks in this set; on other blocks they are ignored without
    // a diagnostic.
    if (c.library->blocks_with_args.contains(it->second)) {
      const std::vector<LineToken> words = argument_words(begin.args);
      push_u16_le(body, static_cast<std::uint16_t>(words.size()));
      for (const LineToken& w : words) encode_argument(c, body, ParamEnc::Operand{}, "", w);
    }
  }
  const std::size_t at = write_statement(c, std::nullopt, OP_BEGIN, body);
  // The length field follows the two-byte block id, hence the offset of 2. The second value marks
  // the end of the begin record, from which lower_end measures.
  c.open_block = OpenBlock{at + 2, c.bytecode.size()};
}

void lower_end(GenContext& c) {
  // Open loops do not carry over into the next block. Without the reset, a stray break or loop
  // there would be taken as belonging to one of them.
  if (c.loop_depth != 0) {
    push_diagnostic(c, DiagnosticCode::WhileWithoutLoop, true, "");
    c.loop_depth = 0;
  }
  c.extended_block = false;
  write_statement(c, std::nullopt, OP_END, {});
  if (!c.open_block) {
    push_diagnostic(c, DiagnosticCode::EndWithoutBegin, true, "");
    return;
  }
  // Measured after the end record is written, so the length includes it: a set with a body of n
  // bytes gives (4 + n) + 4.
  set_u32(c.bytecode, c.open_block->length_pos,
          static_cast<std::uint32_t>(c.bytecode.size() - c.open_block->bytecode_after_begin));
  c.open_block.reset();
}

// Stops at the first problem, in the order prefix, target, value, and writes nothing then. The
// value is compiled last, so a bad target brings no further findings about its expression.
void lower_set(GenContext& c, const LineForm::Set& set) {
  std::optional<std::uint16_t> prefix;
  if (set.ref_prefix) {
    prefix = resolve_call_target(c, *set.ref_prefix);
    if (!prefix) {
      push_diagnostic(c, DiagnosticCode::UnresolvedName, true, *set.ref_prefix);
      return;
    }
  }
  std::optional<ClassicOperand> target;
  // A target of several tokens is not resolved at all, so "set x x to 1" fails the check below, as
  // does a single token that resolves to something other than a variable, such as 5.
  if (set.target.size() == 1) target = resolve_operand(c, set.target[0]);
  const bool variable = target && (std::holds_alternative<ClassicOperand::LocalVar>(target->v) ||
                                   std::holds_alternative<ClassicOperand::GlobalVar>(target->v) ||
                                   std::holds_alternative<ClassicOperand::RemoteVar>(target->v));
  if (!variable) {
    push_diagnostic(c, DiagnosticCode::BadSetTarget, true, join_line_tokens(set.target));
    return;
  }
  Bytes body;
  write_operand(body, *target);
  const Bytes expression = compile_classic_expression(c, set.value);
  push_u16_le(body, static_cast<std::uint16_t>(std::min<std::size_t>(expression.size(), 0xFFFF)));
  body.insert(body.end(), expression.begin(), expression.end());
  write_statement(c, prefix, OP_SET, body);
}

bool any_open_paren(std::span<const LineToken> tokens) {
  return std::ranges::any_of(tokens, [](const LineToken& t) { return t.kind == LineTokenKind::OpenParen; });
}

void lower_extended_call(GenContext& c) {
  // The raw line is lexed again because the expression parser works on ExprToken, while the caller
  // holds LineToken.
  const std::vector<ExprToken> tokens = lex_expression(c.line_text);
  TokenCursor cur{tokens, 0, false};
  const bool as_text = std::exchange(c.string_var_names_as_text, true);
  auto e = gen_expr(c, cur, 0);
  // Restored ahead of the failure check, so a line that does not parse cannot leave the mode
  // switched on for the lines after it.
  c.string_var_names_as_text = as_text;
  if (!e) return;
  if (!cur.at_end()) {
    // Joined before the trial below, which moves the cursor past the words it accepts.
    const std::string leftover = join_rest(tokens, cur.pos);
    if (std::holds_alternative<XExpr::Call>(e->v)) {
      // Leftover words are forgiven after a plain call if they all parse as arguments: "TakeTwo x
      // x x" keeps two and drops one with a notice. A leftover ")" cannot start an argument and
      // refuses the line.
      const LineSurplus trial = count_line_surplus(c, cur);
      if (trial.all_consumed) {
        push_diagnostic(c, DiagnosticCode::SurplusArguments, false,
                        fmt::format("{} dropped: {}", trial.count, leftover));
      } else {
        push_diagnostic(c, DiagnosticCode::Syntax, true, fmt::format("unexpected {}", leftover));
        return;
      }
    } else {
      push_diagnostic(c, DiagnosticCode::Syntax, true, fmt::format("unexpected {}", leftover));
      return;
    }
  }
  if (std::holds_alternative<XExpr::Binary>(e->v)) {
    // Follows the left operands down to the first that is not a binary: "TakeTwo x x || x" leaves
    // the call, while "x + 1" leaves x and is reported below. The operand is moved to a local
    // first, since it lives inside the tree being overwritten.
    while (auto* b = std::get_if<XExpr::Binary>(&e->v)) {
      XExpr left = std::move(b->l.get());
      *e = std::move(left);
    }
    if (std::holds_alternative<XExpr::Call>(e->v))
      push_diagnostic(c, DiagnosticCode::RestOfLineDropped, false, c.line_text);
  }
  if (!std::holds_alternative<XExpr::Call>(e->v)) {
    push_diagnostic(c, DiagnosticCode::NotACall, true, c.line_text);
    return;
  }
  write_statement(c, std::nullopt, OP_EVAL, json_body(c, *e));
}

void lower_command(GenContext& c, const LineForm::Expr& line) {
  if (line.tokens.empty()) return;
  const auto fn = resolve_function(c, line.tokens[0]);
  // An extended block sends every line with tokens to the expression parser. Elsewhere that takes
  // extended use or lenient mode, plus a first word that is no known function or an open paren on
  // the line; other lines get the classic encoding.
  if (c.extended_block || ((c.uses_extended || c.lenient) && (!fn || any_open_paren(line.tokens)))) {
    lower_extended_call(c);
    return;
  }
  if (!fn) {
    push_diagnostic(c, DiagnosticCode::UnknownFunction, true, line.tokens[0].text);
    return;
  }
  std::optional<std::uint16_t> prefix;
  if (fn->on) {
    prefix = resolve_call_target(c, *fn->on);
    if (!prefix) {
      push_diagnostic(c, DiagnosticCode::UnresolvedName, true, *fn->on);
      return;
    }
  }
  const auto params = call_parameter_tokens(c, c.line_text, line.tokens);
  const Bytes block = encode_call_parameters(c, *fn, argument_words(params));
  write_statement(c, prefix, fn->opcode, block);
}

void lower_foreach(GenContext& c, std::span<const ExprToken> tokens) {
  if (tokens.size() >= 2 && tokens.front().kind == ExprTokenKind::OpenParen &&
      tokens.back().kind == ExprTokenKind::CloseParen) {
    std::size_t depth = 0;
    std::size_t closes = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind == ExprTokenKind::OpenParen) ++depth;
      if (tokens[i].kind == ExprTokenKind::CloseParen && --depth == 0) {
        closes = i;
        break;
      }
    }
    // Outer parentheses are removed only if the first one closes at the last token. In "(e <- a)"
    // it closes at index 4 of 5 tokens and is stripped; in "(e) <- (a)" it closes at index 2, and
    // stripping would break both sides.
    if (closes == tokens.size() - 1) tokens = tokens.subspan(1, tokens.size() - 2);
  }
  XForEach head{zero(), zero()};
  const auto arrow = std::ranges::find_if(
      tokens, [](const ExprToken& t) { return t.kind == ExprTokenKind::Operator && t.text == "<-"; });
  if (arrow == tokens.end()) {
    push_diagnostic(c, DiagnosticCode::Syntax, true, "foreach without <-");
  } else {
    const auto split = static_cast<std::size_t>(arrow - tokens.begin());
    auto var = parse_whole_expression(c, tokens.subspan(0, split));
    // The source is parsed only once the variable has parsed. If either fails, head keeps its two
    // zeros.
    auto source = var ? parse_whole_expression(c, tokens.subspan(split + 1)) : std::nullopt;
    if (var && source) {
      if (!std::holds_alternative<XExpr::Var>(var->v)) push_diagnostic(c, DiagnosticCode::BadForeachVariable, true, "");
      head = XForEach{std::move(*var), std::move(*source)};
    }
  }
  std::string json;
  if (!extended_text_written(c, xforeach_to_json(head, json))) json.clear();
  write_statement(c, std::nullopt, OP_FOREACH, Bytes(json.begin(), json.end()));
  // Raised even after a bad header, because the record was written and the coming loop line has to
  // find its partner.
  ++c.loop_depth;
}

void lower_break(GenContext& c, std::uint16_t opcode, const char* word) {
  // Outside a loop the statement is reported in both modes, but lenient mode writes it all the
  // same.
  if (c.loop_depth == 0) {
    push_diagnostic(c, DiagnosticCode::OutsideALoop, word);
    if (!c.lenient) return;
  }
  write_statement(c, std::nullopt, opcode, {});
}

}  // namespace

std::vector<std::string> parameter_list(GenContext& c, const std::vector<std::string>& words) {
  std::vector<std::string> names;
  std::optional<VarKind> type;
  for (const std::string& w : words) {
    if (const auto kind = parse_variable_kind(w)) {
      type = kind;
      continue;
    }
    // A type word applies to the next name alone: in "short a b", a is declared if unknown and b
    // is not. An existing variable keeps its declaration, and of two type words in a row the later
    // one counts.
    if (type && !find_variable(c, w)) declare_variable(c, w, *type);
    type.reset();
    names.push_back(w);
  }
  return names;
}

LineSurplus count_line_surplus(GenContext& c, TokenCursor& cur) {
  // Parsing the surplus may change the context, so it is saved here and put back at the end. The
  // cursor is not restored, and after a failure count holds the arguments accepted before it.
  ContextSnapshot saved = snapshot_context(c);
  LineSurplus trial{true, 0};
  const bool arg_mode = std::exchange(c.arg_mode, true);
  const bool bare = std::exchange(c.bare_words_as_text, true);
  while (!cur.at_end()) {
    // One comma may stand before each argument. A trailing comma leaves no token to start from, so
    // the trial fails.
    if (is_kind(cur.peek(), ExprTokenKind::Comma)) ++cur.pos;
    const ExprToken* t = cur.peek();
    bool starts = false;
    if (t) {
      if (t->kind == ExprTokenKind::Operator && t->text.size() == 1) {
        starts = t->text == "!" || t->text == "#" || t->text == "$" || (t->text == "-" && t->flag != 0);
      } else {
        starts =
            t->kind == ExprTokenKind::Word || t->kind == ExprTokenKind::Quoted || t->kind == ExprTokenKind::OpenParen;
      }
    }
    if (!starts || !gen_expr(c, cur, 25)) {
      trial.all_consumed = false;
      break;
    }
    ++trial.count;
  }
  c.arg_mode = arg_mode;
  c.bare_words_as_text = bare;
  restore_context(c, std::move(saved));
  return trial;
}

// There is no final else, so a form without a branch writes nothing and reports nothing.
void lower_statement(GenContext& c, const ParsedLine& line) {
  std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, LineForm::ScriptName>) {
          write_statement(c, std::nullopt, OP_SCRIPT_NAME, {});
        } else if constexpr (std::is_same_v<F, LineForm::Return>) {
          write_statement(c, std::nullopt, OP_RETURN, {});
        } else if constexpr (std::is_same_v<F, LineForm::VarDecl>) {
          if (f.initializer) {
            lower_let(c, *f.initializer);
          } else if (f.type_code == TYPE_REF) {
            // A ref declaration writes no bytes but still counts as a statement, which raises the
            // jump count of an if arm that contains it.
            ++c.statement_count;
          }
        } else if constexpr (std::is_same_v<F, LineForm::Begin>) {
          lower_begin(c, f);
        } else if constexpr (std::is_same_v<F, LineForm::End>) {
          lower_end(c);
        } else if constexpr (std::is_same_v<F, LineForm::If> || std::is_same_v<F, LineForm::ElseIf>) {
          const Bytes cond = compile_classic_expression(c, f.cond);
          write_marker(c, std::is_same_v<F, LineForm::If> ? OP_IF : OP_ELSEIF, &cond);
        } else if constexpr (std::is_same_v<F, LineForm::IfEval> || std::is_same_v<F, LineForm::ElseIfEval>) {
          const auto e = parse_whole_expression(c, f.tokens);
          // A condition that fails to parse is replaced by a fixed two-byte one, so the marker is
          // still written and the chain stays paired.
          const Bytes cond = e ? extended_operand_bytes(c, *e) : Bytes{0x20, 0x30};
          write_marker(c, std::is_same_v<F, LineForm::IfEval> ? OP_IF : OP_ELSEIF, &cond);
        } else if constexpr (std::is_same_v<F, LineForm::Else>) {
          write_marker(c, OP_ELSE, nullptr);
        } else if constexpr (std::is_same_v<F, LineForm::EndIf>) {
          const std::uint32_t before = c.statement_count;
          write_statement(c, std::nullopt, OP_ENDIF, {});
          if (c.if_markers.empty()) {
            push_diagnostic(c, DiagnosticCode::UnmatchedMarker, false, "EndIf");
          } else {
            const IfMarker top = c.if_markers.back();
            // Pops without pushing, which ends the chain and uncovers the enclosing one. An
            // unmatched endif has already been written by then.
            c.if_markers.pop_back();
            set_u16(c.bytecode, top.jump_count_pos, static_cast<std::uint16_t>(before - top.statements_before - 1));
          }
        } else if constexpr (std::is_same_v<F, LineForm::Set>) {
          lower_set(c, f);
        } else if constexpr (std::is_same_v<F, LineForm::Expr>) {
          lower_command(c, f);
        } else if constexpr (std::is_same_v<F, LineForm::Let>) {
          lower_let(c, f.tokens);
        } else if constexpr (std::is_same_v<F, LineForm::Eval>) {
          const auto e = parse_whole_expression(c, f.tokens);
          if (!e) return;
          // The root of the tree picks the opcode: "eval x := 1" is stored as a let, "eval x + 1"
          // as an eval.
          write_statement(c, std::nullopt, std::holds_alternative<XExpr::Assign>(e->v) ? OP_LET : OP_EVAL,
                          json_body(c, *e));
        } else if constexpr (std::is_same_v<F, LineForm::While>) {
          const auto e = parse_whole_expression(c, f.tokens);
          write_statement(c, std::nullopt, OP_WHILE, json_body(c, e ? *e : zero()));
          ++c.loop_depth;
        } else if constexpr (std::is_same_v<F, LineForm::ForEach>) {
          lower_foreach(c, f.tokens);
        } else if constexpr (std::is_same_v<F, LineForm::Loop>) {
          // A loop without an open while or foreach writes no record, and leaving the unsigned
          // depth at 0 keeps it from wrapping.
          if (c.loop_depth == 0) {
            push_diagnostic(c, DiagnosticCode::LoopWithoutWhile, true, "");
          } else {
            --c.loop_depth;
            write_statement(c, std::nullopt, OP_LOOP_END, {});
          }
        } else if constexpr (std::is_same_v<F, LineForm::Break>) {
          lower_break(c, OP_BREAK, "break");
        } else if constexpr (std::is_same_v<F, LineForm::Continue>) {
          lower_break(c, OP_CONTINUE, "continue");
        } else if constexpr (std::is_same_v<F, LineForm::Label> || std::is_same_v<F, LineForm::Goto>) {
          Bytes body;
          put_i32(body, f.n);
          write_statement(c, std::nullopt, std::is_same_v<F, LineForm::Label> ? OP_LABEL : OP_GOTO, body);
        }
      },
      line.form.v);
}

}  // namespace ziz::script
