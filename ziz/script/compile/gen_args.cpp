/*
 * Reads the arguments of a command call from a token cursor and turns them into expression nodes.
 * For each position the main loop takes one of three routes: a brace group, a word taken as it is,
 * or an expression read in the shape and with the binding power that the parameter calls for.
 * Nested parses change flags on the shared context and cursor, which are put back before the loop
 * goes on. Failure is an empty optional handed up to the caller, while lenient mode reports some
 * problems and carries on.
 */
#include "ziz/script/compile/gen_args.hpp"

#include <fmt/format.h>

#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/compile/nvse_syntax.hpp"

namespace ziz::script {
namespace {

// Saves and sets the nested-parsing flags; puts them back when it ends.
struct ArgFlags {
  // These two must be declared first, because the saved flags are initialized through them.
  GenContext& c;
  TokenCursor& cur;
  bool arg_mode, bare, nested, top_level;
  ArgFlags(GenContext& context, TokenCursor& cursor, bool set_nested)
      : c(context),
        cur(cursor),
        arg_mode(c.arg_mode),
        bare(c.bare_words_as_text),
        nested(c.nested),
        top_level(cur.top_level) {
    c.arg_mode = true;
    c.bare_words_as_text = true;
    // The flag is raised or left as it was, so parses deeper inside a brace group stay nested.
    if (set_nested) c.nested = true;
    // Keeps calls inside the argument from handling surplus arguments themselves.
    cur.top_level = false;
  }
  ~ArgFlags() {
    c.arg_mode = arg_mode;
    c.bare_words_as_text = bare;
    c.nested = nested;
    cur.top_level = top_level;
  }
  // A copy would restore the flags a second time when destroyed.
  ArgFlags(const ArgFlags&) = delete;
  ArgFlags& operator=(const ArgFlags&) = delete;
};

// At most one of command and function is set; both stay null for a callee the library does not
// know. The pointers are not owned.
struct Callee {
  FuncId func;
  std::string name;     // lower case
  std::string spelled;  // as the library spells it
  const NamedSignature* command = nullptr;
  const FunctionEntry* function = nullptr;
  const std::vector<ParamSpec>* params = nullptr;

