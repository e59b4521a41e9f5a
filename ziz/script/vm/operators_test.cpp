/*
 * Checks the operators and value conversions with tables of inputs and their expected results. The
 * two fast readers are also held against slow ones: number reading against a helper that tries
 * each prefix in turn, and the text cap against the offsets from `char_starts`. Two further tests
 * bound the time spent on long inputs, so a change that keeps the results but makes the work
 * quadratic can still fail. The tests share only the small value helpers at the top and keep no
 * state between them.
 */
#include "ziz/script/vm/operators.hpp"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue str(const char* s) { return ScriptValue::str(s); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }

// A failed result or one of another kind yields -12345, which no table here expects, so the
// caller's comparison fails too instead of reading a missing value. The streamed error is
// evaluated only when the expectation fails.
double number(const VmResult<ScriptValue>& r) {
  EXPECT_TRUE(r.has_value()) << r.error().display();
  return r && r->is_num() ? r->as_num()->value : -12345;
}

TEST(ApplyOperator, Numbers) {
  constexpr double I64_MIN = static_cast<double>(std::numeric_limits<std::int64_t>::min());
  struct Case {
    XOp op;
    ScriptValue l, r;
    double result;
  };
  // Shift counts are held to 0..63: 1 shifted by 70 becomes 1 shifted by 63, the sign bit, hence
  // the minimum; a count of -2 shifts nothing. Bit operators truncate first, so 6.9 & 3 is 6 & 3 =
  // 2, and 1e30 saturates to the 64-bit maximum, which as a double rounds to
  // 9223372036854775807.0. Or and And return an operand, not 0 or 1, and NaN counts as nonzero.
  const Case cases[] = {
      {XOp::Mod, num(7.9), num(0.5), 7},  // the divisor passed the zero check, then truncates to 0
      {XOp::Mod, num(-7), num(3), -1},
      {XOp::Mod, num(I64_MIN), num(-1), 0},
      {XOp::Shl, num(1), num(70), I64_MIN},
      {XOp::Shl, num(5), num(-2), 5},
      {XOp::Shr, num(-8), num(1), -4},
      {XOp::BitOr, num(1e30), num(0), 9223372036854775807.0},
      {XOp::BitAnd, num(NAN), num(7), 0},
      {XOp::BitAnd, num(6.9), num(3), 2},
      {XOp::Or, ref(0), num(5), 5},
      {XOp::Or, num(NAN), num(5), NAN},
      {XOp::And, num(2), ref(20), 20},
      {XOp::And, num(0), num(9), 0},
      {XOp::Eq, ref(20), num(20), 1},
      {XOp::Ne, num(NAN), num(NAN), 1},
      {XOp::Le, num(NAN), num(1), 0},
      {XOp::Pow, num(2), num(10), 1024},
      {XOp::Sub, ScriptValue::array(3), num(1), 2},
  };
  for (const auto& c : cases) {
    double got = number(apply_operator(c.op, c.l, c.r));
    // NaN equals nothing, itself included, so EXPECT_EQ could not pass for the Or case that
    // returns it.
    if (std::isnan(c.result)) EXPECT_TRUE(std::isnan(got));
    else EXPECT_EQ(got, c.result) << variant_name(c.op, XOP_NAMES);
  }
  // A NaN divisor does not equal 0, so it gets past the zero check and the division itself yields
  // NaN.
  EXPECT_TRUE(std::isnan(number(apply_operator(XOp::Div, num(1), num(NAN)))));
}

TEST(ApplyOperator, Texts) {
  EXPECT_EQ(number(apply_operator(XOp::Eq, str("ABC"), str("abc"))), 1);
  // A text that is a prefix of the other sorts first.
  EXPECT_EQ(number(apply_operator(XOp::Lt, str("ab"), str("abc"))), 1);
  EXPECT_EQ(number(apply_operator(XOp::Gt, str("b"), str("A"))), 1);
  EXPECT_EQ(number(apply_operator(XOp::Eq, str("ÄRGER"), str("ärger"))), 1);  // not ASCII only
  // Joining returns before the lower-casing that the comparisons need, so the operands keep their
  // case.
  EXPECT_EQ(apply_operator(XOp::Add, str("Ab"), str("C")), str("AbC"));
}

