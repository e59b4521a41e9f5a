/*
 * Answers a group of script functions inside the interpreter by comparing the lower-case name with
 * one branch after another. Arguments are not evaluated up front: the branch that matches asks for
 * the ones it needs, and a failure in one of them ends the call at once. Numbers then pass through
 * to_i64 or low_word before the integer work, while the questions about the running script go to
 * ctx.host. A name that no branch knows falls through to no_answer(), which tells the caller that
 * nothing was done with it.
 */
#include "ziz/script/vm/own_commands.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/helpers.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/text.hpp"

namespace ziz::script {

namespace {

Answer num(double x) { return answer(ScriptValue::num(x)); }

// A text in double quotes with its quotes, backslashes and control
// characters escaped, as messages show texts.
std::string debug_quoted(std::string_view text) {
  // Walks the text one code point at a time and escapes what would break or hide in a message: a"b
  // is shown as "a\"b", with the outer quotes part of the result.
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t at = pos;
    // next_utf8 moves only the copy `at`, so after a failed decode `pos` still points at the bad
    // byte. That byte is shown as \x and two digits, and stepping by one keeps the loop moving.
    auto cp = next_utf8(text, at);
    if (!cp) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[pos]));
      pos += 1;
      continue;
    }
    pos = at;
    switch (*cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (*cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(*cp));
        else append_utf8(out, *cp);
    }
  }
  out += '"';
  return out;
}

// Keeps the low 32 bits of a number. Going through the signed 64-bit integer makes negatives wrap,
// so -1 gives 4294967295 and 65536 * 65536 + 1 gives 1; casting a negative double straight to an
// unsigned type would be undefined.
std::uint32_t low_word(double x) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(to_i64(x))); }

enum class Bits : std::uint8_t { Get, Set, Clear, Left, Right, And, Or, Xor };

struct BitCommand {
  std::string_view name;
  Bits op;
};

constexpr BitCommand BIT_COMMANDS[] = {
    {"getbit", Bits::Get},      {"setbit", Bits::Set},        {"clearbit", Bits::Clear}, {"leftshift", Bits::Left},
    {"rightshift", Bits::Right}, {"logicaland", Bits::And},   {"logicalor", Bits::Or},   {"logicalxor", Bits::Xor},
};

}  // namespace

