/*
 * Checks which fields count when tokens are compared: kind, text, string pieces, and lines only
 * inside `${...}`. The helpers build a word or a string token on a chosen line.
 */
#include "ziz/script/compile/syntax.hpp"

#include <gtest/gtest.h>

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

ExtToken word(std::string text, std::uint64_t line) { return ExtToken{ExtTokenKind::Ident, std::move(text), {}, line}; }

ExtToken quoted(std::vector<StrPiece> pieces, std::uint64_t line) {
  return ExtToken{ExtTokenKind::Quoted, {}, std::move(pieces), line};
}

TEST(ExtTokenEquality, ComparesWhatEachKindCarries) {
  EXPECT_EQ(word("a", 1), word("a", 9));  // the token's own line is not compared
  EXPECT_NE(word("a", 1), word("A", 1));
  // The text is the same, so only the kind can tell these two apart.
  EXPECT_NE(word("1", 1), (ExtToken{ExtTokenKind::Number, "1", {}, 1}));
  // Punctuation is equal by kind, whatever text it carries.
  EXPECT_EQ((ExtToken{ExtTokenKind::Semicolon, "", {}, 1}), (ExtToken{ExtTokenKind::Semicolon, "x", {}, 2}));
  EXPECT_NE((ExtToken{ExtTokenKind::Semicolon, "", {}, 1}), (ExtToken{ExtTokenKind::Comma, "", {}, 1}));
}

TEST(ExtTokenEquality, InterpolatedTokensMustStandOnEqualLines) {
  const auto with_x_on = [](std::uint64_t line) {
    return quoted({StrPiece::Lit{"a"}, StrPiece::Interp{{word("x", line)}}}, 4);
  };
  EXPECT_EQ(with_x_on(4), with_x_on(4));
  EXPECT_NE(with_x_on(4), with_x_on(5));
  // Pieces are compared one by one and not as joined text, so an extra empty literal matters.
  EXPECT_NE(quoted({StrPiece::Lit{"a"}}, 1), quoted({StrPiece::Lit{"a"}, StrPiece::Lit{""}}, 1));
}

}  // namespace
}  // namespace ziz::script
