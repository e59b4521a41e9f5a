/*
 * Turns IR nodes into script text through a set of mutually recursive printers. Statements append
 * lines to the caller's list and ask the token and expression printers for their operands; those
 * descend through calls and arguments to variables and reference entries, and a lambda leads from
 * an expression back to statements. The variant nodes are taken apart with std::visit, so a new
 * alternative needs its own overload here. A name that cannot be found becomes a numbered
 * placeholder, such as "#r5" or "v3", instead of an error. The printers keep no state between
 * calls: all they know comes from the PrintContext handed down.
 */
#include "ziz/script/print.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/decode/context.hpp"

namespace ziz::script {

namespace {

// Raw bytes as one word: "?" and their hexadecimal text.
std::string raw_word(std::span<const std::uint8_t> bytes) {
  std::string out = "?";
  out += hex_text(bytes);
  return out;
}

// An empty list gives empty text, and that is how a condition without tokens reaches the statement
// printers, which then leave out the space after the keyword.
std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// A string argument or member name: bare when it is a plain identifier.
std::string quoted_word(std::string_view text) {
  // Empty text starts as not plain, so it prints as a pair of quotes and stays visible as a word.
  // A leading digit does not force quotes, while a space or a byte outside ASCII does.
  bool plain = !text.empty();
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) plain = false;
  }
  if (plain) return std::string(text);
  return fmt::format("\"{}\"", text);
}

// Adding 32 lowers an ASCII capital: 'X' (0x58) becomes 'x' (0x78). Other characters are written
// unchanged, as UTF-8.
std::string letter_text(char32_t c) {
  std::string out;
  append_utf8(out, (c >= U'A' && c <= U'Z') ? c + 32 : c);
  return out;
}

// Text in double quotes with escapes. The walk goes by whole UTF-8 sequences, so a multi-byte
// character is either copied entire or escaped by its code point, never cut.
std::string string_literal(std::string_view s) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t start = pos;
    auto cp = next_utf8(s, pos);
    if (!cp) {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(s[start]));
      continue;
    }
    switch (*cp) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (*cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(*cp));
        } else {
          out.append(s.substr(start, pos - start));
        }
    }
  }
  out += '"';
  return out;
}

// An unnamed declaration is passed over, so a later one with the same index can still supply the
// name. Empty text means that no name was found; callers test for it and print a numbered form.
std::string first_var_name(const PrintContext& ctx, std::uint32_t index) {
  for (const VarDecl& d : ctx.vars) {
    if (d.index == index && !d.name.empty()) return d.name;
  }
  return {};
}

char slot_letter(VarLetter l) { return l == VarLetter::Short ? 's' : 'f'; }

// Null both when the context has no library and when the table lacks the opcode, so callers need
// one check for the two cases.
const FunctionEntry* entry(const PrintContext& ctx, std::uint16_t opcode) {
  return ctx.library != nullptr ? ctx.library->function(opcode) : nullptr;
}

// Without an entry the opcode stands in for the name, padded to four digits: 0x21 prints as
// "#0x0021".
std::string opcode_name(const PrintContext& ctx, std::uint16_t opcode) {
  if (const FunctionEntry* f = entry(ctx, opcode)) return f->name;
  return fmt::format("#0x{:04x}", opcode);
}

// `call.on` is a place in the unit's reference list, so the prefix follows the rules of
// print_ref_entry, including its placeholders.
std::string call_name(const PrintContext& ctx, const Call& call) {
  std::string name = opcode_name(ctx, call.opcode);
  if (call.on) return print_ref_entry(ctx, *call.on) + "." + name;
  return name;
}

// The index goes along because the library declares encodings by argument position. The result may
// be shorter or longer than the argument list: a zero Int32 adds no word, and a FormatVars adds
// the words of its whole list.
std::vector<std::string> call_words(const PrintContext& ctx, const Call& call) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < call.args.size(); ++i) print_arg_words(ctx, call.args[i], call.opcode, i, words);
  return words;
}