TEST(ApplyOperator, Failures) {
  struct Case {
    XOp op;
    ScriptValue l, r;
    VmError error;
  };
  // Zero is recognised by value: -0.0 and a reference with id 0 both count. A text beside a number
  // fails whichever side it is on, before either is converted.
  const Case cases[] = {
      {XOp::Div, num(1), ref(0), VmError::message("division by zero")},
      {XOp::Mod, num(1), num(-0.0), VmError::message("division by zero")},
      {XOp::Eq, str("a"), num(1), VmError::message("Eq of a string and a number (use $ or #)")},
      {XOp::Add, num(1), str("a"), VmError::message("Add of a string and a number (use $ or #)")},
      {XOp::Sub, str("a"), str("b"), VmError::message("Sub on strings")},
      {XOp::Slice, num(1), num(2), VmError::not_built("slices and pairs of numbers")},
      {XOp::Pair, num(1), num(2), VmError::not_built("slices and pairs of numbers")},
  };
  for (const auto& c : cases) {
    auto r = apply_operator(c.op, c.l, c.r);
    // Stops the test here, since the next line may read the error only from a result that holds
    // one.
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
  }
}

// The stored number differs from the text's value in nearly every case, so the result shows which
// of the two was used: "1e3" giving 4 means the text was not read.
TEST(LiteralValue, WholeLiteralsReadFromTheirText) {
  EXPECT_EQ(literal_value("2147483648", 9), 2147483647);
  EXPECT_EQ(literal_value("99999999999999999999999", 9), 2147483647);  // beyond 64 bits
  // With a leading plus, overflowing 64 bits keeps the stored number instead of the cap.
  EXPECT_EQ(literal_value("+99999999999999999999999", 9), 9);
  EXPECT_EQ(literal_value("+12", 9), 12);
  EXPECT_EQ(literal_value("007", 9), 7);
  EXPECT_EQ(literal_value("2.5", 2.5), 2.5);
  EXPECT_EQ(literal_value("-7", -7.5), -7.5);
  EXPECT_EQ(literal_value("1e3", 4), 4);
  EXPECT_EQ(literal_value("", 4), 4);
  EXPECT_EQ(literal_value("+", 4), 4);
}

TEST(TextToNumber, DecimalPrefixesAndHex) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // "1e999" backs off one exponent digit at a time: 999 is too large, 99 is finite, so 1e99. "1e"
  // has no exponent digits and falls back to 1. A text starting with "0x" is committed to
  // hexadecimal, so "0x" alone gives none rather than 0, and a value past the signed 64-bit
  // maximum gives none rather than a shorter prefix.
  const Case cases[] = {
      {" 0x1F ", 31},   {"0x", std::nullopt}, {"0xZZ", std::nullopt}, {"0Xff", 255},
      {"+.5e1", 5},     {"12abc", 12},        {"1e5x", 100000},       {"nan", std::nullopt},
      {"inf", std::nullopt}, {"1e999", 1e99}, {"", std::nullopt},     {"  ", std::nullopt},
      {"abc", std::nullopt}, {"-3.", -3},     {"\u00A0 42\u3000", 42}, {"1e", 1},
      {"0x7FFFFFFFFFFFFFFF", 9223372036854775807.0}, {"0x8000000000000000", std::nullopt},
      {"1e-999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(text_to_number(c.text), c.value) << c.text;
  EXPECT_EQ(hex_text_to_number("-1"), std::nullopt);
  EXPECT_EQ(hex_text_to_number("10g"), 16);
}

// The reading as it is defined: the whole text, then ever shorter prefixes,
// the first that reads completely as a decimal number (a sign, digits with at
// most one point, an exponent with a sign and digits) whose value is finite.
bool is_decimal_text(std::string_view p) {
  // Digits on both sides of the point are counted together, so "5." and ".5" pass and "." does
  // not.
  std::size_t i = 0, digits = 0;
  if (i < p.size() && (p[i] == '+' || p[i] == '-')) ++i;
  for (; i < p.size() && std::isdigit(static_cast<unsigned char>(p[i])); ++i) ++digits;
  if (i < p.size() && p[i] == '.')
    for (++i; i < p.size() && std::isdigit(static_cast<unsigned char>(p[i])); ++i) ++digits;
  if (digits == 0) return false;
  if (i < p.size() && (p[i] == 'e' || p[i] == 'E')) {
    ++i;
    if (i < p.size() && (p[i] == '+' || p[i] == '-')) ++i;
    const std::size_t exponent = i;
    while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i]))) ++i;
    if (i == exponent) return false;
  }
  return i == p.size();
}

// The form is checked before strtod because strtod would also accept "inf", "nan" and hexadecimal,
// and would quietly stop at trailing characters. The copy gives it the terminating zero it needs.
std::optional<double> longest_finite_prefix(std::string_view t) {
  for (std::size_t n = t.size(); n > 0; --n) {
    const std::string p(t.substr(0, n));
    if (!is_decimal_text(p)) continue;
    const double v = std::strtod(p.c_str(), nullptr);
    if (std::isfinite(v)) return v;
  }
  return std::nullopt;
}

