// The extender's string-variable functions (Sv_...). Positions and counts
// are in characters, never bytes.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/script/library_helpers.hpp"
#include "ziz/script/vm/builtin_args.hpp"
#include "ziz/script/vm/elements.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/format_string.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/vars.hpp"

namespace ziz::script {

namespace {

// Answers the sv_ calls, which build, inspect and edit texts held by string variables. A variable
// stores an id, and the array store's strings map ids to texts. Calls that only read evaluate
// their arguments through BuiltinCall, while editing calls find the variable with
// string_var_target, take its text with current_text, change it as 32-bit characters and write it
// back with assign_var. Arguments can have side effects, so the order in which each branch
// evaluates them, and the early returns between them, are part of the behaviour. Work that grows
// with a text's length is charged through take_element_steps.
constexpr std::uint32_t STRING_VAR = 1;

Answer num(double x) { return answer(ScriptValue::num(x)); }

// The variable an argument names: a plain variable, or an assignment to one
// (evaluated first); any other expression names none and is not evaluated.
VmResult<std::optional<VarRef>> string_var_target(VmContext& ctx, const XCall& call, std::size_t i) {
  if (i >= call.args.size()) return std::optional<VarRef>();
  const XExpr& e = call.args[i];
  if (const auto* v = std::get_if<XExpr::Var>(&e.v)) return std::optional<VarRef>(v->var);
  if (const auto* a = std::get_if<XExpr::Assign>(&e.v)) {
    if (const auto* target = std::get_if<XExpr::Var>(&a->target->v)) {
      // The assignment runs for its effect, so the variable already holds the new value when the
      // caller reads it; the result is dropped.
      ZIZ_TRY(eval_expr(ctx, e));
      return std::optional<VarRef>(target->var);
    }
  }
  return std::optional<VarRef>();
}

// Gives the id stored in the variable, not the text it stands for, so callers can ask the store
// whether that text exists.
VmResult<std::uint32_t> raw_id(ScriptHost& host, const VarRef& var) {
  const VarRead v = host.get_var(var);
  if (!v) return vm_fail(VmError::host(host.take_var_failure()));
  return stored_id(*v);
}

// Whether the argument is a string variable whose id names no text.
VmResult<bool> names_no_text(VmContext& ctx, const XCall& call, std::size_t i) {
  // An absent argument or one that is not a string variable gives false, leaving the caller to
  // evaluate or reject it in the ordinary way. The argument is not evaluated here.
  if (i >= call.args.size()) return false;
  const auto* v = std::get_if<XExpr::Var>(&call.args[i].v);
  if (v == nullptr || ctx.host.var_kind(v->var) != STRING_VAR) return false;
  std::uint32_t id = ZIZ_TRY(raw_id(ctx.host, v->var));
  ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
  return !store->strings.contains(id);
}

// A variable whose value is not a text reads as empty, so the editing calls carry on as if on an
// empty text.
VmResult<std::u32string> current_text(VmContext& ctx, const VarRef& var) {
  ScriptValue v = ZIZ_TRY(read_var(ctx.host, var));
  if (const auto* s = v.as_str()) return to_chars32(s->text);
  return std::u32string();
}

// [s, e) of a start and a count over n characters.
std::pair<std::size_t, std::size_t> char_range(std::size_t n, std::uint64_t start, const std::optional<SizeArg>& count) {
  // A start past the end is pulled back to n, which gives an empty range instead of an invalid
  // one.
  std::size_t s = static_cast<std::size_t>(std::min<std::uint64_t>(start, n));
  if (!count || count->negative) return {s, n};
  // The test avoids wrapping when a saturated count is added to s. With n = 5, start 3 and count
  // 10 the end is 13, cut to 5, so the range is [3, 5).
  std::uint64_t end = count->value > UINT64_MAX - s ? UINT64_MAX : s + count->value;
  return {s, static_cast<std::size_t>(std::min<std::uint64_t>(end, n))};
}

// The search covers characters [s, e) of hay. When negative_start is set, s, e, start and
// case_sensitive keep their defaults, so callers test it first.
struct Search {
  std::u32string needle, hay;
  bool negative_start = false;
  std::size_t s = 0, e = 0;
  std::uint64_t start = 0;  // as written: where an empty text is found
  bool case_sensitive = false;
};

// The arguments of Sv_Find and Sv_Count: the format, the text at k, then
// start, count and case when written. A negative start ends the reading.
VmResult<Search> read_search(const BuiltinCall& b) {
  Search out;
  ExpandedFormat f = ZIZ_TRY(format_string_expand(b.ctx, b.call.args, 0));
  out.needle = to_chars32(f.text);
  // The format uses up a varying number of arguments, so the later ones are counted from k.
  const std::size_t k = f.next;
  ScriptValue text = ZIZ_TRY(b.value(k));
  if (const auto* s = text.as_str()) out.hay = to_chars32(s->text);
  ZIZ_TRY(take_element_steps(b.ctx, out.hay.size()));
  auto start = ZIZ_TRY(b.optional_size(k + 1));
  // Returning here leaves the count and case arguments unevaluated.
  if (start && start->negative) {
    out.negative_start = true;
    return out;
  }
  auto count = ZIZ_TRY(b.optional_size(k + 2));
  out.case_sensitive = ZIZ_TRY(b.flag(k + 3));
  // Kept unclamped, unlike s: an empty needle sought from 9 in a text of 3 characters is reported
  // at 9.
  out.start = start ? start->value : 0;
  auto [s, e] = char_range(out.hay.size(), out.start, count);
  out.s = s;
  out.e = std::max(s, e);
  return out;
}

// The extender's reading of a number's text: the longest leading run that
// looks like a number, shortened until it reads.
double tonumeric(std::string_view raw) {
  std::u32string chars = to_chars32(raw);
  std::size_t b = 0, e = chars.size();
  while (b < e && is_white_space(chars[b])) ++b;
  while (e > b && is_white_space(chars[e - 1])) --e;
  std::string t = from_chars32(std::u32string_view(chars).substr(b, e - b));
  if (t.empty()) return 0;
  // "0x1F" gives 31. The prefix needs a small x; "0X1F" goes on to the decimal reading, stops at
  // the X and gives 0.
  if (t.size() >= 2 && t[0] == '0' && t[1] == 'x') return hex_text_to_number(std::string_view(t).substr(2)).value_or(0);
  std::size_t run = 0;
  for (; run < t.size(); ++run) {
    char c = t[run];
    // An exponent letter cannot come first, and a sign may stand only at the start or right after
    // an exponent letter. The run may still be no number as a whole.
    bool ok = (c >= '0' && c <= '9') || c == '.' || ((c == 'e' || c == 'E') && run > 0) ||
              ((c == '+' || c == '-') && (run == 0 || t[run - 1] == 'e' || t[run - 1] == 'E'));
    if (!ok) break;
  }
  // The longest prefix of the run that reads whole is its longest prefix in
  // the decimal form; the run holds no word and no hexadecimal form.
  const std::string_view piece = std::string_view(t).substr(0, run);
  // For "1.2.3" the run is the whole text but its decimal prefix is "1.2", so the result is 1.2. A
  // run with no readable prefix gives 0.
  return parse_decimal<double>(piece.substr(0, decimal_prefix_length(piece))).value_or(0);
}

}  // namespace

Answer string_builtin(const BuiltinCall& b) {
  const std::string_view n = b.name;
  VmContext& ctx = b.ctx;
  if (n == "sv_construct") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    return answer(ScriptValue::str(std::move(f.text)));
  }
  if (n == "sv_set") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    // The text is expanded before the target is looked at, so an assignment written as the target
    // cannot affect it.
    auto var = ZIZ_TRY(string_var_target(ctx, b.call, f.next));
    if (!var) return num(0);
    std::uint32_t id = ZIZ_TRY(raw_id(ctx.host, *var));
    ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
    // A variable whose id names no text is left as it is, and the call still answers 0.
    if (store->strings.contains(id)) ZIZ_TRY(assign_var(ctx.host, *var, ScriptValue::str(std::move(f.text))));
    return num(0);
  }
  if (n == "sv_destruct") {
    for (const XExpr& a : b.call.args) {
      const auto* v = std::get_if<XExpr::Var>(&a.v);
      // Anything but a plain variable is skipped without being evaluated.
      if (v == nullptr) continue;
      std::uint32_t id = ZIZ_TRY(raw_id(ctx.host, v->var));
      ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
      store->strings.erase(id);
      // Zeroing the variable keeps it from holding the id of an erased text. A failure ends the
      // loop with the earlier arguments already destructed.
      if (!ctx.host.set_var(v->var, Value::num(0))) return vm_fail(VmError::host(ctx.host.take_var_failure()));
    }
    return num(0);
  }
  if (n == "sv_length") {
    if (!b.has(0)) return vm_fail(VmError::malformed("sv_length without argument 1"));
    // An id without a text gives -1, which tells it apart from an empty text, whose length is 0.
    if (ZIZ_TRY(names_no_text(ctx, b.call, 0))) return num(-1);
    ScriptValue v = ZIZ_TRY(b.value(0));
    if (const auto* s = v.as_str()) {
      // The charge uses the byte size, known before decoding; the result below counts characters.
      ZIZ_TRY(take_element_steps(ctx, s->text.size()));
      return num(static_cast<double>(to_chars32(s->text).size()));
    }
    return num(-1);
  }
  if (n == "sv_compare") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    const std::size_t k = f.next;
    if (!b.has(k)) return vm_fail(VmError::malformed(fmt::format("sv_compare without argument {}", k + 1)));
    // -2 lies outside the ordering results -1, 0 and 1, so a script can tell an absent text from a
    // smaller one.
    if (ZIZ_TRY(names_no_text(ctx, b.call, k))) return num(-2);
    std::string s = ZIZ_TRY(b.text(k));
    ZIZ_TRY(take_element_steps(ctx, s.size()));
    bool case_sensitive = ZIZ_TRY(b.flag(k + 1));
    // The format text is the left side: "abc" against a variable holding "abd" gives -1. The
    // lowered texts are temporaries, so the views on them must not outlive this expression.
    int c = case_sensitive ? std::string_view(f.text).compare(s)
                           : std::string_view(unicode_lowercase(f.text)).compare(unicode_lowercase(s));
    return num(c < 0 ? -1 : c > 0 ? 1 : 0);
  }
  if (n == "sv_find") {
    Search s = ZIZ_TRY(read_search(b));
    if (s.negative_start) return num(-1);
    if (s.needle.empty()) return num(static_cast<double>(s.start));
    // Cutting only the tail keeps positions relative to the whole text: "a" in "banana" from start
    // 2 is found at 3. A match must end before e.
    std::u32string_view range = std::u32string_view(s.hay).substr(0, s.e);
    auto at = find_chars(range, s.needle, s.s, s.case_sensitive);
    return num(at ? static_cast<double>(*at) : -1);
  }
  if (n == "sv_count") {
    Search s = ZIZ_TRY(read_search(b));
    // An empty needle has to leave here, because the loop below advances by the needle's length
    // and would stand still.
    if (s.negative_start || s.needle.empty()) return num(0);
    std::u32string_view range = std::u32string_view(s.hay).substr(0, s.e);
    double count = 0;
    std::size_t from = s.s;
    const CharSearch search(range, s.needle, s.case_sensitive);
    while (auto at = search.next(from)) {
      ++count;
      // Continuing behind the match counts without overlap: "aa" in "aaaa" is found at 0 and 2,
      // giving 2.
      from = *at + s.needle.size();
    }
    return num(count);
  }
  if (n == "sv_replace") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    const std::size_t k = f.next;
    std::string_view t = f.text;
    // Only the first bar separates: "a|b|c" replaces "a" with "b|c". Without a bar the replacement
    // is empty and matches are removed.
    auto bar = t.find('|');
    std::u32string sought = to_chars32(t.substr(0, bar));
    std::u32string replacement = bar == std::string_view::npos ? std::u32string() : to_chars32(t.substr(bar + 1));
    auto var = ZIZ_TRY(string_var_target(ctx, b.call, k));
    if (!var) return vm_fail(VmError::message("Sv_Replace needs a string variable"));
    // Taken before the remaining arguments are evaluated, so an assignment to the same variable
    // among them does not change the text being edited, and the final write replaces it.
    std::u32string v = ZIZ_TRY(current_text(ctx, *var));
    auto start = ZIZ_TRY(b.optional_size(k + 1));
    auto count = ZIZ_TRY(b.optional_size(k + 2));
    bool case_sensitive = ZIZ_TRY(b.flag(k + 3));
    auto limit = ZIZ_TRY(b.optional_size(k + 4));
    // The search walks the text once and the new one is built as long again.
    ZIZ_TRY(take_element_steps(ctx, 2 * v.size()));
    // Tested after all arguments have been evaluated, so their side effects still happen. An empty
    // text would keep the loop from advancing.
    if (sought.empty()) {
      ctx.host.script_error("Sv_Replace with an empty text to replace");
      return num(0);
    }
    // A negative or NaN start means the beginning here, whereas sv_erase does nothing for a
    // negative one.
    std::uint64_t first = start && !start->negative && !start->nan ? start->value : 0;
    // No limit replaces every match in the range; a negative limit replaces none.
    std::uint64_t most = !limit ? UINT64_MAX : limit->negative ? 0 : limit->value;
    auto [s, e] = char_range(v.size(), first, count);
    e = std::max(s, e);
    std::u32string_view range = std::u32string_view(v).substr(0, e);
    // The variable keeps TEXT_CAP characters: the new text is built up to
    // there and no further, while the replacements go on being counted.
    auto append = [](std::u32string& to, std::u32string_view piece) {
      to.append(piece.substr(0, TEXT_CAP - std::min(to.size(), TEXT_CAP)));
    };
    std::u32string out;
    append(out, std::u32string_view(v).substr(0, s));
    std::size_t pos = s;
    std::uint64_t made = 0;
    const CharSearch search(range, sought, case_sensitive);
    while (made < most) {
      auto at = search.next(pos);
      if (!at) break;
      // Copies the stretch between matches, then the replacement. For "one two one" with "one|1",
      // the matches at 0 and 8 build "1" and then "1 two 1", and the call answers 2.
      append(out, std::u32string_view(v).substr(pos, *at - pos));
      append(out, replacement);
      pos = *at + sought.size();
      ++made;
    }
    // The tail comes from v, not from range, so characters behind the searched part are kept.
    append(out, std::u32string_view(v).substr(pos));
    ZIZ_TRY(assign_var(ctx.host, *var, ScriptValue::str(from_chars32(out))));
    return num(static_cast<double>(made));
  }
  if (n == "sv_erase") {
    auto var = ZIZ_TRY(string_var_target(ctx, b.call, 0));
    if (!var) return vm_fail(VmError::message("Sv_Erase needs a string variable"));
    std::u32string v = ZIZ_TRY(current_text(ctx, *var));
    ZIZ_TRY(take_element_steps(ctx, v.size()));
    auto start = ZIZ_TRY(b.optional_size(1));
    // The text stays untouched and the count argument is not evaluated.
    if (start && start->negative) return num(0);
    auto count = ZIZ_TRY(b.optional_size(2));
    auto [s, e] = char_range(v.size(), start ? start->value : 0, count);
    // "abcdef" with start 2 and count 3 loses [2, 5) and becomes "abf". With neither start nor
    // count the whole text goes.
    if (e > s) v.erase(s, e - s);
    ZIZ_TRY(assign_var(ctx.host, *var, ScriptValue::str(from_chars32(v))));
    return num(0);
  }
  if (n == "sv_insert") {
    ExpandedFormat f = ZIZ_TRY(format_string_expand(ctx, b.call.args, 0));
    const std::size_t k = f.next;
    auto var = ZIZ_TRY(string_var_target(ctx, b.call, k));
    if (!var) return vm_fail(VmError::message("Sv_Insert needs a string variable"));
    std::u32string v = ZIZ_TRY(current_text(ctx, *var));
    ZIZ_TRY(take_element_steps(ctx, v.size()));
    auto at = ZIZ_TRY(b.optional_size(k + 1));
    std::uint64_t pos = at && !at->negative && !at->nan ? at->value : 0;
    // A position equal to the size appends. One beyond it must be kept out, as the string's insert
    // would throw; the variable then stays unchanged.
    if (pos <= v.size()) {
      v.insert(static_cast<std::size_t>(pos), to_chars32(f.text));
      ZIZ_TRY(assign_var(ctx.host, *var, ScriptValue::str(from_chars32(v))));
    }
    return num(0);
  }
  if (n == "sv_substring") {
    std::u32string s = to_chars32(ZIZ_TRY(b.text(0)));
    ZIZ_TRY(take_element_steps(ctx, s.size()));
    auto start = ZIZ_TRY(b.optional_size(1));
    if (start && start->negative) return answer(ScriptValue::str(""));
    auto count = ZIZ_TRY(b.optional_size(2));
    auto [from, to] = char_range(s.size(), start ? start->value : 0, count);
    // "script" with start 2 and count 3 gives "rip"; a start at or past the end gives the empty
    // text.
    return answer(ScriptValue::str(to > from ? from_chars32(std::u32string_view(s).substr(from, to - from)) : ""));
  }
  if (n == "sv_getchar") {
    std::u32string s = to_chars32(ZIZ_TRY(b.text(0)));
    ZIZ_TRY(take_element_steps(ctx, s.size()));
    double index = ZIZ_TRY(b.number(1));
    // Tested before the conversion, so -0.5 gives -1 instead of truncating to character 0.
    if (!std::isfinite(index) || index < 0) return num(-1);
    // At 2^64 and past it the index saturates, still beyond any text's end.
    const auto i = saturate_cast<std::uint64_t>(index);
    if (i >= s.size()) return num(-1);
    // The answer is the character's code as a number, such as 65 for "A".
    return num(static_cast<double>(s[static_cast<std::size_t>(i)]));
  }
  if (n == "sv_toupper" || n == "sv_tolower" || n == "sv_tonumeric") {
    const std::string s = ZIZ_TRY(b.text(0));
    ZIZ_TRY(take_element_steps(ctx, s.size()));
    if (n == "sv_tonumeric") return num(tonumeric(s));
    return answer(ScriptValue::str(n == "sv_toupper" ? unicode_uppercase(s) : unicode_lowercase(s)));
  }
  if (n == "sv_split") {
    std::string s = ZIZ_TRY(b.text(0));
    std::string d = ZIZ_TRY(b.text(1));
    // Splitting walks the text and makes an element of each piece.
    ZIZ_TRY(take_element_steps(ctx, 2 * s.size() + d.size()));
    bool whole = ZIZ_TRY(b.flag(2));
    std::vector<std::string> pieces;
    // An empty delimiter yields the whole text as a single piece. Otherwise the flag decides
    // whether d is matched as one text or each of its characters separates.
    if (d.empty()) pieces.push_back(std::move(s));
    else pieces = whole ? split_on_text(s, d) : split_on_any(s, d);
    ArrayStore* store = ZIZ_TRY(wrap_array_store(ctx.host));
    std::vector<ArrayElement> elements;
    elements.reserve(pieces.size());
    // Every element carries the same key 0, so the pieces' order is held by the vector alone.
    for (auto& p : pieces) elements.emplace_back(ArrayKey(0.0), ScriptValue::str(std::move(p)));
    return answer(ScriptValue::array(new_array(*store, ArrayKind::List, std::move(elements))));
  }
  if (n == "sv_percentify") {
    std::string s = ZIZ_TRY(b.text(0));
    ZIZ_TRY(take_element_steps(ctx, s.size()));
    std::string out;
    // A lower bound, since each percent sign adds a character: "50%" becomes "50%%".
    out.reserve(s.size());
    for (char c : s) {
      out.push_back(c);
      if (c == '%') out.push_back('%');
    }
    return answer(ScriptValue::str(std::move(out)));
  }
  return no_answer();
}

}  // namespace ziz::script