// The member name of an enumerated argument, when its call declares one.
std::optional<std::string> enum_member(const PrintContext& ctx, std::uint16_t opcode, std::size_t position,
                                       std::uint16_t code) {
  const FunctionEntry* f = entry(ctx, opcode);
  if (f == nullptr || position >= f->param_encodings.size()) return std::nullopt;
  const auto* e = std::get_if<ParamEnc::Enum>(&f->param_encodings[position].v);
  if (e == nullptr) return std::nullopt;
  // Enumeration members live in the same table as script variables: the enumeration's name takes
  // the place of the script name and the code that of the variable index. An entry was found
  // above, so the library pointer cannot be null here.
  auto name = ctx.library->script_var_name(e->name, code);
  if (!name) return std::nullopt;
  return std::string(*name);
}

}  // namespace

std::string print_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Whole numbers print without a decimal point: 3.0 gives "3", and negative zero gives "0". Below
  // 1e15 a double holds integers exactly and they fit in 64 bits, so the conversion loses nothing.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    return fmt::format("{}", saturate_cast<std::int64_t>(value));
  }
  // The value is the digits times ten to the exponent, and it is written out in full, without
  // exponent notation. 1e20 has digits "1" and exponent 20, so twenty zeros follow the digit.
  const ShortestDecimal d = shortest_decimal(value);
  std::string out = d.negative ? "-" : "";
  const auto n = static_cast<std::int64_t>(d.digits.size());
  if (d.exponent >= 0) {
    out += d.digits;
    out.append(static_cast<std::size_t>(d.exponent), '0');
    return out;
  }
  // For 12.5 the digits "125" and exponent -1 give point 2, hence "12.5". For 0.00125 the exponent
  // is -5 and point is -2, so two zeros go between "0." and the digits. Point 0, as for 0.125,
  // adds no zeros.
  const std::int64_t point = n + d.exponent;  // digits before the point
  if (point > 0) {
    out += d.digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(point));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += d.digits;
  }
  return out;
}

std::string print_ref_entry(const PrintContext& ctx, std::uint16_t n) {
  // Index 0 and indexes past the list have no entry and print as "#r" with the number. The test
  // also guards the `n - 1` subscript below, which for 0 would reach before the list.
  if (n == 0 || n > ctx.refs.size()) return fmt::format("#r{}", n);
  return std::visit(Overloaded{
                        [](const RefSlot::Form& f) { return fmt::format("0x{:08X}", f.form_id); },
                        [](const RefSlot::Unmapped& u) { return fmt::format("?0x{:08X}", u.form_id); },
                        [&](const RefSlot::Local& l) {
                          // A local entry names one of the unit's own variables, by its declared
                          // name or else as "v" and its index.
                          std::string name = first_var_name(ctx, l.var);
                          return name.empty() ? fmt::format("v{}", l.var) : name;
                        },
                    },
                    ctx.refs[n - 1].v);
}

// A global is printed through the reference list, and `var.on` plays no part in it. Anything else
// must be a Local, since std::get throws on another alternative.
std::string print_var_ref(const PrintContext& ctx, const VarRef& var) {
  if (auto* g = std::get_if<VarSlot::Global>(&var.var.v)) return print_ref_entry(ctx, g->index);
  const auto& local = std::get<VarSlot::Local>(var.var.v);
  const std::string plain = fmt::format("{}{}", slot_letter(local.letter), local.index);
  // The context's variable list describes this unit alone, so it is consulted just for variables
  // without an owner. A variable of another script would otherwise get the name of whichever local
  // shares its index.
  if (!var.on) {
    std::string name = first_var_name(ctx, local.index);
    return name.empty() ? plain : name;
  }
  std::string out = print_ref_entry(ctx, *var.on) + ".";
  const std::uint16_t on = *var.on;
  // The bounds are those of print_ref_entry, whose placeholder is already in `out` when they fail.
  // An empty `remote_names` must be ruled out because calling it would throw. Only a Form entry is
  // looked up; for others, or when the name is unknown, the slot form remains, as in
  // "0x00000014.s2".
  if (on >= 1 && on <= ctx.refs.size() && ctx.remote_names) {
    if (auto* f = std::get_if<RefSlot::Form>(&ctx.refs[on - 1].v)) {
      if (auto name = ctx.remote_names(f->form_id, local.index)) return out + *name;
    }
  }
  return out + plain;
}

