#include "ziz/script/decode/expression.hpp"

#include <optional>

#include "ziz/base/number_text.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/decode/format.hpp"
#include "ziz/script/decode/params.hpp"
#include "ziz/script/ir/json.hpp"

namespace ziz::script {

using namespace bytecode;

std::optional<Op> op_from_symbol(std::string_view text) {
  for (std::size_t i = 0; i < OP_NAMES.size(); ++i) {
    if (OP_NAMES[i].text == text) return static_cast<Op>(i);
  }
  return std::nullopt;
}

bool is_number_text(std::string_view text) {
  int dots = 0;
  int digits = 0;
  for (char c : text) {
    if (c == '.') {
      ++dots;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return dots <= 1 && digits >= 1;
}

namespace {

// One token at the cursor, which stands on its space; nothing when the bytes
// do not make one (the caller then keeps the rest raw).
std::optional<Token> read_token(DecodeContext& ctx, ParamCursor& cur) {
  if (cur.u8() != TOKEN_SPACE || cur.at_end()) return std::nullopt;
  std::optional<std::uint16_t> on;
  if (cur.peek() == LETTER_REF) {
    cur.u8();
    on = cur.u16();
    if (!on || cur.at_end()) return std::nullopt;
  }
  const std::uint8_t first = *cur.peek();
  switch (first) {
    case LETTER_SHORT:
    case LETTER_FLOAT: {
      cur.u8();
      auto index = cur.u16();
      if (!index) return std::nullopt;
      VarLetter letter = first == LETTER_SHORT ? VarLetter::Short : VarLetter::Float;
      return Token::Var{VarRef{on, VarSlot::Local{*index, letter}}};
    }
    case LETTER_CALL: {
      cur.u8();
      auto opcode = cur.u16();
      auto len = cur.u16();
      if (!opcode || !len) return std::nullopt;
      auto block = cur.take(*len);
      if (!block) return std::nullopt;
      return Token::Call{decode_call(ctx, on.has_value(), on.value_or(0), *opcode, *block)};
    }
    default:
      break;
  }
  if (on) return std::nullopt;  // nothing else is read on a reference
  switch (first) {
    case LETTER_GLOBAL: {
      cur.u8();
      auto n = cur.u16();
      if (!n) return std::nullopt;
      return Token::Var{VarRef{std::nullopt, VarSlot::Global{*n}}};
    }
    case LETTER_FORM: {
      cur.u8();
      auto n = cur.u16();
      if (!n) return std::nullopt;
      return Token::Ref{*n};
    }
    case TOKEN_XEXPR: {
      cur.u8();
      auto len = cur.u16();
      if (!len) return std::nullopt;
      auto text = cur.take(*len);
      if (!text) return std::nullopt;
      auto e = xexpr_from_json(as_text(*text));
      if (!e) return std::nullopt;
      return Token::X{std::move(*e)};
    }
    default:
      break;
  }
  // A word: up to the next space or the end.
  auto rest = cur.rest();
  std::size_t n = 0;
  while (n < rest.size() && rest[n] != TOKEN_SPACE) ++n;
  std::string_view word = as_text(rest.first(n));
  if (!is_valid_utf8(word)) return std::nullopt;
  if (auto op = op_from_symbol(word)) {
    cur.take(n);
    return Token::Op{*op};
  }
  if (!is_number_text(word)) return std::nullopt;
  // A literal past the largest double does not read: no number of the IR's
  // JSON form holds it, and the raw rest keeps its bytes.
  const std::optional<double> value = parse_finite_decimal<double>(word);
  if (!value) return std::nullopt;
  cur.take(n);
  return Token::Num{*value, std::string(word)};
}

}  // namespace

std::vector<Token> decode_expression(DecodeContext& ctx, std::span<const std::uint8_t> bytes) {
  std::vector<Token> out;
  ParamCursor cur(bytes);
  while (!cur.at_end()) {
    const std::size_t start = cur.pos();
    if (auto t = read_token(ctx, cur)) {
      out.push_back(std::move(*t));
      continue;
    }
    auto rest = bytes.subspan(start);
    ++ctx.counts.raw_tokens;
    ctx.report("raw_token", hex_text(rest));
    out.emplace_back(Token::Raw{Bytes(rest.begin(), rest.end())});
    break;
  }
  return out;
}

}  // namespace ziz::script
