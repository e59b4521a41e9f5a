/*
 * Checks that copied IR trees share no nodes and compare by value, and that alternatives,
 * enumerators and name tables keep their fixed positions.
 */
#include "ziz/script/ir/types.hpp"

#include <gtest/gtest.h>

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

// The text is the same for each number, so two of them differ only by value.
XExpr num(double v) { return XExpr::Num{v, "x"}; }

TEST(IrTypes, CopyIsDeepAndComparesByValue) {
  XExpr lambda = XExpr::Lambda{{}, {Stmt{Stmt::Eval{XExpr::Binary{XOp::Add, num(1), num(2)}}}},
                               std::nullopt, 3};
  XExpr copy = lambda;
  EXPECT_EQ(copy, lambda);
  // Must stay a reference: with plain auto the edit below would land in a detached vector and copy
  // would still equal lambda.
  auto& body = std::get<XExpr::Lambda>(copy.v).body;
  auto& eval = std::get<Stmt::Eval>(body[0].v);
  std::get<XExpr::Num>(std::get<XExpr::Binary>(eval.expr.v).r->v).value = 5;
  EXPECT_NE(copy, lambda);
  // The original's leaf is untouched.
  const auto& orig = std::get<Stmt::Eval>(std::get<XExpr::Lambda>(lambda.v).body[0].v);
  EXPECT_EQ(std::get<XExpr::Num>(std::get<XExpr::Binary>(orig.expr.v).r->v).value, 2);
}

TEST(IrTypes, VariantOrderIsTheStoredNumbering) {
  // The snapshot's byte form stores these indexes.
  EXPECT_EQ(XExpr(XExpr::Lambda{}).v.index(), 11u);
  // Last of 14 alternatives, so one inserted anywhere before it shifts this index.
  EXPECT_EQ(Stmt(Stmt::Raw{}).v.index(), 13u);
  EXPECT_EQ(Stmt(Stmt::GoTo{}).v.index(), 10u);
  EXPECT_EQ(Token(Token::Raw{}).v.index(), 6u);
  EXPECT_EQ(Arg(Arg::Int32{}).v.index(), 8u);
  EXPECT_EQ(static_cast<int>(XOp::Gt), 6);
  EXPECT_EQ(static_cast<int>(XAssign::Mod), 8);
  EXPECT_EQ(static_cast<int>(Op::Gt), 4);
  // The name tables are indexed by the same numbers; Subscript is 20, the last of 21 rows.
  EXPECT_EQ(XOP_NAMES[static_cast<int>(XOp::Subscript)].json, "subscript");
  EXPECT_EQ(STMT_NAMES[static_cast<int>(Stmt(Stmt::ForEach{}).v.index())].json, "for_each");
}

}  // namespace
}  // namespace ziz::script
