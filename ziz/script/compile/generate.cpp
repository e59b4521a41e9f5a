/*
 * Compiles a unit in passes over lists of lines. Lambdas that span lines are moved into the
 * context's lambda_sources before anything is parsed, and a placeholder word such as `__lambda0`
 * stands where each was written, so the parser meets whole statements. Findings are recorded in
 * pass order, not in line order. The extender flag and the variables are settled over all parsed
 * lines before the first line is routed, as routing works on that same context.
 */
#include "ziz/script/compile/generate.hpp"

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/compile/line_diagnostics.hpp"
#include "ziz/script/compile/lookups.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/compile/nvse_syntax.hpp"
#include "ziz/script/compile/route.hpp"

namespace ziz::script {
namespace {

// Decides which line ends the lambda: `end)` for BeginFunction, a line starting with `)` for
// Arrow.
enum class LambdaKind : std::uint8_t { BeginFunction, Arrow };

// A lambda whose closing line has not come yet. The text before its `(` and the number of its
// opening line are kept for the placeholder line.
struct OpenLambda {
  LambdaKind kind = LambdaKind::Arrow;
  std::vector<std::string> params;
  std::string prefix;
  std::uint64_t line = 0;
  std::vector<SourceLine> body;
};

// White space as the lexers count it (Unicode White_Space), on the UTF-8
// text of a line: a no-break space before "=>" is white space here too.
// The length of the white-space character at `at`, else 0.
std::size_t space_at(std::string_view s, std::size_t at) {
  if (at >= s.size()) return 0;
  std::size_t pos = at;
  const std::optional<char32_t> c = next_utf8(s, pos);
  // Counted in bytes: a blank gives 1, U+00A0 gives 2, U+3000 gives 3.
  return c && is_white_space(*c) ? pos - at : 0;
}

// Pieces between white space and the given separator characters.
std::vector<std::string> split_params(std::string_view s, std::string_view separators) {
  std::vector<std::string> out;
  std::string piece;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t n = space_at(s, pos);
    if (n > 0 || separators.find(s[pos]) != std::string_view::npos) {
      // Empty pieces are dropped, so `a,, b` gives two parameters.
      if (!piece.empty()) out.push_back(std::exchange(piece, {}));
      pos += n > 0 ? n : 1;
    } else {
      piece += s[pos++];
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

// Compares a prefix without regard to case; it does not check that the word ends there, so callers
// look at what follows.
bool starts_with_word(std::string_view s, std::string_view word) {
  return s.size() >= word.size() && iequals(s.substr(0, word.size()), word);
}

// Reads the line backwards from its end: `=>`, `}`, the nearest `{`, then `(`. `set f to ({a} =>`
// gives the parameter `a` and the prefix `set f to `.
std::optional<OpenLambda> arrow_opening(const SourceLine& line) {
  const std::string_view t = trim_white_space_end(line.text);
  if (!t.ends_with("=>")) return std::nullopt;
  const std::string_view before = trim_white_space_end(t.substr(0, t.size() - 2));
  if (!before.ends_with('}')) return std::nullopt;
  const std::size_t close = before.size() - 1;
  const std::size_t open = before.rfind('{', close);
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view lead = trim_white_space_end(before.substr(0, open));
  if (!lead.ends_with('(')) return std::nullopt;
  OpenLambda l;
  l.kind = LambdaKind::Arrow;
  l.params = split_params(before.substr(open + 1, close - open - 1), ",");
  // Only ends were trimmed, so the length of lead is also an offset into line.text; the -1 leaves
  // out the `(`.
  l.prefix = std::string(line.text.substr(0, lead.size() - 1));
  l.line = line.line;
  return l;
}

std::optional<OpenLambda> block_opening(const SourceLine& line) {
  const std::string_view text = line.text;
  for (std::size_t p = text.find('('); p != std::string_view::npos; p = text.find('(', p + 1)) {
    std::string_view rest = trim_white_space_start(text.substr(p + 1));
    if (!starts_with_word(rest, "begin")) continue;
    rest.remove_prefix(5);
    if (space_at(rest, 0) == 0) continue;
    rest = trim_white_space_start(rest);
    if (!starts_with_word(rest, "function")) continue;
    rest.remove_prefix(8);
    const std::size_t brace = rest.find('}');
    OpenLambda l;
    l.kind = LambdaKind::BeginFunction;
    // `{` is a separator here, so ` {a, b` gives `a` and `b`.
    l.params = split_params(rest.substr(0, brace), ",{}");
    l.prefix = std::string(text.substr(0, p));
    l.line = line.line;
    return l;
  }
  return std::nullopt;
}

// Only the innermost open lambda can close. Inside a block lambda a bare `end` stays a body line,
// because a `)` must follow it.
bool closes(const SourceLine& line, const std::vector<OpenLambda>& open) {
  const std::string_view t = trim_white_space_start(line.text);
  if (open.empty() || open.back().kind == LambdaKind::BeginFunction) {
    if (open.empty() || !starts_with_word(t, "end")) return false;
    return trim_white_space_start(t.substr(3)).starts_with(')');
  }
  return t.starts_with(')');
}

// `set f to ({a} =>`, `a * 2`, `) + 1` become the one line `set f to __lambda0 + 1`, with `a * 2`
// as the body of source 0.
std::vector<SourceLine> cut_lambdas(GenContext& c, std::vector<SourceLine> lines) {
  std::vector<OpenLambda> open;
  std::vector<SourceLine> out;
  auto emit = [&](SourceLine line) {
    if (open.empty()) {
      out.push_back(std::move(line));
    } else {
      open.back().body.push_back(std::move(line));
    }
  };
  for (SourceLine& line : lines) {
    if (auto arrow = arrow_opening(line)) {
      open.push_back(std::move(*arrow));
      continue;
    }
    if (auto block = block_opening(line)) {
      open.push_back(std::move(*block));
      continue;
    }
    if (!closes(line, open)) {
      emit(std::move(line));
      continue;
    }
    OpenLambda lambda = std::move(open.back());
    // Popped before the placeholder is emitted, so that it lands in the enclosing lambda's body,
    // or in the output at the outermost level. Inner lambdas close first and so get the lower
    // numbers.
    open.pop_back();
    const std::size_t n = c.lambda_sources.size();
    c.lambda_sources.push_back(LambdaSource{std::move(lambda.params), std::move(lambda.body)});
    const std::size_t paren = line.text.find(')');
    const std::string suffix = paren == std::string::npos ? std::string{} : line.text.substr(paren + 1);
    const char last = lambda.prefix.empty() ? '\0' : lambda.prefix.back();
    // `call x(begin function` leaves the prefix `call x`; without a blank the lexer would read
    // `x__lambda0` as one word.
    const bool glue = (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z') || (last >= '0' && last <= '9') ||
                      last == '_' || last == '.';
    SourceLine placed;
    placed.text = fmt::format("{}{}__lambda{}{}", lambda.prefix, glue ? " " : "", n, suffix);
    placed.tokens = lex_line(placed.text);
    placed.line = lambda.line;
    emit(std::move(placed));
  }
  // The lines gathered by a lambda that never closes are dropped with it, so they are not parsed.
  for (const OpenLambda& l : open) {
    push_diagnostic(c, DiagnosticCode::LambdaWithoutEnd, true, "");
    c.diagnostics.back().line = l.line;
  }
  return out;
}

// True for a call such as `TakeTwo 1 2` that the library cannot resolve but the extender knows.
// For a word with dots only the part after the last one is looked up.
bool is_unknown_extender_call(GenContext& c, const ParsedLine& line) {
  const auto* cmd = std::get_if<LineForm::Expr>(&line.form.v);
  if (!cmd || cmd->tokens.empty() || cmd->tokens[0].kind != LineTokenKind::Word) return false;
  if (resolve_function(c, cmd->tokens[0])) return false;
  const std::string& word = cmd->tokens[0].text;
  const std::size_t dot = word.rfind('.');
  return extender_command(*c.library, dot == std::string::npos ? std::string_view(word)
                                                               : std::string_view(word).substr(dot + 1)) != nullptr;
}

}  // namespace

CompiledScript generate_unit(GenContext& c, std::string_view source) {
  std::vector<std::uint64_t> long_lines;
  // Conditions are joined before lambdas are cut, so a `)` that continues an open `if` is not
  // taken for the end of a lambda.
  std::vector<SourceLine> lines = join_continued_conditions(split_source_lines(source, long_lines));
  lines = cut_lambdas(c, std::move(lines));
  report_long_lines(c, long_lines);

  std::vector<ParsedLine> parsed;
  for (const SourceLine& line : lines) {
    auto p = parse_line(line);
    if (!p) {
      report_parse_error(c, p.error());
      continue;
    }
    parsed.push_back(std::move(*p));
  }

  // One flag serves the whole unit: a single extended line sets it for the plain lines too, so it
  // must be known before any line is routed.
  c.uses_extended = std::ranges::any_of(parsed, [&](const ParsedLine& p) {
    return line_needs_extender(p.form) || !p.inline_decls.empty() || is_unknown_extender_call(c, p);
  });
  declare_line_variables(c, parsed);

  for (const ParsedLine& p : parsed) {
    c.line = p.line;
    c.line_text = p.text;
    route_line(c, p);
  }
  return take_compiled(std::move(c));
}

CompiledScript compile_source(GenContext&& context, std::string_view source) {
  GenContext c = std::move(context);
  return generate_unit(c, source);
}

}  // namespace ziz::script
