#include "ziz/game/json/code.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/ir_gen.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/base/json.hpp"
#include "testing/ir_json.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace x = testing::x;

Result<std::string> code_text(const XExpr& e, int depth = 0) {
  JsonOut o;
  ZIZ_TRY(put_code(o, e, depth));
  return std::string(o.view());
}

// Where the script library's writer accepts the code, the file holds the
// very same text.
TEST(GameJsonCode, SameTextAsTheScriptIrWriter) {
  testing::IrGen gen(11, {.max_depth = 4, .max_list = 3});
  for (int i = 0; i < 2000; ++i) {
    const XExpr e = gen.expr();
    auto theirs = testing::ir_to_json_text(e);
    ASSERT_TRUE(theirs) << theirs.error().message;
    auto ours = code_text(e);
    ASSERT_TRUE(ours) << ours.error().message;
    ASSERT_EQ(*ours, *theirs);
  }
}

TEST(GameJsonCode, LambdaConstantsFollowTheFilesFloatRule) {
  XExpr::Lambda lambda;
  lambda.value = script::Box<XExpr>(x::bin(XOp::Add, XExpr::Num{0.5, "0.5"},
                                           XExpr::Num{std::numeric_limits<double>::quiet_NaN(), "nan"}));
  lambda.index = 3;
  auto text = code_text(XExpr{lambda});
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            R"({"x":"lambda","params":[],"value":{"x":"binary","op":"add",)"
            R"("l":{"x":"num","value":0.5,"text":"0.5"},"r":{"x":"num","value":null,"text":"nan"}},)"
            R"("index":3})");
  // A text of any bytes is written escaped, not refused.
  auto bytes = code_text(x::str("\xff\x01"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, R"({"x":"str","s":")" "\xff" R"(\u0001"})");
}

// The file must stay readable: code that would take it past 127 levels is
// refused, counting the levels open around the code.
TEST(GameJsonCode, NestingLimitCountsTheFileAroundTheCode) {
  auto nested = [](int n) {
    XExpr e = x::num(1);
    for (int i = 0; i < n; ++i) e = x::un(script::XUnary::Neg, std::move(e));
    return e;
  };
  EXPECT_TRUE(code_text(nested(126)));
  EXPECT_TRUE(code_text(nested(123), 3));
  auto refused = code_text(nested(124), 4);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "nesting deeper than 127 levels");
  auto axis = code_text(x::axis(0xD800));
  ASSERT_FALSE(axis);
  EXPECT_EQ(axis.error().message, "U+D800 is not a character");
}

}  // namespace
}  // namespace ziz::game