// Appends to the caller's list instead of returning text, since one argument can yield no word,
// one word or several.
void print_arg_words(const PrintContext& ctx, const Arg& arg, std::optional<std::uint16_t> opcode,
                     std::size_t position, std::vector<std::string>& words) {
  struct Visit {
    const PrintContext& ctx;
    std::optional<std::uint16_t> opcode;
    std::size_t position;
    std::vector<std::string>& words;
    void operator()(const Arg::Int& a) const { words.push_back(fmt::format("{}", a.value)); }
    void operator()(const Arg::Float& a) const { words.push_back(print_number(a.value)); }
    void operator()(const Arg::Ref& a) const { words.push_back(print_ref_entry(ctx, a.value)); }
    void operator()(const Arg::Var& a) const { words.push_back(print_var_ref(ctx, a.value)); }
    void operator()(const Arg::Enum& a) const {
      std::optional<std::string> member;
      // A member name needs the call's opcode and the argument's position to find the enumeration.
      // Without either match the code prints as a number, such as "#7".
      if (opcode) member = enum_member(ctx, *opcode, position, a.value);
      words.push_back(member ? quoted_word(*member) : fmt::format("#{}", a.value));
    }
    void operator()(const Arg::Axis& a) const { words.push_back(letter_text(a.value)); }
    void operator()(const Arg::String& a) const { words.push_back(quoted_word(a.value)); }
    void operator()(const Arg::FormatVars& a) const {
      // The nested index counts within this list, not among the call's declared parameters.
      // Passing the opcode on would look up encodings at wrong positions, so it is withheld.
      for (std::size_t i = 0; i < a.value.size(); ++i) print_arg_words(ctx, a.value[i], std::nullopt, i, words);
    }
    void operator()(const Arg::Int32& a) const {
      // Zero is left out of the text; a nonzero value shows as a further word.
      if (a.value != 0) words.push_back(fmt::format("{}", a.value));
    }
    void operator()(const Arg::Raw& a) const { words.push_back(raw_word(a.value)); }
  };
  std::visit(Visit{ctx, opcode, position, words}, arg.v);
}

// Tokens print in the order in which they are stored, separated by spaces, with no regrouping and
// no brackets for precedence.
std::string print_tokens(const PrintContext& ctx, std::span<const Token> tokens) {
  struct Visit {
    const PrintContext& ctx;
    std::string operator()(const Token::Num& t) const { return print_number(t.value); }
    std::string operator()(const Token::Var& t) const { return print_var_ref(ctx, t.var); }
    std::string operator()(const Token::Ref& t) const { return print_ref_entry(ctx, t.r); }
    std::string operator()(const Token::Call& t) const {
      // Inside an expression the argument words need parentheses to keep them apart from the
      // tokens that follow. A call statement lists the same words bare.
      return call_name(ctx, t.call) + "(" + join(call_words(ctx, t.call), " ") + ")";
    }
    std::string operator()(const Token::Op& t) const {
      // The operator's numeric value is the index into the name table, so the enumeration and the
      // table must keep the same order. The unary, binary and assignment tables below are used in
      // the same way.
      return std::string(OP_NAMES[static_cast<std::size_t>(t.op)].text);
    }
    std::string operator()(const Token::X& t) const { return "eval " + print_xexpr(ctx, t.e); }
    std::string operator()(const Token::Raw& t) const { return raw_word(t.bytes); }
  };
  std::vector<std::string> parts;
  parts.reserve(tokens.size());
  for (const Token& t : tokens) parts.push_back(std::visit(Visit{ctx}, t.v));
  return join(parts, " ");
}

