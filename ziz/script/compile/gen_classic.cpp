#include "ziz/script/compile/gen_classic.hpp"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <limits>
#include <string>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/compile/gen_args.hpp"
#include "ziz/script/compile/gen_expr.hpp"
#include "ziz/script/compile/lookups.hpp"
#include "ziz/script/compile/signatures.hpp"
#include "ziz/script/decode/format.hpp"
#include "ziz/script/ir/json.hpp"

namespace ziz::script {
namespace {

// Every element of a compiled expression starts with a space; 0xF0 marks
// one that carries an extended expression as JSON.
constexpr std::uint8_t OPERAND_START = bytecode::TOKEN_SPACE;
constexpr std::uint8_t EXTENDED_OPERAND = bytecode::TOKEN_XEXPR;

void put_text(Bytes& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

std::uint8_t precedence(std::string_view op) { return binary_precedence(op); }

std::string_view mapped_operator(std::string_view text) {
  static constexpr std::array<std::string_view, 13> KNOWN{"%",  "*",  "+",  "-",  "/",  "<", ">",
                                                          "==", "!=", "<=", ">=", "&&", "||"};
  for (std::string_view k : KNOWN)
    if (k == text) return k;
  return "+";
}

// One element of the compiled expression, with its leading space.
void write_element(Bytes& out, const ClassicOperand& operand) {
  out.push_back(OPERAND_START);
  std::visit(
      [&](const auto& o) {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, ClassicOperand::Number>) {
          put_text(out, o.text);
        } else if constexpr (std::is_same_v<O, ClassicOperand::LocalVar>) {
          out.push_back(o.is_float ? bytecode::LETTER_FLOAT : bytecode::LETTER_SHORT);
          push_u16_le(out, o.number);
        } else if constexpr (std::is_same_v<O, ClassicOperand::GlobalVar>) {
          out.push_back(bytecode::LETTER_GLOBAL);
          push_u16_le(out, o.slot);
        } else if constexpr (std::is_same_v<O, ClassicOperand::RemoteVar>) {
          out.push_back(bytecode::LETTER_REF);
          push_u16_le(out, o.slot);
          out.push_back(o.is_float ? bytecode::LETTER_FLOAT : bytecode::LETTER_SHORT);
          push_u16_le(out, o.number);
        } else {
          out.push_back(bytecode::LETTER_FORM);
          push_u16_le(out, o.slot);
        }
      },
      operand.v);
}

std::int32_t clamped_decimal(std::string_view text) {
  bool negative = false;
  if (text.starts_with('-') || text.starts_with('+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::int64_t v = 0;
  for (char c : text) {
    v = v * 10 + (c - '0');
    if (v > std::int64_t{1} << 32) break;
  }
  if (negative) v = -v;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool is_decimal_number(std::string_view s) {
  if (s.empty()) return false;
  int dots = 0;
  int digits = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      if (++dots > 1) return false;
      if (i + 1 < s.size() && (s[i + 1] < '0' || s[i + 1] > '9')) return false;
    } else if (s[i] >= '0' && s[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return digits > 0;
}

template <class T>
std::string json_or_error(GenContext& c, const T& value, Result<void> (*write)(const T&, std::string&)) {
  std::string json;
  if (const Result<void> written = write(value, json); !written) {
    push_diagnostic(c, DiagnosticCode::Syntax, true,
                    fmt::format("an expression the compiled script cannot hold: {}", written.error().message));
    json.clear();
  }
  return json;
}

bool is_number_word(const LineToken& t) { return t.kind == LineTokenKind::Word && is_number_literal(t.text); }

// What the extended reading of calls needs of the whole line, made at the
// first call of an expression that may take it and kept for the rest: a line
// of many such calls is lexed a bounded number of times, not once a call.
struct LineView {
  bool made = false;
  bool tail = false;  // the expression's tokens end the line's
  std::size_t offset = 0;  // where they start among the line's tokens
  std::vector<TokenSpan> spans;
  std::u32string chars;
  // The extended tokens of the line from `rest_from` on, with their starts.
  std::size_t rest_from = std::u32string::npos;
  std::vector<ExprToken> rest;
  std::vector<std::size_t> rest_starts;
};

void make_line_view(const GenContext& c, std::span<const LineToken> tokens, LineView& view) {
  view.made = true;
  const std::vector<LineToken> line = lex_line(c.line_text, &view.spans);
  if (line.size() < tokens.size()) return;
  view.offset = line.size() - tokens.size();
  view.tail = std::equal(tokens.begin(), tokens.end(), line.begin() + static_cast<std::ptrdiff_t>(view.offset));
  if (view.tail) view.chars = to_chars(c.line_text);
}

// The extended tokens of the line from character `from` to its end. The
// lexer keeps nothing across a token boundary but the token before it, so
// where the tokens already made have one starting at `from` that is no
// operator (whose gluing looks back), their tail is what lexing from there
// gives.
std::span<const ExprToken> rest_of_line(LineView& view, std::size_t from) {
  if (view.rest_from <= from) {
    const std::size_t at = from - view.rest_from;
    const auto it = std::ranges::lower_bound(view.rest_starts, at);
    if (it != view.rest_starts.end() && *it == at) {
      const auto k = static_cast<std::size_t>(it - view.rest_starts.begin());
      if (view.rest[k].kind != ExprTokenKind::Operator) return std::span(view.rest).subspan(k);
    }
  }
  view.rest_starts.clear();
  view.rest = lex_expression_chars(std::u32string_view(view.chars).substr(from), &view.rest_starts);
  view.rest_from = from;
  return view.rest;
}

// The extended reading of a call written with parentheses inside a classic
// expression; true when it was taken and `at` moved past it.
bool try_extended_call(GenContext& c, std::span<const LineToken> tokens, std::size_t& at, const FunctionRef& fn,
                       LineView& view, Bytes& out) {
  if (!view.made) make_line_view(c, tokens, view);
  if (!view.tail) return false;
  const std::size_t name_at = view.offset + at;
  const std::size_t name_start = view.spans[name_at].first;
  const std::u32string_view chars = view.chars;

  ContextSnapshot saved = snapshot_context(c);
  std::optional<Box<XExpr>> on;
  if (fn.on) {
    const auto slot = resolve_call_target(c, *fn.on);
    if (!slot) {
      restore_context(c, std::move(saved));
      return false;
    }
    on = Box<XExpr>(XExpr::Ref{*slot});
  }
  const std::string name = tokens[at].text.substr(fn.on ? fn.on->size() + 1 : 0);
  const std::span<const ExprToken> xtokens = rest_of_line(view, name_start);
  std::optional<XExpr> result;
  std::size_t consumed = 0;
  if (auto sig = lookup_command_sig(*c.library, name); sig && !xtokens.empty()) {
    TokenCursor cur{xtokens, 1, false};
    if (auto args = gen_call_args(c, cur, *sig)) {
      result = XExpr::Call{XCall{std::move(on), sig->func, std::move(*args)}};
      consumed = cur.pos;
    }
  }
  if (result) {
    // The call ends at the first classic token R after the name such that the
    // text up to the token before R lexes as exactly the tokens consumed.
    // Lexing a longer text never gives fewer tokens, so the candidates are
    // the run of R whose text gives `consumed` of them: galloping finds its
    // start with short lexes only, and a count past `consumed` ends the search.
    auto prefix = [&](std::size_t r) {
      const std::size_t end = view.spans[view.offset + r - 1].second;
      return lex_expression_chars(chars.substr(name_start, end - name_start));
    };
    std::size_t below = at;  // the last R known to give fewer tokens (none yet past the name)
    std::size_t step = 1;
    std::size_t r = at + 1;
    while (r <= tokens.size() && prefix(r).size() < consumed) {
      below = r;
      r = std::min(r + step, tokens.size() + 1);
      step *= 2;
    }
    std::size_t high = std::min(r, tokens.size() + 1);
    while (below + 1 < high) {
      const std::size_t mid = below + (high - below) / 2;
      if (prefix(mid).size() < consumed) below = mid;
      else high = mid;
    }
    bool open_seen = false;
    for (std::size_t k = at + 1; k < std::min(high, tokens.size()); ++k)
      if (tokens[k].kind == LineTokenKind::OpenParen) open_seen = true;
    for (r = high; r <= tokens.size(); ++r) {
      if (tokens[r - 1].kind == LineTokenKind::OpenParen && r - 1 > at) open_seen = true;
      const std::vector<ExprToken> p = prefix(r);
      if (p.size() > consumed) break;
      if (std::equal(p.begin(), p.end(), xtokens.begin())) {
        if (!open_seen) break;
        const Bytes element = extended_operand_bytes(c, *result);
        out.insert(out.end(), element.begin(), element.end());
        at = r;
        keep_context(c, saved);
        return true;
      }
    }
  }
  restore_context(c, std::move(saved));
  return false;
}

void classic_call(GenContext& c, std::span<const LineToken> tokens, std::size_t& at, const FunctionRef& fn,
                  Bytes& out) {
  std::size_t end = at + 1;
  while (end < tokens.size()) {
    const LineTokenKind k = tokens[end].kind;
    if (k == LineTokenKind::Operator || k == LineTokenKind::OpenParen || k == LineTokenKind::CloseParen) break;
    if (fn.max_args && end - (at + 1) >= *fn.max_args) break;
    ++end;
  }
  const std::vector<LineToken> words = argument_words(tokens.subspan(at + 1, end - at - 1));
  out.push_back(OPERAND_START);
  if (fn.on) {
    if (const auto slot = resolve_call_target(c, *fn.on)) {
      out.push_back(bytecode::LETTER_REF);
      push_u16_le(out, *slot);
    } else {
      push_diagnostic(c, DiagnosticCode::UnresolvedName, true, *fn.on);
    }
  }
  const Bytes block = encode_call_parameters(c, fn, words);
  out.push_back(bytecode::LETTER_CALL);
  push_u16_le(out, fn.opcode);
  push_u16_le(out, static_cast<std::uint16_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
  at = end;
}

}  // namespace

void put_u32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_i32(Bytes& out, std::int32_t v) { put_u32(out, static_cast<std::uint32_t>(v)); }
void put_f64(Bytes& out, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}
void set_u16(Bytes& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void set_u32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes compile_classic_expression(GenContext& c, std::span<const LineToken> tokens) {
  Bytes out;
  std::vector<std::string_view> stack;
  bool operand_ended = false;
  auto pop_into_output = [&] {
    out.push_back(OPERAND_START);
    put_text(out, stack.back());
    stack.pop_back();
  };

  std::optional<std::size_t> last_open;
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (tokens[k].kind == LineTokenKind::OpenParen) last_open = k;
  LineView line;

  std::size_t i = 0;
  while (i < tokens.size()) {
    const LineToken& t = tokens[i];
    switch (t.kind) {
      case LineTokenKind::Operator: {
        if (t.text == "-" && !operand_ended) {
          stack.push_back("~");
          ++i;
          continue;
        }
        const std::string_view op = mapped_operator(t.text);
        const std::uint8_t p = precedence(op);
        while (!stack.empty() && (stack.back() == "~" || (stack.back() != "(" && precedence(stack.back()) >= p)))
          pop_into_output();
        stack.push_back(op);
        operand_ended = false;
        ++i;
        continue;
      }
      case LineTokenKind::OpenParen:
        stack.push_back("(");
        operand_ended = false;
        ++i;
        continue;
      case LineTokenKind::CloseParen:
        while (!stack.empty() && stack.back() != "(") pop_into_output();
        if (!stack.empty()) stack.pop_back();
        operand_ended = true;
        ++i;
        continue;
      case LineTokenKind::OtherChar:
        push_diagnostic(c, DiagnosticCode::StrayPunctuation, false, t.text);
        ++i;
        continue;
      case LineTokenKind::Word:
      case LineTokenKind::Quoted:
        break;
    }
    if (const auto fn = resolve_function(c, t)) {
      const bool open_follows = last_open && *last_open > i;
      if (!(fn->max_args && (c.lenient || c.uses_extended) && open_follows &&
            try_extended_call(c, tokens, i, *fn, line, out)))
        classic_call(c, tokens, i, *fn, out);
      operand_ended = true;
      continue;
    }
    if (const auto operand = resolve_operand(c, t)) {
      write_element(out, *operand);
    } else {
      push_diagnostic(c, DiagnosticCode::UnresolvedName, true, t.text);
      out.push_back(OPERAND_START);
      out.push_back('0');
    }
    operand_ended = true;
    ++i;
  }
  while (!stack.empty()) {
    if (stack.back() == "(") {
      stack.pop_back();
      continue;
    }
    pop_into_output();
  }
  return out;
}

void write_operand(Bytes& out, const ClassicOperand& operand) {
  std::visit(
      [&](const auto& o) {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, ClassicOperand::Number>) {
          if (o.text.find('.') != std::string::npos) {
            out.push_back(bytecode::LETTER_DOUBLE);
            put_f64(out, parse_finite_decimal<double>(o.text).value_or(0.0));
          } else {
            out.push_back(bytecode::LETTER_INT);
            put_i32(out, clamped_decimal(o.text));
          }
        } else if constexpr (std::is_same_v<O, ClassicOperand::LocalVar>) {
          out.push_back(o.is_float ? bytecode::LETTER_FLOAT : bytecode::LETTER_SHORT);
          push_u16_le(out, o.number);
        } else if constexpr (std::is_same_v<O, ClassicOperand::GlobalVar>) {
          out.push_back(bytecode::LETTER_GLOBAL);
          push_u16_le(out, o.slot);
        } else if constexpr (std::is_same_v<O, ClassicOperand::RemoteVar>) {
          out.push_back(bytecode::LETTER_REF);
          push_u16_le(out, o.slot);
          out.push_back(o.is_float ? bytecode::LETTER_FLOAT : bytecode::LETTER_SHORT);
          push_u16_le(out, o.number);
        } else {
          out.push_back(bytecode::LETTER_REF);
          push_u16_le(out, o.slot);
        }
      },
      operand.v);
}

std::string expression_json(GenContext& c, const XExpr& expression) {
  return json_or_error(c, expression, &xexpr_to_json);
}

std::string expression_json(GenContext& c, const XForEach& head) { return json_or_error(c, head, &xforeach_to_json); }

Bytes extended_operand_bytes(GenContext& c, const XExpr& expression) {
  std::string json = expression_json(c, expression);
  if (json.size() > 0xFFFF) {
    // Its length has no room in the element: the compile fails rather than
    // keep an element that reads as nothing.
    push_diagnostic(c, DiagnosticCode::Syntax, true,
                    fmt::format("an extended expression of {} bytes, more than 65535", json.size()));
    json.clear();
  }
  // Sized up front: GCC sees a two-byte vector grow and warns of overflows.
  Bytes out(4 + json.size());
  out[0] = OPERAND_START;
  out[1] = EXTENDED_OPERAND;
  set_u16(out, 2, static_cast<std::uint16_t>(json.size()));
  std::copy(json.begin(), json.end(), out.begin() + 4);
  return out;
}

Bytes encode_call_parameters(GenContext& c, const FunctionRef& call, std::span<const LineToken> arguments) {
  Bytes out;
  if (!call.has_params) return out;
  const ScriptLibrary& lib = *c.library;
  const FunctionEntry* def = lib.function(call.opcode);
  auto encoding_at = [&](std::size_t k) { return lib.param_encoding(call.opcode, k).value_or(ParamEnc::Operand{}); };

  if (def && !def->trailer_encodings.empty()) {
    const std::size_t count = std::min(def->param_encodings.size(), arguments.size());
    push_u16_le(out, static_cast<std::uint16_t>(count));
    for (std::size_t k = 0; k < count; ++k)
      encode_argument(c, out, encoding_at(k), param_type_name(lib, call.opcode, k), arguments[k]);
    std::vector<const LineToken*> numbers;
    std::vector<const LineToken*> others;
    for (const LineToken& t : arguments.subspan(count)) (is_number_word(t) ? numbers : others).push_back(&t);
    for (TrailerEnc entry : def->trailer_encodings) {
      if (entry == TrailerEnc::Int32) {
        put_i32(out, numbers.empty() ? 0 : parse_signed<std::int32_t>(numbers.back()->text).value_or(0));
      } else {
        push_u16_le(out, static_cast<std::uint16_t>(others.size()));
        for (const LineToken* t : others) encode_argument(c, out, ParamEnc::Operand{}, "variable", *t);
      }
    }
    return out;
  }

  std::size_t count = arguments.size();
  if (call.max_args) count = std::min(count, *call.max_args);
  push_u16_le(out, static_cast<std::uint16_t>(count));
  for (std::size_t k = 0; k < count; ++k)
    encode_argument(c, out, encoding_at(k), param_type_name(lib, call.opcode, k), arguments[k]);
  return out;
}

void encode_argument(GenContext& c, Bytes& out, const ParamEnc& encoding, std::string_view type_text,
                     const LineToken& token) {
  if (const auto* e = std::get_if<ParamEnc::Enum>(&encoding.v)) {
    const std::optional<std::uint16_t> code = parse_unsigned<std::uint16_t>(token.text);
    std::uint16_t value = code.value_or(0);
    bool found = code.has_value();
    if (!found) {
      if (const auto members = c.enums().find(e->name); members != c.enums().end()) {
        if (const auto m = members->second.find(ascii_lowercase(token.text)); m != members->second.end()) {
          value = m->second;
          found = true;
        }
      }
    }
    if (!found) {
      push_diagnostic(c, DiagnosticCode::UnknownEnumName, fmt::format("{}: {}", e->name, token.text));
      value = c.lenient ? 0xFFFF : 0;
    }
    push_u16_le(out, value);
    return;
  }
  if (std::holds_alternative<ParamEnc::Axis>(encoding.v)) {
    const char up = token.text.empty() ? 'X' : ascii_upper(token.text[0]);
    if (token.text.size() != 1 || (up != 'X' && up != 'Y' && up != 'Z'))
      push_diagnostic(c, DiagnosticCode::BadAxis, true, token.text);
    out.push_back(static_cast<std::uint8_t>(up));
    return;
  }
  if (std::holds_alternative<ParamEnc::String>(encoding.v)) {
    std::string bytes = token.text;
    bool encodable = is_valid_utf8(token.text);
    if (encodable) {
      std::string encoded;
      std::size_t pos = 0;
      while (pos < token.text.size()) {
        const auto cp = next_utf8(token.text, pos);
        const auto b = cp ? unicode_to_windows_1252(*cp) : std::nullopt;
        if (!b) {
          encodable = false;
          break;
        }
        encoded.push_back(static_cast<char>(*b));
      }
      if (encodable) bytes = std::move(encoded);
    }
    if (bytes.size() > 0xFFFF) bytes.resize(0xFFFF);
    push_u16_le(out, static_cast<std::uint16_t>(bytes.size()));
    put_text(out, bytes);
    return;
  }

  if (token.kind == LineTokenKind::Word) {
    const std::string lower = ascii_lowercase(token.text);
    if (c.ref_variable_names.contains(lower)) {
      const VarDecl* v = find_variable(c, token.text);
      const std::uint16_t slot = add_reference(c, RefSlot::Local{v ? v->index : 0}, token.text);
      out.push_back(bytecode::LETTER_REF);
      push_u16_le(out, slot);
      return;
    }
    if (type_text == "float" && is_number_literal(token.text)) {
      out.push_back(bytecode::LETTER_DOUBLE);
      put_f64(out, parse_finite_decimal<double>(token.text).value_or(0.0));
      return;
    }
  }
  if (const auto operand = resolve_operand(c, token)) {
    if (const auto* g = std::get_if<ClassicOperand::GlobalVar>(&operand->v);
        g && type_text != "int" && type_text != "float" && type_text != "variable") {
      out.push_back(bytecode::LETTER_REF);
      push_u16_le(out, g->slot);
      return;
    }
    write_operand(out, *operand);
    return;
  }
  if (const auto facts = short_form_id(c, token.text)) {
    const std::uint16_t slot = add_reference(c, RefSlot::Form{facts->form_id}, token.text);
    out.push_back(facts->signature == record_signature("GLOB") ? 'G' : 'r');
    push_u16_le(out, slot);
    return;
  }
  push_diagnostic(c, DiagnosticCode::UnresolvedName, true, token.text);
  out.push_back(bytecode::LETTER_INT);
  put_i32(out, 0);
}

std::size_t write_statement(GenContext& c, std::optional<std::uint16_t> reference_slot, std::uint16_t opcode,
                            std::span<const std::uint8_t> parameters) {
  if (reference_slot) {
    push_u16_le(c.bytecode, 0x001C);
    push_u16_le(c.bytecode, *reference_slot);
  }
  push_u16_le(c.bytecode, opcode);
  // A body past 16 bits of length cannot be stored: the compile fails
  // rather than keep a statement the decoder cannot read.
  if (parameters.size() > 0xFFFF)
    push_diagnostic(c, DiagnosticCode::Syntax, true,
                    fmt::format("a statement of {} bytes, more than 65535", parameters.size()));
  const std::size_t length = std::min<std::size_t>(parameters.size(), 0xFFFF);
  push_u16_le(c.bytecode, static_cast<std::uint16_t>(length));
  const std::size_t body = c.bytecode.size();
  c.bytecode.insert(c.bytecode.end(), parameters.begin(), parameters.begin() + static_cast<std::ptrdiff_t>(length));
  ++c.statement_count;
  return body;
}

std::vector<LineToken> argument_words(std::span<const LineToken> tokens) {
  std::vector<LineToken> words;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const LineToken& t = tokens[i];
    if (t.kind == LineTokenKind::Word || t.kind == LineTokenKind::Quoted) {
      words.push_back(t);
    } else if (t.kind == LineTokenKind::Operator && t.text == "-" && i + 1 < tokens.size() &&
               tokens[i + 1].kind == LineTokenKind::Word && is_decimal_number(tokens[i + 1].text)) {
      words.push_back(LineToken{"-" + tokens[i + 1].text, LineTokenKind::Word});
      ++i;
    }
  }
  return words;
}

}  // namespace ziz::script