// Digits at the bound of the largest double and past it, in the integer
// part, the fraction and the exponent: each read as the definition reads it.
TEST(TextToNumber, PrefixesAtTheLargestDouble) {
  // The largest double is about 1.7976931348623157e308. Ending the 17 leading digits in 7 stays
  // finite, while ending them in 9 rounds to infinity, so the reader must drop a digit.
  const std::string largest = "17976931348623157" + std::string(292, '0');  // 309 digits
  const std::string past = "17976931348623159" + std::string(292, '0');
  // For "0.", 400 zeros and "1e708" the mantissa has order -401, and -401 + 708 = 307 is finite.
  // With "1e7089" the full exponent is too large, so the reading drops back to the same 708.
  const std::vector<std::string> texts = {
      std::string(700, '9'),
      std::string(400, '9') + "." + std::string(300, '9') + "x",
      largest + "." + std::string(300, '9'),
      past + "." + std::string(300, '9'),
      largest + "e" + std::string(300, '0'),
      past + "e0000001",
      past + ".e1",
      "1." + std::string(300, '0') + "e" + std::string(300, '9'),
      "0." + std::string(400, '0') + "1e708",
      "0." + std::string(400, '0') + "1e7089",
      "-" + std::string(308, '9') + "e1zz",
      "0000" + std::string(309, '9') + "e-000000001",
      std::string(600, '0') + "1e308",
      "9e" + std::string(500, '0') + "308",
      "1e308" + std::string(300, '0'),
      "0." + std::string(500, '0') + "e999999",
  };
  for (const std::string& t : texts) EXPECT_EQ(text_to_number(t), longest_finite_prefix(t)) << t.substr(0, 40);
}

// A text as long as a string variable holds is read in time linear in it,
// not once for each of its prefixes.
TEST(TextToNumber, LongTextsTakeOneReading) {
  // 308 nines is the longest run of nines that stays finite; 309 already overflow, so the first
  // two texts below both end at this value.
  const double nines = std::strtod(std::string(308, '9').c_str(), nullptr);
  const auto start = ziz::testing::process_cpu_time();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(text_to_number(std::string(16384, '9')), nines);
    EXPECT_EQ(text_to_number(std::string(309, '9') + "." + std::string(16000, '9')), nines);
    EXPECT_EQ(text_to_number("1e" + std::string(16000, '9')), 1e99);
  }
  const auto took = ziz::testing::process_cpu_time() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
}

TEST(CapText, CountsCharactersNotBytes) {
  EXPECT_EQ(cap_text(std::string(20000, 'a')).size(), 16384u);
  std::string wide;
  // Each character takes two bytes, and 16385 of them is one past the cap, so exactly one
  // character is cut.
  for (int i = 0; i < 16385; ++i) wide += "é";
  std::string cut = cap_text(wide);
  EXPECT_EQ(cut.size(), 2u * 16384u);
  std::string exact(16384 * 2, 'x');
  exact.resize(16384);
  EXPECT_EQ(cap_text(exact), exact);
}

TEST(CapText, CutsAfterTheSameCharacterAsTheCharacterWalk) {
  // ASCII runs of every length beside sequences of two to four bytes and
  // bytes that begin none, with the cap falling on each kind.
  auto repeat = [](std::string_view unit, std::size_t bytes) {
    // Appends whole units until the size is reached, so the result may run slightly past `bytes`
    // but never ends inside a unit.
    std::string out;
    while (out.size() < bytes) out += unit;
    return out;
  };
  // The nine-byte unit shifts its two-byte character by one place in each block of eight, so its
  // lead also lands on a block's last byte. The split literal keeps "ab" from being read as more
  // hex digits of the escape before it.
  const std::string texts[] = {
      repeat("abcdefg\xC3\xA9", 40000),
      repeat("\xF0\x9F\x98\x80z", 70000),
      repeat("\xE9\xA9" "ab\x80", 20000),
      std::string(16383, 'a') + "\xF0\x9F\x98\x80" + "tail",
      std::string(16383, 'a') + "\xC3",
      std::string(16384, 'a') + "\xC3\xA9",
      std::string(16380, 'a') + "\xE2\x82" + "bcdef",
  };
  auto check = [](const std::string& text) {
    const std::vector<std::size_t> starts = char_starts(text);
    // `char_starts` ends with the text's length, so the character count is one less than its size,
    // and entry 16384 is where the first character past the cap begins.
    const std::size_t want = starts.size() - 1 > 16384 ? starts[16384] : text.size();
    EXPECT_EQ(capped_size(text), want) << text.size();
    EXPECT_EQ(cap_text(text), text.substr(0, want));
  };
  for (const std::string& text : texts) check(text);
  // Texts pieced together from ASCII, valid sequences and every kind of
  // sequence the walk reads as lone bytes: overlong, surrogate, past
  // U+10FFFF, cut short, a continuation byte alone.
  const std::string_view pieces[] = {"a",        "bcdefghij",    "\xC3\xA9",         "\xDF\xBF", "\xE2\x82\xAC",
                                     "\xF0\x9F\x98\x80", "\xC0\x80",     "\xC1\xBF",         "\xE0\x80\x80", "\xED\xA0\x80",
                                     "\xF4\x90\x80\x80", "\xC3",         "\xE2\x82",         "\x80",     "\xF8"};
  // The fixed seed makes each run build the same texts.
  std::mt19937 random(42);
  for (int round = 0; round < 40; ++round) {
    std::string text;
    // Relies on the first five pieces being the valid ones; keep them in front when adding others.
    const std::size_t kinds = round % 2 ? std::size(pieces) : 5;  // half of them valid UTF-8
    while (text.size() < 20000 + static_cast<std::size_t>(round) * 500) text += pieces[random() % kinds];
    check(text);
  }
}