std::string print_xexpr(const PrintContext& ctx, const XExpr& expr) {
  struct Visit {
    const PrintContext& ctx;
    std::string operator()(const XExpr::Num& e) const { return print_number(e.value); }
    std::string operator()(const XExpr::Str& e) const { return string_literal(e.s); }
    std::string operator()(const XExpr::Var& e) const { return print_var_ref(ctx, e.var); }
    std::string operator()(const XExpr::Ref& e) const { return print_ref_entry(ctx, e.r); }
    // No library lookup takes place for an enumeration code here, so it prints as its number.
    std::string operator()(const XExpr::Enum& e) const { return fmt::format("#{}", e.code); }
    std::string operator()(const XExpr::Axis& e) const { return letter_text(e.c); }
    std::string operator()(const XExpr::Call& e) const {
      std::string out;
      // Here the owner is an expression of its own, not a reference index as in a classic call. It
      // is printed before the lowering of case below, which touches the function name alone.
      if (e.call.on) out = print_xexpr(ctx, **e.call.on) + ".";
      out += ascii_lowercase(std::visit(Overloaded{
                                            [&](const FuncId::Opcode& op) { return opcode_name(ctx, op.value); },
                                            [](const FuncId::Name& n) { return std::string(n.value); },
                                        },
                                        e.call.func.v));
      std::vector<std::string> args;
      for (const XExpr& a : e.call.args) args.push_back(print_xexpr(ctx, a));
      return out + "(" + join(args, " ") + ")";
    }
    std::string operator()(const XExpr::Unary& e) const {
      // Unary, binary and assignment expressions carry their own parentheses, so the text shows
      // the shape of the tree without any precedence rules: a sum with a product on its right
      // prints as "(a + (b * c))".
      return fmt::format("({}{})", XUNARY_NAMES[static_cast<std::size_t>(e.op)].text, print_xexpr(ctx, *e.e));
    }
    std::string operator()(const XExpr::Binary& e) const {
      if (e.op == XOp::Subscript) return print_xexpr(ctx, *e.l) + "[" + print_xexpr(ctx, *e.r) + "]";
      return fmt::format("({} {} {})", print_xexpr(ctx, *e.l), XOP_NAMES[static_cast<std::size_t>(e.op)].text,
                         print_xexpr(ctx, *e.r));
    }
    std::string operator()(const XExpr::Member& e) const { return print_xexpr(ctx, *e.l) + "->" + e.key; }
    std::string operator()(const XExpr::Assign& e) const {
      return fmt::format("({} {} {})", print_xexpr(ctx, *e.target),
                         XASSIGN_NAMES[static_cast<std::size_t>(e.op)].text, print_xexpr(ctx, *e.value));
    }
    std::string operator()(const XExpr::Lambda& e) const {
      std::vector<std::string> params;
      for (const VarRef& p : e.params) params.push_back(print_var_ref(ctx, p));
      // A lambda with a value takes the short arrow form and its statement list is not looked at.
      // Otherwise the body's lines are joined with "; ", which keeps the expression on one line
      // even when it holds loops or branches.
      if (e.value) return "({" + join(params, " ") + "} => " + print_xexpr(ctx, **e.value) + ")";
      std::vector<std::string> lines;
      for (const Stmt& s : e.body) print_stmt_lines(ctx, s, lines);
      return "(begin function {" + join(params, " ") + "} " + join(lines, "; ") + " end)";
    }
  };
  return std::visit(Visit{ctx}, expr.v);
}

