#pragma once
// One table of number texts that every reader of a number's text is run
// over (ziz/game/extender/number_readers_test.cpp). Each reader gives its
// grammar's answer for each row (refused, a value, NaN); a row left without
// an answer fails, so a new row reaches every reader.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ziz::testing {

enum class NumberText : unsigned char {
  digits_400,            // a 1 and 399 zeros: 1e399
  digits_400_back,       // a 1, 400 zeros and e-398: 100
  mantissa_overflow,     // a 1, 400 zeros and e-1: 1e399
  fraction_400,          // "0.", 400 zeros and a 1: 1e-401
  fraction_400_back,     // "0.", 399 zeros, a 1 and e400: 1
  exponent_plus_400,     // 1e400
  exponent_minus_400,    // 1e-400
  negative_overflow,     // -1e400
  negative_underflow,    // -1e-400
  nan,                   // nan
  nan_payload,           // nan(1)
  inf,                   // inf
  infinity,              // Infinity
  negative_inf,          // -INF
  minus_alone,           // -
  plus_alone,            // +
  empty,                 //
  leading_space,         // " 1.5"
  trailing_space,        // "1.5 "
  hexadecimal,           // 0x10
  trailing_junk,         // 1.5x
  exponent_without_digits,  // 1e
  plus_sign,             // +2.5
  point_first,           // .5
  point_last,            // 5.
  point_alone,           // .
  smallest_subnormal,    // 4.9406564584124654e-324
  below_subnormal,       // 2e-324: half the smallest subnormal rounds to 0
  largest_double,        // 1.7976931348623157e308
  past_largest_double,   // 1.7976931348623159e308
  smallest_float,        // 1.4e-45, the smallest subnormal float
  past_largest_float,    // 3.4028236e38
};

struct NumberTextRow {
  NumberText id;
  std::string_view name;
  std::string text;
};

inline const std::vector<NumberTextRow>& number_text_rows() {
  static const std::vector<NumberTextRow> rows = [] {
    const std::string zeros_400(400, '0');
    const std::string zeros_399(399, '0');
    return std::vector<NumberTextRow>{
        {NumberText::digits_400, "digits_400", "1" + zeros_399},
        {NumberText::digits_400_back, "digits_400_back", "1" + zeros_400 + "e-398"},
        {NumberText::mantissa_overflow, "mantissa_overflow", "1" + zeros_400 + "e-1"},
        {NumberText::fraction_400, "fraction_400", "0." + zeros_400 + "1"},
        {NumberText::fraction_400_back, "fraction_400_back", "0." + zeros_399 + "1e400"},
        {NumberText::exponent_plus_400, "exponent_plus_400", "1e400"},
        {NumberText::exponent_minus_400, "exponent_minus_400", "1e-400"},
        {NumberText::negative_overflow, "negative_overflow", "-1e400"},
        {NumberText::negative_underflow, "negative_underflow", "-1e-400"},
        {NumberText::nan, "nan", "nan"},
        {NumberText::nan_payload, "nan_payload", "nan(1)"},
        {NumberText::inf, "inf", "inf"},
        {NumberText::infinity, "infinity", "Infinity"},
        {NumberText::negative_inf, "negative_inf", "-INF"},
        {NumberText::minus_alone, "minus_alone", "-"},
        {NumberText::plus_alone, "plus_alone", "+"},
        {NumberText::empty, "empty", ""},
        {NumberText::leading_space, "leading_space", " 1.5"},
        {NumberText::trailing_space, "trailing_space", "1.5 "},
        {NumberText::hexadecimal, "hexadecimal", "0x10"},
        {NumberText::trailing_junk, "trailing_junk", "1.5x"},
        {NumberText::exponent_without_digits, "exponent_without_digits", "1e"},
        {NumberText::plus_sign, "plus_sign", "+2.5"},
        {NumberText::point_first, "point_first", ".5"},
        {NumberText::point_last, "point_last", "5."},
        {NumberText::point_alone, "point_alone", "."},
        {NumberText::smallest_subnormal, "smallest_subnormal", "4.9406564584124654e-324"},
        {NumberText::below_subnormal, "below_subnormal", "2e-324"},
        {NumberText::largest_double, "largest_double", "1.7976931348623157e308"},
        {NumberText::past_largest_double, "past_largest_double", "1.7976931348623159e308"},
        {NumberText::smallest_float, "smallest_float", "1.4e-45"},
        {NumberText::past_largest_float, "past_largest_float", "3.4028236e38"},
    };
  }();
  return rows;
}

// What a reader gives for a row: nothing, a value (compared bit for bit, so
// that a zero's sign counts), or NaN.
struct NumberAnswer {
  enum class Kind : unsigned char { refused, value, nan } kind = Kind::refused;
  double value = 0;
};
inline NumberAnswer refused() { return {}; }
inline NumberAnswer value(double x) { return {NumberAnswer::Kind::value, x}; }
inline NumberAnswer not_a_number() { return {NumberAnswer::Kind::nan}; }

