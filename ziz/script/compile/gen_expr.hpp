#pragma once
// The extender's expression syntax into `XExpr` trees: a precedence-climbing
// parser over the tokens of one expression.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// Deepest nesting of expressions (parentheses, operands, arguments) before
// the generator refuses the line.
inline constexpr std::uint32_t EXPR_DEPTH_LIMIT = 128;

struct TokenCursor {
  std::span<const ExprToken> tokens;
  std::size_t pos = 0;
  // The expression is the whole rest of its line; only the argument
  // collector reads it.
  bool top_level = false;

  const ExprToken* peek(std::size_t ahead = 0) const {
    return pos + ahead < tokens.size() ? &tokens[pos + ahead] : nullptr;
  }
  bool at_end() const { return pos >= tokens.size(); }
};

// Parses the longest expression at the cursor whose operators bind at least
// `min_bp`; none means an error was recorded.
std::optional<XExpr> gen_expr(GenContext& context, TokenCursor& cursor, std::uint8_t min_bp);

// Where a trial parse began, to put the context back to: its variables,
// references, reference names and ref variable names (by undoing the
// changes recorded since), its lambda count and its diagnostics. Every
// snapshot ends with `restore_context` or, when the trial is taken,
// `keep_context`.
struct ContextSnapshot {
  std::size_t changes = 0;
  std::uint32_t lambda_count = 0;
  std::size_t diagnostics = 0;
};
ContextSnapshot snapshot_context(GenContext& context);
void restore_context(GenContext& context, ContextSnapshot snapshot);
void keep_context(GenContext& context, ContextSnapshot snapshot);

// Texts of tokens[from..to) joined by single spaces.
std::string join_token_texts(std::span<const ExprToken> tokens, std::size_t from, std::size_t to);

// Token tests shared by the operand and argument readers.
bool is_one_char_operator(const ExprToken* t, char c);
// The next token exists and is a word not starting with ".", a number, a
// string, "(", or a one-character "!", "#" or "$".
bool next_begins_argument(const TokenCursor& cursor);
// A word, number, string, "(" or a one-character "!", "#" or "$".
bool can_begin_operand(const ExprToken* t);
bool is_kind(const ExprToken* t, ExprTokenKind kind);

}  // namespace ziz::script
