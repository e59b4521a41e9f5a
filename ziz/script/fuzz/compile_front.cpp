// Script text through the lexers, the line parser, the brace syntax's
// tokenizer, parser and rewrite, and the whole generator: every input lexes,
// parses and compiles without a crash; lines keep their shape invariants, and
// the compiled bytecode decodes.
//
// fuzz limits: -max_len=16384 -- a script's source text

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "testing/fuzz_cost.hpp"
#include "testing/gen_fixture.hpp"
#include "ziz/script/compile/console.hpp"
#include "ziz/script/compile/extender_syntax.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/compile/nvse_syntax.hpp"
#include "ziz/script/compile/parse_line.hpp"
#include "ziz/script/compile/parser.hpp"
#include "ziz/script/decode/decoder.hpp"

namespace {

void classic_lines(std::string_view text) {
  using namespace ziz::script;
  std::vector<std::uint64_t> long_lines;
  const auto lines = join_continued_conditions(split_source_lines(text, long_lines));
  for (const SourceLine& line : lines) {
    if (line.tokens.empty()) std::abort();
    if (auto parsed = parse_line(line)) (void)line_needs_extender(parsed->form);
    std::vector<TokenSpan> spans;
    const auto tokens = lex_line(line.text, &spans);
    if (spans.size() != tokens.size()) std::abort();
    for (std::size_t i = 0; i < spans.size(); ++i)
      if (spans[i].first >= spans[i].second || (i > 0 && spans[i].first < spans[i - 1].second)) std::abort();
    auto x = lex_expression(line.text);
    (void)extract_inline_declarations(x);
  }
}

void brace_syntax(std::string_view text) {
  using namespace ziz::script;
  (void)detect_console_syntax(text);
  // The whole text as a unit: the line map covers every generated line.
  if (auto rewrite = rewrite_extender_script(text)) {
    std::size_t lines = 0;
    for (char c : rewrite->text) lines += c == '\n';
    if (lines != rewrite->line_map.size()) std::abort();
  } else if (rewrite.error().code != "syntax" || !rewrite.error().error) {
    std::abort();
  }
  // The same text as loose statements, written out one by one.
  auto tokens = tokenize_extender_script(text, 1);
  if (!tokens) return;
  NsTokenStream s(std::move(*tokens));
  NsEmitter e;
  while (s.pos < s.tokens.size()) {
    auto stmt = parse_stmt(s);
    if (!stmt) break;
    if (s.depth != 0) std::abort();
    emit_stmt(e, *stmt);
  }
  if (!e.loop_steps.empty()) std::abort();
}

// The first byte picks a lenient compile (as the game library's) or a strict
// one (as the console's).
void whole_compile(std::string_view text, bool lenient) {
  using namespace ziz::script;
  static const ziz::testing::GenFixture fixture;
  const CompiledScript compiled = fixture.compile(text, lenient);
  fixture.host.editor_id_queries.clear();  // the host records every query
  (void)decode_bytecode(compiled.bytecode, fixture.library);
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  classic_lines(text);
  brace_syntax(text);
  whole_compile(text, size > 0 && (data[0] & 1) != 0);
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
