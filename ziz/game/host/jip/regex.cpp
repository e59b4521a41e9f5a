// sv_RegexMatch, sv_RegexSearch, sv_RegexReplace and ValidateRegex over
// PCRE2. Each call compiles its pattern afresh; a match-step limit, a
// backtracking-depth limit and a heap limit keep a script's pattern from
// backtracking, or from piling up frames, without bound.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/game/host/jip/families.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/format_string.hpp"
#include "ziz/script/vm/text.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::game::jip {

namespace {

using script::VmError;
using script::VmErrorKind;

// The backtracking bound of one match.
constexpr std::uint32_t MATCH_LIMIT = 1'000'000;
// The step limit alone lets a pattern with thousands of groups keep a frame
// of all of them per nested repeat: gigabytes within the million steps. The
// depth of nested backtracking and the frames' memory (in KiB) are bounded
// too; a match that reaches either gives up as at the step limit.
constexpr std::uint32_t DEPTH_LIMIT = 100'000;
constexpr std::uint32_t HEAP_LIMIT_KIB = 32 * 1024;

struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;
using MatchContext = std::unique_ptr<pcre2_match_context, MatchContextFree>;

std::string error_text(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return fmt::format("regular expression error {}", code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

struct CompileFailure {
  int code = 0;
  std::string text;
};

// UTF-8 with Unicode-aware classes; a subject or pattern that is not valid
// UTF-8 is refused by the engine rather than read past its end. "$" is the
// end of the text only, never before a final line break. A whole-text match
// anchors the compiled pattern at both ends rather than wrapping its text, so
// that nothing in the pattern (a ")", "\Q", a "#" comment) can undo the
// anchors.
enum class Anchoring : bool { None, WholeText };
[[nodiscard]]
std::expected<Code, CompileFailure> compile(std::string_view pattern, Anchoring anchoring = Anchoring::None) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY;
  if (anchoring == Anchoring::WholeText) options |= PCRE2_ANCHORED | PCRE2_ENDANCHORED;
  pcre2_code* c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code,
                                &offset, nullptr);
  if (c == nullptr) return std::unexpected(CompileFailure{code, error_text(code)});
  return Code(c);
}

struct Matcher {
  Code code;
  MatchData data;
  MatchContext context;

  explicit Matcher(Code c)
      : code(std::move(c)),
        data(pcre2_match_data_create_from_pattern(code.get(), nullptr)),
        context(pcre2_match_context_create(nullptr)) {
    pcre2_set_match_limit(context.get(), MATCH_LIMIT);
    pcre2_set_depth_limit(context.get(), DEPTH_LIMIT);
    pcre2_set_heap_limit(context.get(), HEAP_LIMIT_KIB);
  }

  // The number of groups set (at least 1) on a match, 0 on no match, or the
  // engine's negative error code.
  int match(std::string_view subject, std::size_t from, std::uint32_t options = 0) {
    return pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, options,
                       data.get(), context.get());
  }
  std::pair<std::size_t, std::size_t> group(int n) const {
    const PCRE2_SIZE* o = pcre2_get_ovector_pointer(data.get());
    return {o[2 * n], o[2 * n + 1]};
  }
};

// The successive non-overlapping matches, left to right, as the engine's
// own global search walks them: after an empty match the next try asks for
// a non-empty match at the same place, then moves on one character.
template <class OnMatch>
std::optional<std::string> each_match(Matcher& m, std::string_view subject, OnMatch&& on_match) {
  std::size_t from = 0;
  std::uint32_t options = 0;
  while (from <= subject.size()) {
    const int rc = m.match(subject, from, options);
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (options == 0) break;
      // No non-empty match here: step over one UTF-8 character.
      std::size_t next = from + 1;
      while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
      from = next;
      options = 0;
      continue;
    }
    if (rc < 0) return error_text(rc);
    const auto [begin, end] = m.group(0);
    on_match(begin, end, rc);
    from = end;
    options = begin == end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
  }
  return std::nullopt;
}

