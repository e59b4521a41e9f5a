/*
 * Decides which syntax a console text uses, then compiles it through the given `ClassicCompiler`.
 * Classic text is handed over as it stands. Brace text is rewritten first, and the diagnostics
 * that come back are moved from generated lines to source lines. When the rewrite fails, the
 * compiler is not called and the rewrite's error is the whole result.
 */
#include "ziz/script/compile/console.hpp"

#include <utility>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/script/compile/extender_syntax.hpp"
#include "ziz/script/compile/generate.hpp"
#include "ziz/script/compile/lex.hpp"

namespace ziz::script {
namespace {

std::u32string_view trim(std::u32string_view s) {
  while (!s.empty() && is_white_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_white_space(s.back())) s.remove_suffix(1);
  return s;
}

// The white-space-delimited words of a trimmed line, up to `count` of them.
std::vector<std::u32string_view> first_words(std::u32string_view line, std::size_t count) {
  std::vector<std::u32string_view> words;
  std::size_t i = 0;
  while (i < line.size() && words.size() < count) {
    while (i < line.size() && is_white_space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_white_space(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The semicolon may stand anywhere on the line, so `name Foo bar;` counts. `name;` is a single
// word and fails the word count, while `name ;` passes with `;` as its second word.
bool starts_brace_syntax(std::u32string_view line) {
  const auto words = first_words(line, 2);
  if (words.size() < 2) return false;
  // Four characters of ASCII letters are four bytes.
  const std::u32string_view first = words[0];
  if (first.size() != 4) return false;
  // The range test must come before the cast to `char`, which keeps the low byte: U+016E would
  // become 0x6E, an `n`.
  for (std::size_t k = 0; k < 4; ++k)
    if (first[k] > 0x7F || ascii_lower(static_cast<char>(first[k])) != "name"[k]) return false;
  return words[1].back() == U';' || line.find(U';') != std::u32string_view::npos;
}

}  // namespace

ConsoleSyntax detect_console_syntax(std::string_view text) {
  const std::u32string all = to_chars(text);
  std::u32string_view rest = all;
  while (true) {
    // On the last line `nl` is `npos`, so `substr` takes all that is left.
    const std::size_t nl = rest.find(U'\n');
    std::u32string_view line = rest.substr(0, nl);
    if (nl != std::u32string_view::npos && !line.empty() && line.back() == U'\r') line.remove_suffix(1);
    line = trim(line);
    if (!line.empty() && !line.starts_with(U"//"))
      return starts_brace_syntax(line) ? ConsoleSyntax::Extender : ConsoleSyntax::Classic;
    if (nl == std::u32string_view::npos) return ConsoleSyntax::Classic;
    rest.remove_prefix(nl + 1);
  }
}

CompiledScript compile_script(std::string_view source, const NameTables& tables, const ScriptNameHost& host,
                              const ClassicCompiler& compiler) {
  if (detect_console_syntax(source) == ConsoleSyntax::Classic)
    return compiler.compile(new_gen_context(tables, host, std::nullopt), source);

  auto rewrite = rewrite_extender_script(source);
  if (!rewrite) {
    CompiledScript failed;
    failed.diagnostics.push_back(std::move(rewrite.error()));
    return failed;
  }
  CompiledScript unit = compiler.compile(new_gen_context(tables, host, std::nullopt), rewrite->text);
  for (Diagnostic& d : unit.diagnostics)
    if (d.line != 0 && d.line <= rewrite->line_map.size()) d.line = rewrite->line_map[d.line - 1];
  for (Diagnostic& w : rewrite->warnings) unit.diagnostics.push_back(std::move(w));
  return unit;
}

CompiledScript GeneratorCompiler::compile(GenContext context, std::string_view source) const {
  return compile_source(std::move(context), source);
}

CompiledScript compile_script(std::string_view source, const NameTables& tables, const ScriptNameHost& host) {
  return compile_script(source, tables, host, GeneratorCompiler{});
}

}  // namespace ziz::script