using NumberAnswers = std::map<NumberText, NumberAnswer>;
using NumberReader = std::function<std::optional<double>(std::string_view)>;

// The standard float text read as a 64-bit float: the decimal form or the
// words, nothing around it, every value its nearest double.
inline NumberAnswers float_text_answers() {
  constexpr double INF = std::numeric_limits<double>::infinity();
  return {
      {NumberText::digits_400, value(INF)},
      {NumberText::digits_400_back, value(100)},
      {NumberText::mantissa_overflow, value(INF)},
      {NumberText::fraction_400, value(0)},
      {NumberText::fraction_400_back, value(1)},
      {NumberText::exponent_plus_400, value(INF)},
      {NumberText::exponent_minus_400, value(0)},
      {NumberText::negative_overflow, value(-INF)},
      {NumberText::negative_underflow, value(-0.0)},
      {NumberText::nan, not_a_number()},
      {NumberText::nan_payload, refused()},
      {NumberText::inf, value(INF)},
      {NumberText::infinity, value(INF)},
      {NumberText::negative_inf, value(-INF)},
      {NumberText::minus_alone, refused()},
      {NumberText::plus_alone, refused()},
      {NumberText::empty, refused()},
      {NumberText::leading_space, refused()},
      {NumberText::trailing_space, refused()},
      {NumberText::hexadecimal, refused()},
      {NumberText::trailing_junk, refused()},
      {NumberText::exponent_without_digits, refused()},
      {NumberText::plus_sign, value(2.5)},
      {NumberText::point_first, value(0.5)},
      {NumberText::point_last, value(5)},
      {NumberText::point_alone, refused()},
      {NumberText::smallest_subnormal, value(std::numeric_limits<double>::denorm_min())},
      {NumberText::below_subnormal, value(0)},
      {NumberText::largest_double, value(std::numeric_limits<double>::max())},
      {NumberText::past_largest_double, value(INF)},
      {NumberText::smallest_float, value(1.4e-45)},
      {NumberText::past_largest_float, value(3.4028236e38)},
  };
}

// The same text read as a 32-bit float, each value its nearest float.
inline NumberAnswers float_text_answers_f32() {
  constexpr double INF = std::numeric_limits<double>::infinity();
  NumberAnswers a = float_text_answers();
  a[NumberText::smallest_subnormal] = value(0);
  a[NumberText::largest_double] = value(INF);
  a[NumberText::smallest_float] = value(static_cast<double>(std::numeric_limits<float>::denorm_min()));
  a[NumberText::past_largest_float] = value(INF);
  return a;
}

// The answers with `rows` set to `answer`: the rows a grammar treats alike.
inline NumberAnswers with(NumberAnswers a, std::initializer_list<NumberText> rows, NumberAnswer answer) {
  for (NumberText r : rows) a[r] = answer;
  return a;
}

// The answers with every refusal given as `answer`: a reader that falls back
// to a number.
inline NumberAnswers refused_as(NumberAnswers a, NumberAnswer answer) {
  for (auto& [row, given] : a)
    if (given.kind == NumberAnswer::Kind::refused) given = answer;
  return a;
}

// The rows whose value is not finite: the words and the texts past the
// largest double.
inline constexpr std::initializer_list<NumberText> NOT_FINITE_ROWS = {
    NumberText::digits_400,        NumberText::mantissa_overflow, NumberText::exponent_plus_400,
    NumberText::negative_overflow, NumberText::nan,               NumberText::inf,
    NumberText::infinity,          NumberText::negative_inf,      NumberText::past_largest_double};

// The rows spelled as words.
inline constexpr std::initializer_list<NumberText> WORD_ROWS = {NumberText::nan, NumberText::inf, NumberText::infinity,
                                                                NumberText::negative_inf};

// Runs `read` over every row and compares its answer with `answers`; every
// row must have one.
inline void expect_number_answers(std::string_view reader, const NumberReader& read, const NumberAnswers& answers) {
  for (const NumberTextRow& row : number_text_rows()) {
    SCOPED_TRACE(::testing::Message() << reader << ", row " << row.name);
    const auto want = answers.find(row.id);
    ASSERT_NE(want, answers.end()) << "no answer for the row";
    const std::optional<double> got = read(row.text);
    switch (want->second.kind) {
      case NumberAnswer::Kind::refused:
        EXPECT_FALSE(got.has_value()) << "read " << *got;
        break;
      case NumberAnswer::Kind::nan:
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(std::isnan(*got)) << *got;
        break;
      case NumberAnswer::Kind::value:
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, want->second.value);
        EXPECT_EQ(std::signbit(*got), std::signbit(want->second.value)) << "the sign of " << *got;
        break;
    }
  }
}

}  // namespace ziz::testing