  // Null for an unknown callee and for a position past the listed parameters, so callers test the
  // result first.
  const ParamSpec* param(std::size_t k) const { return params && k < params->size() ? &(*params)[k] : nullptr; }
  // The extender or plugin that provides a command.
  std::string_view source() const { return command ? std::string_view(command->text_2) : std::string_view{}; }
};

// Vanilla commands are found by opcode, others by name. An extender command that the library lacks
// keeps the name from its signature but has no params.
Callee callee_of(const ScriptLibrary& lib, const CommandSig& sig) {
  Callee c;
  c.func = sig.func;
  if (sig.vanilla) {
    c.function = lib.function(sig.opcode);
    if (c.function) {
      c.spelled = c.function->name;
      c.params = &c.function->params;
    }
  } else if (const auto* n = std::get_if<FuncId::Name>(&sig.func.v)) {
    c.spelled = n->value;
    c.command = extender_command(lib, n->value);
    if (c.command) c.params = &c.command->params;
  }
  c.name = ascii_lowercase(c.spelled);
  return c;
}

bool is_word(const ExprToken* t) { return t && t->kind == ExprTokenKind::Word && !is_number(*t); }

bool followed_by_operator(const TokenCursor& cur) {
  const ExprToken* n = cur.peek(1);
  return n && (n->kind == ExprTokenKind::Operator || n->kind == ExprTokenKind::OpenBracket);
}

// `{a, b} =>`: an arrow lambda, not an argument group.
bool is_arrow_lambda_at(const TokenCursor& cur) {
  // Anything but words and commas before the `}` rules a lambda out, and `{} =>` counts as one.
  // Without a `}` the loop ends at the last token and the bounds check below fails.
  std::size_t i = cur.pos + 1;
  for (; i < cur.tokens.size(); ++i) {
    const ExprToken& t = cur.tokens[i];
    if (t.kind == ExprTokenKind::CloseBrace) break;
    if ((t.kind != ExprTokenKind::Word || is_number(t)) && t.kind != ExprTokenKind::Comma) return false;
  }
  return i + 1 < cur.tokens.size() && cur.tokens[i + 1].kind == ExprTokenKind::Operator &&
         cur.tokens[i + 1].text == "=>";
}

// Decides, without moving the cursor, whether its token opens a new argument or belongs to what
// came before. A sign such as `-` could do either, so it must come first, follow a comma or have a
// non-zero flag.
bool begins_argument(const TokenCursor& cur, bool first, bool after_comma, bool in_group) {
  const ExprToken* t = cur.peek();
  if (!t) return false;
  if (t->kind == ExprTokenKind::Word || t->kind == ExprTokenKind::Quoted || t->kind == ExprTokenKind::OpenParen)
    return true;
  if (is_one_char_operator(t, '!') || is_one_char_operator(t, '#') || is_one_char_operator(t, '$')) return true;
  const bool spaced = t->kind == ExprTokenKind::Operator && t->flag != 0;
  if (in_group) {
    if (is_one_char_operator(t, '-') || is_one_char_operator(t, '*') || is_one_char_operator(t, '&'))
      return first || after_comma || spaced;
    return t->kind == ExprTokenKind::OpenBrace;
  }
  if (is_one_char_operator(t, '-')) return first || after_comma || spaced;
  // Unlike `-`, a `*` outside braces does not open an argument just by being first or following a
  // comma.
  if (is_one_char_operator(t, '*')) return spaced;
  if (is_one_char_operator(t, '&')) return spaced || after_comma;
  if (t->kind == ExprTokenKind::OpenBrace) return !is_arrow_lambda_at(cur);
  return false;
}

// Accepts axis letters in either case, parted by single slashes: `X` and `x/y/Z` pass. `X/` runs
// out after the slash and `XY` lacks one, so both fail.
bool is_axis_kind(std::string_view kind) {
  if (kind.empty()) return false;
  std::size_t i = 0;
  while (i < kind.size()) {
    const char up = ascii_upper(kind[i]);
    if (up != 'X' && up != 'Y' && up != 'Z') return false;
    ++i;
    if (i == kind.size()) return true;
    if (kind[i] != '/') return false;
    ++i;
  }
  return false;
}

bool is_known_enum_member(const GenContext& c, std::string_view enumeration, std::string_view word) {
  const auto it = c.enums().find(std::string(enumeration));
  return it != c.enums().end() && it->second.contains(ascii_lowercase(word));
}

// Vanilla commands follow their table of encodings; for the others the parameter's type and the
// word itself decide. Both fall back to Operand, an ordinary expression.
ParamEnc shape_for(GenContext& c, const CommandSig& sig, const Callee& callee, std::size_t k, const ExprToken* t) {
  if (sig.vanilla) {
    if (callee.function && k < callee.function->param_encodings.size()) return callee.function->param_encodings[k];
    return ParamEnc::Operand{};
  }
  const ParamSpec* p = callee.param(k);
  if (p && (p->type_name == "axis" || (param_kind(*p) && is_axis_kind(*param_kind(*p))))) return ParamEnc::Axis{};
  // A variable or command of the same name takes priority over an enum member.
  const bool plain_word = is_word(t) && t->text.find('.') == std::string::npos &&
                          !find_variable(c, t->text) && !lookup_command_sig(*c.library, t->text);
  // Positions count from 0, so this is the fourth argument.
  if (plain_word && k == 3 && callee.name == "setonplaygroupeventhandler" && !resolve_reference_name(c, t->text) &&
      is_known_enum_member(c, "anim_group", t->text))
    return ParamEnc::Enum{"anim_group"};
  if (plain_word && p && p->type_name == "actor_value" && is_known_enum_member(c, "actor_value", t->text)) {
    // An actor value's name wins over a record of the same name, unless that record is a GLOB.
    const auto facts = resolve_reference_name(c, t->text);
    if (!facts || facts->signature != record_signature("GLOB")) return ParamEnc::Enum{"actor_value"};
  }
  return ParamEnc::Operand{};
}

// Sets text when the answer is true and leaves it alone otherwise. One minus sign is looked
// through: `-2.5` gives true with its sign put back, `3.0` gives false.
bool has_fraction(const XExpr& e, std::string& text) {
  const XExpr* at = &e;
  std::string sign;
  if (const auto* u = std::get_if<XExpr::Unary>(&e.v); u && u->op == XUnary::Neg) {
    at = &u->e.get();
    sign = "-";
  }
  const auto* n = std::get_if<XExpr::Num>(&at->v);
  if (!n) return false;
  // Infinity equals its own truncation, so without the isfinite test it would pass for a whole
  // number.
  if (std::isfinite(n->value) && std::trunc(n->value) == n->value) return false;
  text = sign + n->text;
  return true;
}

// Reports what it finds and leaves the argument as parsed.
void check_argument(GenContext& c, const Callee& callee, std::size_t k, const XExpr& arg) {
  const ParamSpec* p = callee.param(k);
  const std::string_view source = callee.source();
  // Also true for an unknown command, whose source is empty, but p is null then and the int test
  // does not apply.
  const bool plugin = source != "NVSE" && source != "FOSE1" && source != "GECK1";
  std::string text;
  if (((callee.name == "setbasekarma" && k == 0) || (plugin && p && p->type_name == "int")) && has_fraction(arg, text))
    push_diagnostic(c, DiagnosticCode::FractionForIntParameter, true, fmt::format("{}: {}", callee.spelled, text));
  // Looks at the outermost node, so a call inside a larger expression is not reported.
  if (const auto* call = std::get_if<XExpr::Call>(&arg.v)) {
    if (const auto* n = std::get_if<FuncId::Name>(&call->call.func.v)) {
      const std::string inner = ascii_lowercase(n->value);
      if ((inner == "getpackagelocation" || inner == "getcurrentfurnitureref" || inner == "removepackageat") &&
          param_takes_form(*c.library, callee.func, k))
        push_diagnostic(c, DiagnosticCode::UntypedResultForForm, true,
                        fmt::format("{} as {}'s argument", n->value, callee.spelled));
    }
  }
}

// The three readings that take a word or number token as it is.
std::optional<XExpr> special_word(GenContext& c, TokenCursor& cur, const CommandSig& sig, const Callee& callee,
                                  std::size_t k) {
  const ExprToken* t = cur.peek();
  if (!t || t->kind != ExprTokenKind::Word) return std::nullopt;
  const bool dotless = t->text.find('.') == std::string::npos;
  // `x + 1` and `x[0]` are expressions, so no operator or bracket may follow the word.
  const bool free_standing = !followed_by_operator(cur);
  const VarDecl* var = is_number(*t) ? nullptr : find_variable(c, t->text);

  if (c.string_var_names_as_text && !c.arg_mode && !c.nested && !sig.expr_args && callee.command &&
      (callee.source() == "NVSE" || callee.source() == "FOSE1")) {
    // callee.command is set here, and params with it, so the dereference holds. One format-like
    // label turns this reading off for the whole command.
    const bool formatted = std::ranges::any_of(*callee.params, [](const ParamSpec& p) {
      return p.label.starts_with("...") || ascii_lowercase(p.label).find("format") != std::string::npos;
    });
    const ParamSpec* p = callee.param(k);
    if (!formatted && p && p->type_name == "string" && param_kind(*p) && iequals(*param_kind(*p), "string") &&
        dotless && var && var->kind == VarType{VarType::Other{"string_var"}} && free_standing) {
      ++cur.pos;
      return XExpr::Str{t->text};
    }
  }

  if (!param_takes_form(*c.library, sig.func, k) || !free_standing) return std::nullopt;
  if (!is_number(*t) && dotless && !var) {
    if (const auto facts = resolve_reference_name(c, t->text); facts && facts->signature == record_signature("GLOB")) {
      ++cur.pos;
      return XExpr::Ref{add_reference(c, RefSlot::Form{facts->form_id}, t->text)};
    }
  }
  const std::string& s = t->text;
  const std::optional<std::uint32_t> hex_id = hex_form_id(s, 1, 8);
  if (!hex_id) return std::nullopt;
  // A word made of hex letters can also be a name; the variable or record then wins over the id.
  if (!is_number(*t) && (var || resolve_reference_name(c, s))) return std::nullopt;
  const std::uint32_t id = *hex_id;
  // An id the host does not know is left to the ordinary expression route.
  if (!c.host->form_exists(id)) return std::nullopt;
  // Without form info the signature falls back to 0, which leads to the plain Ref below.
  const std::uint32_t signature =
      id == PLAYER_REF ? record_signature("REFR") : c.host->form_info(id).value_or(FormFacts{id, 0}).signature;
  ++cur.pos;
  const std::uint16_t slot = add_reference(c, RefSlot::Form{id}, s);
  // A GLOB given by id becomes a global variable, while one given by name above becomes a Ref.
  if (signature == record_signature("GLOB")) return XExpr::Var{VarRef{std::nullopt, VarSlot::Global{slot}}};
  return XExpr::Ref{slot};
}

// Expects the cursor on the `{` and appends to the caller's list, so `{1 2} 3` fills three
// positions. The result is true or empty, never false.
std::optional<bool> brace_group(GenContext& c, TokenCursor& cur, const CommandSig& sig, std::vector<XExpr>& args) {
  ++cur.pos;  // {
  bool first = true;
  for (;;) {
    if (is_kind(cur.peek(), ExprTokenKind::CloseBrace)) break;
    // The limit also counts arguments read before the group. A group with too many stops here and
    // then fails below, as the next token is not its `}`.
    if (sig.bounded && args.size() >= sig.max_args) break;
    bool after_comma = false;
    // A comma cannot open the group, but one after the last argument is accepted, since the `}` is
    // still found below.
    if (!first && is_kind(cur.peek(), ExprTokenKind::Comma)) {
      ++cur.pos;
      after_comma = true;
    }
    if (!begins_argument(cur, first, after_comma, true)) break;
    std::optional<XExpr> arg;
    {
      const ArgFlags flags(c, cur, true);
      arg = gen_expr(c, cur, 0);
    }
    if (!arg) return std::nullopt;
    args.push_back(std::move(*arg));
    first = false;
  }
  if (!is_kind(cur.peek(), ExprTokenKind::CloseBrace)) return give_up(c, DiagnosticCode::Syntax, "missing }");
  ++cur.pos;
  return true;
}

}  // namespace

// Stops at the first token that cannot begin an argument and leaves it to the caller. An empty
// list is a valid result; an empty optional is a failure.
std::optional<std::vector<XExpr>> gen_call_args(GenContext& c, TokenCursor& cur, const CommandSig& sig) {
  const Callee callee = callee_of(*c.library, sig);
  std::vector<XExpr> args;
  for (;;) {
    // Recounted on each round, because a brace group can add several arguments or none.
    const std::size_t k = args.size();
    if (sig.bounded && k >= sig.max_args) {
      // Surplus arguments are dropped in lenient mode at the top level; otherwise they stay
      // unread.
      if (!c.lenient || !cur.top_level || !next_begins_argument(cur)) break;
      const std::size_t from = cur.pos;
      const bool top_level = std::exchange(cur.top_level, false);
      const SurplusTrial trial = count_surplus_args(c, cur);
      cur.top_level = top_level;
      // The trial has moved the cursor past the surplus, so the tokens between from and the cursor
      // are the dropped ones.
      const std::string dropped = join_token_texts(cur.tokens, from, cur.pos);
      if (!trial.all_parsed)
        return give_up(c, DiagnosticCode::Syntax, fmt::format("invalid surplus argument: {}", dropped));
      push_diagnostic(c, DiagnosticCode::SurplusArguments, false, fmt::format("{} dropped: {}", trial.count, dropped));
      break;
    }
    bool after_comma = false;
    if (is_kind(cur.peek(), ExprTokenKind::Comma)) {
      if (k == 0) {
        const ParamSpec* p0 = callee.param(0);
        // Looks ahead on a copy, so that a leading comma which is not followed by an argument
        // stays unread.
        TokenCursor ahead = cur;
        ++ahead.pos;
        if (!p0 || p0->flag_4 || !begins_argument(ahead, false, true, false)) break;
      }
      ++cur.pos;
      after_comma = true;
    }
    // A comma at the very end of the tokens is accepted.
    if (cur.at_end()) break;
    if (!begins_argument(cur, k == 0, after_comma, false)) break;

    if (is_kind(cur.peek(), ExprTokenKind::OpenBrace)) {
      if (!brace_group(c, cur, sig, args)) return std::nullopt;
      continue;
    }
    if (auto special = special_word(c, cur, sig, callee, k)) {
      args.push_back(std::move(*special));
      continue;
    }

    const ParamEnc shape = shape_for(c, sig, callee, k, cur.peek());
    // A higher binding power takes in fewer operators. 25 keeps arguments tight so that the next
    // token can start another one, while 0 lets the first argument of let and testexpr be a whole
    // expression.
    std::uint8_t bp = 25;
    bool pairs = false;
    const ParamSpec* p = callee.param(k);
    if (k == 0 && (callee.name == "let" || callee.name == "testexpr")) {
      bp = 0;
    } else if (sig.expr_args) {
      const bool expression_kind =
          p && param_kind(*p) && (iequals(*param_kind(*p), "exp") || iequals(*param_kind(*p), "expression"));
      if ((c.string_var_names_as_text && !c.arg_mode && !c.nested) || callee.name == "let" || expression_kind) {
        bp = 2;
      } else {
        bp = 13;
        pairs = true;
      }
    } else if (c.extended_block) {
      bp = 13;
    }

    std::optional<XExpr> arg;
    {
      const ArgFlags flags(c, cur, false);
      arg = gen_shaped_arg(c, cur, shape, bp);
      // Joins from the left: `a:b:c` becomes a Slice whose left side is the Slice of a and b.
      // Right sides are read as plain operands, whatever shape the first one had.
      while (arg && pairs) {
        const ExprToken* t = cur.peek();
        if (!t || t->kind != ExprTokenKind::Operator || (t->text != ":" && t->text != "::")) break;
        const XOp op = t->text == ":" ? XOp::Slice : XOp::Pair;
        ++cur.pos;
        auto right = gen_shaped_arg(c, cur, ParamEnc::Operand{}, bp);
        if (!right) {
          // Emptying arg leads to the failure exit below, after the flags are back in place.
          arg.reset();
          break;
        }
        arg = XExpr::Binary{op, std::move(*arg), std::move(*right)};
      }
    }
    if (!arg) return std::nullopt;
    // Arguments from brace groups and special words do not pass through this check.
    if (c.check_fractions && !sig.vanilla) check_argument(c, callee, k, *arg);
    args.push_back(std::move(*arg));
  }
  return args;
}

// The shape matters for a lone word or quoted token. Other tokens, and a word followed by `[` or
// `->`, are read as expressions.
std::optional<XExpr> gen_shaped_arg(GenContext& c, TokenCursor& cur, const ParamEnc& shape, std::uint8_t min_bp) {
  const ExprToken* t = cur.peek();
  const ExprToken* next = cur.peek(1);
  const bool takes_word = t && (t->kind == ExprTokenKind::Word || t->kind == ExprTokenKind::Quoted) &&
                          !is_kind(next, ExprTokenKind::OpenBracket) &&
                          !(next && next->kind == ExprTokenKind::Operator && next->text == "->");
  if (!takes_word) return gen_expr(c, cur, min_bp);
  // An operand parameter reads the word as an expression; the others take it as it is.
  const auto take = [&]() -> const std::string& {
    // t still points at the word after this step, so a message can name it.
    ++cur.pos;
    return t->text;
  };
  using R = std::optional<XExpr>;
  return std::visit(
      Overloaded{
          [&](const ParamEnc::Operand&) -> R { return gen_expr(c, cur, min_bp); },
          [&](const ParamEnc::Axis&) -> R {
            const std::string up = ascii_uppercase(take());
            if (up != "X" && up != "Y" && up != "Z") return give_up(c, DiagnosticCode::BadAxis, t->text);
            return XExpr::Axis{static_cast<char32_t>(up[0])};
          },
          [&](const ParamEnc::String&) -> R { return XExpr::Str{take()}; },
          [&](const ParamEnc::Enum& en) -> R {
            const std::string& word = take();
            // Numbers are tried before names and are not checked against the enumeration.
            if (const std::optional<std::uint16_t> value = parse_unsigned<std::uint16_t>(word))
              return XExpr::Enum{*value};
            if (const auto e = c.enums().find(en.name); e != c.enums().end()) {
              if (const auto m = e->second.find(ascii_lowercase(word)); m != e->second.end())
                return XExpr::Enum{m->second};
            }
            const std::string message = fmt::format("{}: {}", en.name, word);
            if (!c.lenient) return give_up(c, DiagnosticCode::UnknownEnumName, message);
            // Lenient mode keeps the call going, with 0xFFFF in the member's place.
            push_diagnostic(c, DiagnosticCode::UnknownEnumName, false, message);
            return XExpr::Enum{0xFFFF};
          },
      },
      shape.v);
}

// Parses the extra arguments just to count them. The context returns to its snapshot, but the
// cursor keeps its new position, which the caller relies on. If one fails to parse, count covers
// those before it.
SurplusTrial count_surplus_args(GenContext& c, TokenCursor& cur) {
  ContextSnapshot saved = snapshot_context(c);
  SurplusTrial trial{true, 0};
  const bool arg_mode = std::exchange(c.arg_mode, true);
  const bool bare = std::exchange(c.bare_words_as_text, true);
  while (next_begins_argument(cur)) {
    if (!gen_expr(c, cur, 25)) {
      trial.all_parsed = false;
      break;
    }
    ++trial.count;
  }
  c.arg_mode = arg_mode;
  c.bare_words_as_text = bare;
  restore_context(c, std::move(saved));
  return trial;
}

}  // namespace ziz::script
