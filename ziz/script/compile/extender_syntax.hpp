#pragma once
// Console text in the extender's brace syntax: the tokenizer, the unit's
// top-level items, and their rewrite into classic text with a map from every
// generated line back to the line the user wrote.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/compile/diagnostic.hpp"
#include "ziz/script/compile/parser.hpp"
#include "ziz/script/compile/syntax.hpp"

namespace ziz::script {

// `first_line` numbers the text's first line (1 for a whole unit). The first
// error is the one "syntax" diagnostic.
NsResult<std::vector<ExtToken>> tokenize_extender_script(std::string_view text, std::uint64_t first_line);

// `name X;`, declarations, `fn (...) {...}` and event blocks, until the
// tokens are used up.
NsResult<std::vector<ExtItem>> parse_ext_items(std::vector<ExtToken> tokens);

struct ClassicRewrite {
  std::string text;  // "scn X", the declarations, then the generated lines
  // Entry k is the source line of generated line k + 1.
  std::vector<std::uint64_t> line_map;
  // "nvsescript_initializer_dropped" for each top-level initial value.
  std::vector<Diagnostic> warnings;
};

ClassicRewrite rewrite_ext_items(const std::vector<ExtItem>& items);

// Tokenize, parse and rewrite a whole unit.
NsResult<ClassicRewrite> rewrite_extender_script(std::string_view text);

}  // namespace ziz::script