// The subject, then the pattern text expanded from argument 1 on. A
// `Message` failure on the way is shown as a script error of the unit and
// gives none; other failures end the call.
VmResult<std::optional<std::pair<std::string, std::string>>> subject_and_pattern(VmContext& ctx, std::string_view name,
                                                                              const XCall& call) {
  if (call.args.empty()) return script::vm_fail(VmError::malformed(fmt::format("{} without a string", name)));
  auto reported = [&](VmError e) -> VmResult<std::optional<std::pair<std::string, std::string>>> {
    if (e.kind != VmErrorKind::Message) return std::unexpected(std::move(e));
    ctx.host.script_error(e.text);
    return std::nullopt;
  };
  auto subject = script::eval_expr(ctx, call.args[0]);
  if (!subject) return reported(std::move(subject.error()));
  auto subject_text = subject->is_str() ? VmResult<std::string>(subject->as_str()->text) : script::value_text(ctx, *subject);
  if (!subject_text) return reported(std::move(subject_text.error()));
  std::string text = std::move(*subject_text);
  if (call.args.size() < 2) return script::vm_fail(VmError::malformed("a format string is missing"));
  auto pattern = script::format_string_expand(ctx, call.args, 1);
  if (!pattern) return reported(std::move(pattern.error()));
  return std::optional(std::pair{std::move(text), std::move(pattern->text)});
}

std::string invalid_pattern(std::string_view name, std::string_view pattern, std::string_view engine) {
  return fmt::format("{}: the pattern {} is not valid ({})", name, pattern, engine);
}

VmResult<ScriptValue> regex_match(VmContext& ctx, std::string_view name, const XCall& call) {
  const ScriptValue fallback = ScriptValue::num(0);
  auto input = ZIZ_TRY(subject_and_pattern(ctx, name, call));
  if (!input) return fallback;
  auto code = compile(input->second, Anchoring::WholeText);
  if (!code) {
    // Shown as the whole-text pattern it stands for.
    ctx.host.script_error(invalid_pattern(name, "^(?:" + input->second + ")$", code.error().text));
    return fallback;
  }
  Matcher m(std::move(*code));
  const int rc = m.match(input->first, 0);
  if (rc == PCRE2_ERROR_NOMATCH) return ScriptValue::num(0);
  if (rc < 0) {
    ctx.host.script_error(error_text(rc));
    return fallback;
  }
  return ScriptValue::num(1);
}

VmResult<ScriptValue> regex_search(VmContext& ctx, std::string_view name, const XCall& call) {
  const ScriptValue fallback = ScriptValue::array(0);
  auto input = ZIZ_TRY(subject_and_pattern(ctx, name, call));
  if (!input) return fallback;
  auto code = compile(input->second);
  if (!code) {
    ctx.host.script_error(invalid_pattern(name, input->second, code.error().text));
    return fallback;
  }
  Matcher m(std::move(*code));
  const std::string& subject = input->first;
  std::vector<ScriptValue> found;
  auto failure = each_match(m, subject, [&](std::size_t begin, std::size_t end, int) {
    found.push_back(ScriptValue::str(subject.substr(begin, end - begin)));
  });
  if (failure) {
    ctx.host.script_error(*failure);
    return fallback;
  }
  return array_from_values(ctx, std::move(found));
}

bool name_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// One group's text by number or name; nothing for an unknown or unset group.
std::string_view group_text(const Matcher& m, std::string_view subject, std::string_view ref, int groups) {
  int n = -1;
  if (!ref.empty() && ref.find_first_not_of("0123456789") == std::string_view::npos) {
    const std::optional<std::uint16_t> number = parse_unsigned<std::uint16_t>(ref);
    if (!number) return {};
    n = *number;
  } else {
    const std::string owned(ref);
    n = pcre2_substring_number_from_name(m.code.get(), reinterpret_cast<PCRE2_SPTR>(owned.c_str()));
    if (n < 0) return {};
  }
  if (n >= groups) return {};
  const auto [begin, end] = m.group(n);
  if (begin == PCRE2_UNSET) return {};
  return subject.substr(begin, end - begin);
}