TEST(ValuesEqualLoose, KindsMustMatch) {
  EXPECT_TRUE(values_equal_loose(str("Abc"), str("aBC")));
  // Unlike the Eq operator, which finds this same pair equal by id.
  EXPECT_FALSE(values_equal_loose(num(20), ref(20)));
  EXPECT_FALSE(values_equal_loose(num(NAN), num(NAN)));
  EXPECT_TRUE(values_equal_loose(num(0), num(-0.0)));
  EXPECT_TRUE(values_equal_loose(ScriptValue::array(4), ScriptValue::array(4)));
}

TEST(FindChars, Positions) {
  std::u32string hay = U"Hello ÀBC hello";
  EXPECT_EQ(find_chars(hay, U"hello", 0, true), 10u);
  EXPECT_EQ(find_chars(hay, U"hello", 0, false), 0u);
  EXPECT_EQ(find_chars(hay, U"àbc", 0, false), 6u);
  EXPECT_EQ(find_chars(hay, U"àbc", 0, true), std::nullopt);
  EXPECT_EQ(find_chars(hay, U"hello", 11, false), std::nullopt);
  // The text has 15 characters: an empty needle matches at its very end but not beyond.
  EXPECT_EQ(find_chars(hay, U"", 15, true), 15u);
  EXPECT_EQ(find_chars(hay, U"", 16, true), std::nullopt);
  EXPECT_EQ(find_chars(U"ab", U"abc", 0, true), std::nullopt);
  EXPECT_EQ(find_chars(U"ab", U"b", 5, true), std::nullopt);
  // Partial matches that overlap the true one.
  EXPECT_EQ(find_chars(U"aabaabaaab", U"aaab", 0, true), 6u);
  // At index 3 three characters have matched and the fourth fails; the border table falls back
  // from 3 to 1 to 0, the "a" there starts a new match, and it completes at index 3.
  EXPECT_EQ(find_chars(U"abaabab", U"abab", 0, true), 3u);
  EXPECT_EQ(find_chars(U"xAbAbAbC", U"ababc", 0, false), 3u);
  EXPECT_EQ(find_chars(U"xAbAbAbC", U"ababc", 0, true), std::nullopt);
}

// Texts of a string variable's full length whose needle almost matches at
// every position, searched once and walked match by match as Sv_Count and
// Sv_Replace do: linear, not a comparison of the needle at every position.
TEST(FindChars, NearMissesTakeOneWalk) {
  const std::u32string hay(16384, U'a');
  std::u32string needle(8000, U'A');
  needle += U'b';
  const auto start = ziz::testing::process_cpu_time();
  EXPECT_EQ(find_chars(hay, needle, 0, false), std::nullopt);
  EXPECT_EQ(find_chars(hay, needle, 0, true), std::nullopt);
  // One object serves all the searches; calling `find_chars` for each match would fold the
  // remaining text again every time.
  const CharSearch each(hay, U"A", false);
  std::size_t count = 0;
  // The last match is on the final character, so the next search starts at the text's length,
  // finds nothing and ends the loop.
  for (auto at = each.next(0); at; at = each.next(*at + 1)) ++count;
  EXPECT_EQ(count, hay.size());
  const auto took = ziz::testing::process_cpu_time() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500);
}

}  // namespace
}  // namespace ziz::script