Answer own_commands(VmContext& ctx, std::string_view n, std::string_view written, const XCall& call) {
  // An argument is evaluated when this is called, so the order of the calls in a branch is the
  // order in which script calls inside the arguments run.
  auto arg = [&](std::size_t i) { return required_arg(ctx, written, call, i); };
  auto number = [&](std::size_t i) -> VmResult<double> {
    ScriptValue v = ZIZ_TRY(arg(i));
    return value_to_number(v);
  };
  ScriptHost& host = ctx.host;

  if (n == "tostring") {
    ScriptValue v = ZIZ_TRY(arg(0));
    if (v.is_array()) return answer(ScriptValue::str("NULL"));
    return answer(ScriptValue::str(value_to_string(host, v)));
  }
  if (n == "tonumber") {
    // Both flags are evaluated before the value they apply to. Scripts can observe this order when
    // the arguments have side effects.
    bool hex = false, strict = false;
    if (call.args.size() >= 2) hex = value_truth(ZIZ_TRY(arg(1)));
    if (call.args.size() >= 3) strict = value_truth(ZIZ_TRY(arg(2)));
    ScriptValue v = ZIZ_TRY(arg(0));
    const auto* s = v.as_str();
    // Anything but a text skips the flags and converts directly; a reference gives its number, so
    // Player gives 20.
    if (s == nullptr) return num(ZIZ_TRY(value_to_number(v)));
    std::optional<double> read;
    if (hex) {
      const std::string_view t = trim_white_space(s->text);
      // All leading "0x" go first, then all leading "0X", and the first loop is not run again.
      // "0x0xff" leaves "ff" and reads as 255, but "0x0X0x1f" leaves "0x1f", which does not read
      // and gives 0.
      std::string_view rest = t;
      while (rest.starts_with("0x")) rest.remove_prefix(2);
      while (rest.starts_with("0X")) rest.remove_prefix(2);
      read = hex_text_to_number(rest);
    } else {
      read = text_to_number(s->text);
    }
    if (read) return num(*read);
    // Strict fails only when nothing could be read. "12abc" still reads as 12, because
    // text_to_number accepts a number followed by other characters.
    if (strict) return vm_fail(VmError::message(fmt::format("ToNumber could not convert {}", debug_quoted(s->text))));
    return num(0);
  }
  if (n == "eval") {
    if (call.args.empty()) return vm_fail(VmError::malformed(fmt::format("{} without its argument", written)));
    auto [value, truth] = ZIZ_TRY(eval_condition(ctx, call.args[0]));
    // Numbers and references come back as they are; any other value is reduced to its truth, so
    // the text "x" gives 1.
    if (value.is_num() || value.is_ref()) return answer(std::move(value));
    return num(truth ? 1 : 0);
  }
  if (n == "let") {
    if (call.args.empty()) return num(0);
    return answer(ZIZ_TRY(eval_expr(ctx, call.args[0])));
  }
  if (n == "testexpr") {
    if (call.args.empty()) return num(0);
    // Tests whether evaluation succeeds, not what it gives: an expression whose value is 0 still
    // answers 1. The error itself is dropped here.
    return num(eval_expr(ctx, call.args[0]) ? 1 : 0);
  }
  if (n == "inttobin") {
    std::uint32_t v = low_word(ZIZ_TRY(number(0)));
    std::uint64_t width = 0;
    // The cap bounds the memory a script can ask for: a width of 1000 gives 512 digits.
    if (call.args.size() >= 2) width = std::min<std::uint64_t>(saturate_cast<std::uint64_t>(ZIZ_TRY(number(1))), 512);
    bool prefix = call.args.size() >= 3 && value_truth(ZIZ_TRY(arg(2)));
    std::string digits = fmt::format("{:b}", v);
    // Zeros go in before the prefix, so "0b" does not count towards the width: 5 with width 8
    // becomes 0b00000101. The size test also keeps the unsigned subtraction from wrapping.
    if (digits.size() < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return answer(ScriptValue::str(prefix ? "0b" + digits : digits));
  }
  for (const BitCommand& c : BIT_COMMANDS) {
    if (c.name != n) continue;
    double first = ZIZ_TRY(number(0));
    double second = ZIZ_TRY(number(1));
    std::optional<ScriptValue> third;
    // Evaluated for every operation although only Set reads it, so a failing third argument makes
    // GetBit fail too.
    if (call.args.size() >= 3) third = ZIZ_TRY(arg(2));
    std::uint32_t v = low_word(first);
    std::int64_t i = to_i64(second);
    auto u = static_cast<std::uint64_t>(i);
    // A negative index turns into a huge unsigned one. From 32 up the mask is 0, so Set and Clear
    // leave the value alone, and the undefined shift by 32 or more is avoided.
    std::uint32_t mask = u < 32 ? 1u << u : 0;
    std::uint64_t shift = u < (std::uint64_t{1} << 32) ? u : 32;
    std::uint32_t r = 0;
    switch (c.op) {
      // Unlike Set and Clear, Get wraps the index: bit 33 of 6 is bit 1, which is 1.
      case Bits::Get: r = (v >> (static_cast<std::uint64_t>(i) & 31)) & 1u; break;
      case Bits::Set: r = third && !value_truth(*third) ? v & ~mask : v | mask; break;
      case Bits::Clear: r = v & ~mask; break;
      case Bits::Left: r = shift >= 32 ? 0 : v << shift; break;
      case Bits::Right: r = shift >= 32 ? 0 : v >> shift; break;
      case Bits::And: r = v & low_word(second); break;
      case Bits::Or: r = v | low_word(second); break;
      case Bits::Xor: r = v ^ low_word(second); break;
    }
    return num(r);
  }
  if (n == "logicalnot") return num(static_cast<std::uint32_t>(~low_word(ZIZ_TRY(number(0)))));
  if (n == "isdigit" || n == "isletter" || n == "isuppercase" || n == "isprintable" || n == "ispunctuation" ||
      n == "toupper" || n == "tolower") {
    std::int64_t c = to_i64(ZIZ_TRY(number(0)));
    auto in = [c](std::int64_t lo, std::int64_t hi) { return c >= lo && c <= hi; };
    if (n == "isdigit") return num(in(48, 57));
    if (n == "isletter") return num(in(65, 90) || in(97, 122));
    if (n == "isuppercase") return num(in(65, 90));
    if (n == "isprintable") return num(in(32, 126));
    if (n == "ispunctuation") return num(in(33, 47) || in(58, 64) || in(91, 96) || in(123, 126));
    if (n == "toupper") return num(static_cast<double>(in(97, 122) ? c - 32 : c));
    return num(static_cast<double>(in(65, 90) ? c + 32 : c));
  }
  if (n == "chartoascii") {
    ScriptValue v = ZIZ_TRY(arg(0));
    const auto* s = v.as_str();
    // The length is in bytes, so a letter outside ASCII, two or more bytes in UTF-8, gives -1 as a
    // longer text does.
    if (s == nullptr || s->text.size() != 1) return num(-1);
    return num(static_cast<unsigned char>(s->text[0]));
  }
  if (n == "asciitochar") {
    std::int64_t c = to_i64(ZIZ_TRY(number(0)));
    if (c < 1 || c > 255) return answer(ScriptValue::str(""));
    return answer(ScriptValue::str(char_to_text(static_cast<std::uint32_t>(c))));
  }
  // Asking can change the answer: the tests expect (GetGameLoaded) * 10 + (GetGameLoaded) to be
  // 10, so 1 first and then 0.
  if (n == "getgameloaded") return num(host.first_time(false) ? 1 : 0);
  if (n == "getgamerestarted") return num(host.first_time(true) ? 1 : 0);
  if (n == "getcurrentscript") return answer(ScriptValue::ref(host.unit_owner_ref().value_or(0)));
  if (n == "getcallingscript") return answer(ScriptValue::ref(host.udf_caller_ref().value_or(0)));
  if (n == "setfunctionvalue") {
    ScriptValue v = ZIZ_TRY(arg(0));
    if (auto r = host.set_function_value(std::move(v)); !r) return vm_fail(VmError::host(std::move(r.error())));
    return num(0);
  }
  return no_answer();
}

}  // namespace ziz::script
