/*
 * Expands '%' directives in two passes over the same text. count_values finds how many arguments
 * the format takes, format_string_expand evaluates them all in order, then walks the format again
 * and lets a Walker hand the values out one by one. The two switches must agree on what each
 * directive takes and how many bytes it spans, or later directives read the wrong values. Text
 * inside a left-out %{ stretch is dropped, but its values are still evaluated and its host lookups
 * still made.
 */
#include "ziz/script/vm/format_string.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/format.hpp"
#include "ziz/script/vm/helpers.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/script/vm/text.hpp"

namespace ziz::script {

// key_name searches this by halves, so the codes must stay ascending. The size is part of the type
// and is repeated in the header: with fewer rows than it says, the rest would be entries of code 0
// at the end and break the order.
const std::array<KeyName, 136> KEY_NAMES{{
    {1, "Esc"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"},
    {11, "0"}, {12, "-"}, {13, "="}, {14, "Backspace"}, {15, "Tab"}, {16, "Q"}, {17, "W"}, {18, "E"},
    {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"}, {26, "["}, {27, "]"},
    {28, "Enter"}, {29, "L-Ctrl"}, {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"},
    {36, "J"}, {37, "K"}, {38, "L"}, {39, ";"}, {40, "'"}, {41, "~"}, {42, "L-Shift"}, {43, "\\"},
    {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"}, {51, ","}, {52, "."},
    {53, "/"}, {54, "R-Shift"}, {55, "Pad *"}, {56, "L-Alt"}, {57, "Space"}, {58, "Caps Lock"}, {59, "F1"},
    {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"},
    {68, "F10"}, {69, "Num"}, {70, "Scroll"}, {71, "Pad 7"}, {72, "Pad 8"}, {73, "Pad 9"}, {74, "Pad -"},
    {75, "Pad 4"}, {76, "Pad 5"}, {77, "Pad 6"}, {78, "Pad +"}, {79, "Pad 1"}, {80, "Pad 2"}, {81, "Pad 3"},
    {82, "Pad 0"}, {83, "Pad ."}, {86, "<"}, {87, "F11"}, {88, "F12"}, {100, "F13"}, {101, "F14"},
    {102, "F15"}, {115, "/"}, {126, "Pad ."}, {141, "Pad ="}, {144, "Prev"}, {145, "@"}, {146, ":"},
    {147, "_"}, {149, "Stop"}, {151, "Unlabeled"}, {153, "Next"}, {156, "Pad Enter"}, {157, "R-Ctrl"},
    {160, "Mute"}, {161, "Calc"}, {162, "Play"}, {164, "Stop"}, {174, "Vol -"}, {176, "Vol +"}, {178, "Web"},
    {179, "Pad ,"}, {181, "Pad /"}, {183, "PrntScrn"}, {184, "R-Alt"}, {197, "Pause"}, {199, "Home"},
    {200, "Up"}, {201, "PgUp"}, {203, "Left"}, {205, "Right"}, {207, "End"}, {208, "Down"}, {209, "PgDn"},
    {210, "Insert"}, {211, "Delete"}, {219, "LWin"}, {220, "RWin"}, {255, "Mouse1"}, {256, "Mouse1"},
    {257, "Mouse2"}, {258, "Wheel"}, {259, "Button 3"}, {260, "Button 4"}, {261, "Button 5"},
    {262, "Button 6"}, {263, "Button 7"}, {264, "WheelUp"}, {265, "WheelDown"},
}};

std::optional<std::string_view> key_name(std::uint16_t code) {
  auto it = std::lower_bound(KEY_NAMES.begin(), KEY_NAMES.end(), code,
                             [](const KeyName& k, std::uint16_t c) { return k.code < c; });
  // lower_bound gives the first code not below the one asked for, so a gap lands on its neighbour:
  // 84 finds the row of 86 and must be turned away here.
  if (it == KEY_NAMES.end() || it->code != code) return std::nullopt;
  return it->name;
}

namespace {

// The format is walked over its bytes, so that its literal text comes out
// byte for byte whether or not it is UTF-8. Every byte that a directive is
// made of ("%", the flags, the ASCII letters, the width digit) is one
// character of its own in either reading.
bool is_flag_char(char c) {
  // Wider than the flags format_number knows: width, '.' and precision are swept up too, in
  // whatever order they stand, and sorted out there.
  return c == '+' || c == '-' || c == ' ' || c == '.' || (c >= '0' && c <= '9');
}

std::size_t skip_flags(std::string_view f, std::size_t i) {
  while (i < f.size() && is_flag_char(f[i])) ++i;
  // Equals f.size() when the format ends inside a directive; both callers test for that before
  // they read the letter.
  return i;
}

// The character at byte `i` and the byte after it: a UTF-8 sequence, or a
// byte that begins none as the character of that code.
std::pair<char32_t, std::size_t> char_at(std::string_view f, std::size_t i) {
  // `i` must lie inside the format, because the fallback reads f[i]. That fallback moves on by one
  // byte, so malformed text can't stall the walk.
  std::size_t at = i;
  if (auto cp = next_utf8(f, at)) return {*cp, at};
  return {static_cast<unsigned char>(f[i]), i + 1};
}

// How many values the format takes: one pass, a format cut inside a
// directive simply ending the count.
std::size_t count_values(std::string_view f) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      ++i;
      continue;
    }
    std::size_t flags_end = skip_flags(f, i + 1);
    // The values counted so far are still evaluated; the walk then reports the cut directive.
    if (flags_end >= f.size()) break;
    const char letter = f[flags_end];
    bool flags = flags_end > i + 1;
    std::size_t next = flags_end + 1;
    switch (letter) {
      case 'G': case 'a': case 'f': case 'g': case 'i': case 'k': case 'n': case 'v': case 'x': case 'z':
      case '{': ++count; break;
      // "%e" without flags prints nothing and takes no value, while "%.2e" takes one. The walk
      // makes the same test.
      case 'E': case 'e': count += flags ? 1 : 0; break;
      case 'c': count += 2; break;
      case 'p':
        ++count;
        // Without this skip, the '%' in "%p%n" would open a directive here but be the pronoun kind
        // in the walk.
        if (next < f.size()) next = char_at(f, next).second;  // the pronoun kind, even a '%'
        break;
      // Stepping one byte is enough even where the walk steps further: neither the rest of a UTF-8
      // sequence nor the width digit after %x can be a '%', so both pass as plain text.
      default: break;
    }
    i = next;
  }
  return count;
}

// Hands out the evaluated values in order. `values` is a view, so the vector behind it must
// outlive the walker and stay unchanged while pointers from take() are in use.
struct Walker {
  VmContext& ctx;
  std::span<const ScriptValue> values;
  std::size_t cursor = 0;

  VmResult<const ScriptValue*> take(std::string_view kind) {
    // The count is never less than what the walk takes, so this is reached only if the two
    // switches drift apart. `kind` just words the message.
    if (cursor >= values.size()) return vm_fail(VmError::message(fmt::format("a format string's {} has no value", kind)));
    return &values[cursor++];
  }
  VmResult<double> number(std::string_view kind) {
    const ScriptValue* v = ZIZ_TRY(take(kind));
    return value_to_number(*v);
  }
  // A reference gives its id directly; anything else must convert to a number first, so 20 names
  // form 00000014 and a string fails.
  VmResult<FormId> form(std::string_view kind) {
    const ScriptValue* v = ZIZ_TRY(take(kind));
    if (const auto* r = v->as_ref()) return r->id;
    double n = ZIZ_TRY(value_to_number(*v));
    return form_id_of_number(n);
  }
};

// `width` is a minimum, filled with zeros: 255 at 4 gives "00FF", and a longer number keeps all
// its digits.
std::string hex_upper(std::uint64_t v, unsigned width) {
  return fmt::format("{:0{}X}", v, width);
}

}  // namespace

VmResult<ExpandedFormat> format_string_expand(VmContext& ctx, std::span<const XExpr> args, std::size_t p) {
  if (p >= args.size()) return vm_fail(VmError::malformed("a format string is missing"));
  ScriptValue fv = ZIZ_TRY(eval_expr(ctx, args[p]));
  // A string value gives up its text by move, as `fv` is not used again. Another value serves
  // through its text, so the number 12 is the format "12".
  std::string format_text = fv.is_str() ? std::move(std::get<ScriptValue::Str>(fv.v).text) : value_to_string(ctx.host, fv);

  // Plain text with no directive: nothing to count or walk but the text.
  if (format_text.find('%') == std::string::npos) {
    ZIZ_TRY(take_element_steps(ctx, format_text.size()));
    return ExpandedFormat{std::move(format_text), p + 1};
  }

  // A view into `format_text`, which must not change until the walk is over.
  const std::string_view f(format_text);
  const std::size_t count = count_values(f);
  std::vector<ScriptValue> values;
  values.reserve(count);
  // All values are evaluated before any text is made, those of left-out stretches included. The
  // bound is tested per value, so the ones before a missing one have already been evaluated when
  // this fails; the message names the full count.
  for (std::size_t k = 0; k < count; ++k) {
    if (p + 1 + k >= args.size())
      return vm_fail(VmError::message(fmt::format("{} {} values", TOO_FEW_VALUES, count)));
    values.push_back(ZIZ_TRY(eval_expr(ctx, args[p + 1 + k])));
  }

  Walker w{ctx, values};
  // 0 while text is kept; otherwise the number of %{ still open, counted from the one whose value
  // was false.
  std::uint64_t depth = 0;
  std::string out;
  auto emit = [&](std::string_view s) {
    if (depth == 0) out.append(s);
  };
  for (std::size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      // A run of plain text is copied whole; with no further '%', find gives npos and min cuts it
      // to the end.
      const std::size_t run_end = std::min(f.find('%', i), f.size());
      if (depth == 0) out.append(f.substr(i, run_end - i));
      i = run_end;
      continue;
    }
    std::size_t flags_end = skip_flags(f, i + 1);
    if (flags_end >= f.size()) return vm_fail(VmError::message("a format string ends with %"));
    const std::string flags(f.substr(i + 1, flags_end - i - 1));
    const char letter = f[flags_end];
    std::size_t next = flags_end + 1;
    switch (letter) {
      case '%': emit("%"); break;
      case 'b': case 'B': break;
      case 'e': case 'E': case 'f': case 'g': case 'G': {
        // Must match the count: taking a value here would shift all later ones.
        if ((letter == 'e' || letter == 'E') && flags.empty()) break;
        double n = ZIZ_TRY(w.number("number"));
        if (depth == 0) out += format_number(flags, letter, n);
        break;
      }
      case 'a': {
        double n = ZIZ_TRY(w.number("character"));
        std::uint32_t code = saturate_cast<std::uint32_t>(n);
        // Surrogates and codes past 0x10FFFF print nothing, but their value is used up: 65 then
        // 55296 under "%a%a" gives "A".
        if (code < 0x110000 && (code < 0xD800 || code > 0xDFFF) && depth == 0) append_utf8(out, code);
        break;
      }
      case 'c': {
        FormId id = ZIZ_TRY(w.form("form"));
        // Form first, then index: the cursor moves with each call, so the order of these two lines
        // is the order of the arguments.
        double n = ZIZ_TRY(w.number("index"));
        std::int32_t index = saturate_cast<std::int32_t>(n);
        auto text = ctx.host.form_component_text(id, index);
        if (text) emit(*text);
        break;
      }
      case 'i': {
        FormId id = ZIZ_TRY(w.form("form"));
        emit(fmt::format("{:08X}", id));
        break;
      }
      case 'k': {
        double n = ZIZ_TRY(w.number("key"));
        std::int64_t code = to_i64(n);
        std::optional<std::string_view> name;
        // The range is tested before narrowing; otherwise 65537 would wrap to 1 and print "Esc".
        if (code >= 0 && code <= 65535) name = key_name(static_cast<std::uint16_t>(code));
        emit(name ? *name : std::string_view("<no key>"));
        break;
      }
      case 'n': {
        FormId id = ZIZ_TRY(w.form("form"));
        auto name = ctx.host.form_name(id);
        if (name) emit(*name);
        break;
      }
      case 'p': {
        FormId id = ZIZ_TRY(w.form("form"));
        char32_t kind = 0;
        // The character after 'p' picks the pronoun, with A to Z lowered so that "%pS" and "%ps"
        // ask for the same. At the end of the format the host is asked with kind 0.
        if (next < f.size()) {
          std::tie(kind, next) = char_at(f, next);
          if (kind >= 'A' && kind <= 'Z') kind += 32;
        }
        std::string text = ctx.host.pronoun(id, kind);
        emit(text);
        break;
      }
      case 'q': emit("\""); break;
      case 'r': emit("\n"); break;
      case 'v': {
        double n = ZIZ_TRY(w.number("actor value"));
        std::string_view name = "unknown";
        // NaN and the infinities keep "unknown" and never reach the integer conversion.
        if (std::isfinite(n)) {
          std::int64_t code = to_i64(n);
          if (code >= 0 && code <= 65535) {
            if (auto found = enum_value_name(ctx.library, "actor_value", static_cast<std::uint16_t>(code))) name = *found;
          }
        }
        emit(name);
        break;
      }
      case 'x': {
        double n = ZIZ_TRY(w.number("number"));
        unsigned width = 0;
        // The width of %x is one digit after the letter; flags before it are ignored. "%x4" with
        // 255 gives "00FF", "%08x" gives "FF", and "%x12" has width 1 followed by a literal "2".
        if (next < f.size() && f[next] >= '0' && f[next] <= '9') {
          width = static_cast<unsigned>(f[next] - '0');
          ++next;
        }
        // A negative number shows its 64-bit two's complement: -1 gives sixteen F's.
        emit(hex_upper(static_cast<std::uint64_t>(to_i64(n)), width));
        break;
      }
      case 'z': {
        // The text of a value other than a string is the host's to give,
        // and it is asked even where the text is left out.
        const ScriptValue* v = ZIZ_TRY(w.take("string"));
        if (const auto* s = v->as_str()) emit(s->text);
        else emit(value_to_string(ctx.host, *v));
        break;
      }
      case '{': {
        if (depth > 0) {
          ++depth;  // the count gave this one a value too, so later values lag behind it
          break;
        }
        const ScriptValue* v = ZIZ_TRY(w.take("condition"));
        // A true value leaves depth at 0, so the matching %} finds nothing to close.
        if (!value_truth(*v)) depth = 1;
        break;
      }
      case '}':
        // A stray %} prints nothing, and the test keeps the unsigned depth from wrapping. A
        // left-out stretch that is never closed runs to the end of the format.
        if (depth > 0) --depth;
        break;
      default:
        // As written: a letter that is no ASCII keeps its bytes.
        next = char_at(f, flags_end).second;
        // Copied from the '%' on, flags included, so "%5s" comes out as "%5s".
        emit(f.substr(i, next - i));
        break;
    }
    i = next;
  }
  // The run pays for the format walked and the text made.
  ZIZ_TRY(take_element_steps(ctx, f.size() + out.size()));
  // Steps over the values counted, not those taken, so it holds even when the cursor lags after a
  // nested %{.
  return ExpandedFormat{std::move(out), p + 1 + count};
}

}  // namespace ziz::script
