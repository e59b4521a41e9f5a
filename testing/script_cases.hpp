/*
 * Checks a table of expressions, each against one expected outcome. The builder functions make an
 * Expect of the right kind, and check_expr_cases evaluates each case in a new FakeHost, so no
 * variable or array of one case reaches the next. Compile errors are ruled out first, then a
 * wanted run error is compared, and then the value is checked by kind. A failed ASSERT leaves the
 * function and skips the rest of the table, while a failed EXPECT lets it go on.
 */
#pragma once
// Tables of (extender expression, expected value or error text) run through
// the compiler and the interpreter with the test host.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "testing/script_run.hpp"

namespace ziz::testing {

// The kind decides which field is read: number for Number and Near, id for Reference, text for
// Text and Error, numbers for Numbers. Array reads none of them and asks just for the type.
struct Expect {
  enum Kind { Number, Near, Text, Reference, Array, Numbers, Error } kind = Number;
  double number = 0;
  std::string text;  // Text, and Error's display text
  std::uint32_t id = 0;
  std::vector<double> numbers = {};  // the element values of a list, nearly
};
inline Expect num(double x) { return {Expect::Number, x, {}, 0}; }
inline Expect near(double x) { return {Expect::Near, x, {}, 0}; }
inline Expect text(std::string s) { return {Expect::Text, 0, std::move(s), 0}; }
inline Expect ref(std::uint32_t id) { return {Expect::Reference, 0, {}, id}; }
inline Expect array_value() { return {Expect::Array, 0, {}, 0}; }
inline Expect fails(std::string display) { return {Expect::Error, 0, std::move(display), 0}; }
inline Expect numbers(std::vector<double> values) { return {Expect::Numbers, 0, {}, 0, std::move(values)}; }

struct ExprCase {
  std::string expr;
  Expect want;
  std::string declarations = {};
};

// Each case runs in a fresh host made by `make_host`.
inline void check_expr_cases(const std::vector<ExprCase>& cases, const script::ScriptLibrary& library,
                             const std::function<void(FakeHost&)>& setup = {}) {
  for (const ExprCase& c : cases) {
    SCOPED_TRACE(c.expr);
    FakeHost host;
    // Runs once for each case, since every case has its own host to fill.
    if (setup) setup(host);
    ExprOutcome out = eval_script_expr(c.expr, host, library, c.declarations);
    ASSERT_TRUE(out.compile_errors.empty()) << out.compile_errors.front();
    if (c.want.kind == Expect::Error) {
      ASSERT_TRUE(out.error.has_value()) << "no error";
      EXPECT_EQ(out.error->display(), c.want.text);
      continue;
    }
    ASSERT_FALSE(out.error.has_value()) << out.error->display();
    ASSERT_TRUE(out.value.has_value());
    const script::ScriptValue& v = *out.value;
    switch (c.want.kind) {
      case Expect::Number:
        ASSERT_TRUE(v.is_num());
        // NaN compares unequal even to itself, so an expected NaN needs its own test.
        if (std::isnan(c.want.number)) {
          EXPECT_TRUE(std::isnan(v.as_num()->value));
        } else {
          EXPECT_EQ(v.as_num()->value, c.want.number);
        }
        // 0.0 == -0.0 holds, so the sign bit is compared as well: num(-0.0) does not accept a
        // plain 0.
        if (c.want.number == 0) {
          EXPECT_EQ(std::signbit(v.as_num()->value), std::signbit(c.want.number));
        }
        break;
      case Expect::Near:
        ASSERT_TRUE(v.is_num());
        EXPECT_NEAR(v.as_num()->value, c.want.number, 1e-9);
        break;
      case Expect::Text:
        ASSERT_TRUE(v.is_str());
        EXPECT_EQ(v.as_str()->text, c.want.text);
        break;
      case Expect::Reference:
        ASSERT_TRUE(v.is_ref());
        EXPECT_EQ(v.as_ref()->id, c.want.id);
        break;
      case Expect::Array: EXPECT_TRUE(v.is_array()); break;
      case Expect::Numbers: {
        ASSERT_TRUE(v.is_array());
        // The value carries an id, and the elements are in the host's store, so a setup that
        // resets the store cannot be used with this kind. Elements are compared in stored order;
        // their keys are not looked at.
        const script::ArrayEntry* e = script::array_get(*host.store, v.as_array()->id);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->entries.size(), c.want.numbers.size());
        for (std::size_t i = 0; i < e->entries.size(); ++i) {
          ASSERT_TRUE(e->entries[i].second.is_num());
          EXPECT_NEAR(e->entries[i].second.as_num()->value, c.want.numbers[i], 1e-9) << "element " << i;
        }
        break;
      }
      case Expect::Error: break;
    }
  }
}

}  // namespace ziz::testing