void print_stmt_lines(const PrintContext& ctx, const Stmt& stmt, std::vector<std::string>& lines) {
  struct Visit {
    const PrintContext& ctx;
    std::vector<std::string>& lines;
    // Nested statements go into the same list, so their lines land between the head already added
    // and the closing keyword added afterwards.
    void body(const std::vector<Stmt>& stmts) const {
      for (const Stmt& s : stmts) print_stmt_lines(ctx, s, lines);
    }
    // A null condition and one that prints as empty text both give the bare keyword, without a
    // trailing space.
    void keyword(std::string_view word, const std::vector<Token>* cond) const {
      std::string line(word);
      if (cond != nullptr) {
        std::string text = print_tokens(ctx, *cond);
        if (!text.empty()) line += " " + text;
      }
      lines.push_back(std::move(line));
    }
    void operator()(const Stmt::Set& s) const {
      lines.push_back("set " + print_var_ref(ctx, s.target) + " to " + print_tokens(ctx, s.expr));
    }
    void operator()(const Stmt::If& s) const {
      for (std::size_t i = 0; i < s.arms.size(); ++i) {
        keyword(i == 0 ? "if" : "elseif", &s.arms[i].cond);
        body(s.arms[i].body);
      }
      if (s.otherwise) {
        lines.emplace_back("else");
        body(*s.otherwise);
      }
      lines.emplace_back("endif");
    }
    void operator()(const Stmt::Return&) const { lines.emplace_back("return"); }
    void operator()(const Stmt::Call& s) const {
      std::string line = call_name(ctx, s.call);
      for (const std::string& w : call_words(ctx, s.call)) line += " " + w;
      lines.push_back(std::move(line));
    }
    void operator()(const Stmt::Unmatched& s) const {
      switch (s.marker) {
        case Marker::Else: lines.emplace_back("else"); break;
        // The condition is optional on an unmatched "elseif"; the pointer is null when it is
        // absent, and `keyword` then prints the word alone.
        case Marker::ElseIf: keyword("elseif", s.cond ? &*s.cond : nullptr); break;
        case Marker::EndIf: lines.emplace_back("endif"); break;
      }
    }
    void operator()(const Stmt::Let& s) const { lines.push_back("let " + print_xexpr(ctx, s.expr)); }
    void operator()(const Stmt::Eval& s) const { lines.push_back("eval " + print_xexpr(ctx, s.expr)); }
    void operator()(const Stmt::While& s) const {
      lines.push_back("while " + print_xexpr(ctx, s.cond));
      body(s.body);
      lines.emplace_back("loop");
    }
    void operator()(const Stmt::ForEach& s) const {
      lines.push_back("foreach " + print_xexpr(ctx, s.head.var) + " <- " + print_xexpr(ctx, s.head.source));
      body(s.body);
      lines.emplace_back("loop");
    }
    void operator()(const Stmt::Label& s) const { lines.push_back(fmt::format("label {}", s.n)); }
    void operator()(const Stmt::GoTo& s) const { lines.push_back(fmt::format("goto {}", s.n)); }
    void operator()(const Stmt::Break&) const { lines.emplace_back("break"); }
    void operator()(const Stmt::Continue&) const { lines.emplace_back("continue"); }
    void operator()(const Stmt::Raw& s) const {
      // An empty body leaves the space after the opcode at the end of the line; the trimming below
      // removes it, so "?0x1021 " becomes "?0x1021".
      std::string line = fmt::format("?0x{:04x} {}", s.opcode, hex_text(s.body));
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
      lines.push_back(std::move(line));
    }
  };
  std::visit(Visit{ctx, lines}, stmt.v);
}

std::string print_stmts(const PrintContext& ctx, const Stmt& stmt) {
  // Only the first line is given: a compound statement's first line is its
  // head, so its branches and bodies are not printed at all (a statement
  // traced in a loop would print all of them at every pass).
  std::string first;
  // The heads built here repeat the wording of print_stmt_lines and must change together with it.
  // An If without arms has no "if" line there either: its first line is "else", or "endif" when
  // there is no else branch.
  if (const auto* s = std::get_if<Stmt::If>(&stmt.v)) {
    if (s->arms.empty()) return s->otherwise ? "else" : "endif";
    first = "if";
    if (std::string cond = print_tokens(ctx, s->arms.front().cond); !cond.empty()) first += " " + cond;
  } else if (const auto* w = std::get_if<Stmt::While>(&stmt.v)) {
    first = "while " + print_xexpr(ctx, w->cond);
  } else if (const auto* f = std::get_if<Stmt::ForEach>(&stmt.v)) {
    first = "foreach " + print_xexpr(ctx, f->head.var) + " <- " + print_xexpr(ctx, f->head.source);
  } else {
    // The remaining kinds have no nested body of their own to skip, so printing them in full costs
    // no more than their single line. An Unmatched adds none if its marker is not one of the three
    // handled, hence the test for an empty list.
    std::vector<std::string> lines;
    print_stmt_lines(ctx, stmt, lines);
    if (lines.empty()) return {};
    first = std::move(lines.front());
  }
  return std::string(trim_ascii_space(first));
}

}  // namespace ziz::script
