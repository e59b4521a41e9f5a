// Script text through the lexers, the line parser and the whole generator:
// every input lexes, parses and compiles without a crash; lines keep their
// shape invariants, and the compiled bytecode decodes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testing/gen_fixture.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/compile/parse_line.hpp"
#include "ziz/script/decode/decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ziz::script;
  static const ziz::testing::GenFixture fixture;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint64_t> long_lines;
  const auto lines = join_continued_conditions(split_source_lines(text, long_lines));
  for (const SourceLine& line : lines) {
    if (line.tokens.empty()) std::abort();
    (void)parse_line(line);
    std::vector<TokenSpan> spans;
    const auto tokens = lex_line(line.text, &spans);
    if (spans.size() != tokens.size()) std::abort();
    for (std::size_t i = 0; i < spans.size(); ++i)
      if (spans[i].first >= spans[i].second || (i > 0 && spans[i].first < spans[i - 1].second)) std::abort();
    auto x = lex_expression(line.text);
    (void)extract_inline_declarations(x);
  }
  // The first byte picks a lenient compile (as the game library's) or a strict one (as the console's).
  const bool lenient = size > 0 && (data[0] & 1) != 0;
  const CompiledScript compiled = fixture.compile(text, lenient);
  (void)decode_bytecode(compiled.bytecode, fixture.library);
  return 0;
}