void expand_replacement(std::string& out, std::string_view replacement, const Matcher& m, std::string_view subject,
                        int groups) {
  for (std::size_t i = 0; i < replacement.size();) {
    const char c = replacement[i];
    if (c != '$' || i + 1 >= replacement.size()) {
      out += c;
      ++i;
      continue;
    }
    const char next = replacement[i + 1];
    if (next == '$') {
      out += '$';
      i += 2;
    } else if (next == '{') {
      const std::size_t close = replacement.find('}', i + 2);
      if (close == std::string_view::npos) {
        out += c;
        ++i;
        continue;
      }
      out += group_text(m, subject, replacement.substr(i + 2, close - i - 2), groups);
      i = close + 1;
    } else if (name_char(next)) {
      std::size_t end = i + 1;
      while (end < replacement.size() && name_char(replacement[end])) ++end;
      out += group_text(m, subject, replacement.substr(i + 1, end - i - 1), groups);
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
}

VmResult<ScriptValue> regex_replace(VmContext& ctx, std::string_view name, const XCall& call) {
  const ScriptValue fallback = ScriptValue::str({});
  auto input = ZIZ_TRY(subject_and_pattern(ctx, name, call));
  if (!input) return fallback;
  const std::string& replacing = input->second;
  const std::size_t bar = replacing.find('|');
  if (bar == std::string::npos) {
    ctx.host.script_error(fmt::format("{} needs \"replacement|pattern\"", name));
    return fallback;
  }
  const std::string_view replacement = std::string_view(replacing).substr(0, bar);
  const std::string_view pattern = std::string_view(replacing).substr(bar + 1);
  auto code = compile(pattern);
  if (!code) {
    ctx.host.script_error(invalid_pattern(name, pattern, code.error().text));
    return fallback;
  }
  Matcher m(std::move(*code));
  const std::string& subject = input->first;
  const bool literal = replacement.find('$') == std::string_view::npos;
  std::string out;
  std::size_t copied = 0;
  auto failure = each_match(m, subject, [&](std::size_t begin, std::size_t end, int groups) {
    out.append(subject, copied, begin - copied);
    if (literal) out += replacement;
    else expand_replacement(out, replacement, m, subject, groups);
    copied = end;
  });
  // A match that gives up at the step limit is reported like the other two
  // functions' and gives the fallback, rather than a half-replaced text.
  if (failure) {
    ctx.host.script_error(*failure);
    return fallback;
  }
  out.append(subject, copied);
  return ScriptValue::str(std::move(out));
}

// The engine's error kinds in words, for the class table below: PCRE2
// gives codes, not names, so each code is named for what it reports.
std::string_view kind_name(int code) {
  switch (code) {
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return "RepetitionCountInvalid";
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE: return "ClassRangeInvalid";
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
    case PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS:
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
    case PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING: return "ClassUnclosed";
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP: return "GroupUnclosed";
    case PCRE2_ERROR_BACKSLASH_G_SYNTAX:
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
    case PCRE2_ERROR_MISSING_NAME_TERMINATOR:
    case PCRE2_ERROR_NO_SURROGATES_IN_UTF16: return "BackrefInvalid";
    case PCRE2_ERROR_END_BACKSLASH:
    case PCRE2_ERROR_END_BACKSLASH_C:
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
    case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS:
    case PCRE2_ERROR_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS: return "EscapeInvalid";
    case PCRE2_ERROR_QUANTIFIER_INVALID:
    case PCRE2_ERROR_INTERNAL_UNEXPECTED_REPEAT: return "RepeatInvalid";
    default: return "Other";
  }
}

struct ErrorClass {
  std::int32_t code;
  std::initializer_list<std::string_view> fragments;
};

const ErrorClass ERROR_CLASSES[] = {
    {8, {"repetitioncountinvalid", "invalid repetition count range", "repetition quantifier"}},
    {9, {"classrangeinvalid", "character class range", "range"}},
    {5, {"class", "bracket"}},
    {6, {"paren", "group"}},
    {7, {"brace", "counted"}},
    {4, {"backref"}},
    {3, {"escape", "invalidhex"}},
    {11, {"repeat", "repetition"}},
};

std::int32_t error_class(const CompileFailure& failure) {
  const std::string haystack = ascii_lowercase(failure.text + " " + std::string(kind_name(failure.code)));
  for (const ErrorClass& c : ERROR_CLASSES)
    for (std::string_view f : c.fragments)
      if (haystack.find(f) != std::string::npos) return c.code;
  return 14;
}

VmResult<ScriptValue> validate_regex(VmContext& ctx, const XCall& call) {
  if (call.args.empty()) return ScriptValue::num(-1);
  const ScriptValue pattern = ZIZ_TRY(script::eval_expr(ctx, call.args[0]));
  const auto* text = pattern.as_str();
  if (text == nullptr) return ScriptValue::num(-1);
  auto code = compile(text->text);
  if (code) return ScriptValue::num(0);
  if (call.args.size() > 1) {
    if (const auto* var = std::get_if<script::XExpr::Var>(&call.args[1].v))
      ZIZ_TRY(script::assign_var(ctx.host, var->var, ScriptValue::str(code.error().text)));
  }
  return ScriptValue::num(error_class(code.error()));
}

}  // namespace

VmResult<ScriptValue> regex_function(VmContext& ctx, std::string_view name, const XCall& call) {
  if (name == "sv_regexmatch") return regex_match(ctx, name, call);
  if (name == "sv_regexsearch") return regex_search(ctx, name, call);
  if (name == "sv_regexreplace") return regex_replace(ctx, name, call);
  return validate_regex(ctx, call);
}

}  // namespace ziz::game::jip
