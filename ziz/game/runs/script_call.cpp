/*
 * Turns the evaluated arguments of a script call into the plain values a handler wants, or into an
 * error text that counts parameters from 1. An accessor that finds an argument of the wrong kind
 * also records that in a per-thread list, while a missing argument only fails. The two take
 * functions at the end empty or swap that list, which lets a caller separate the notes of one call
 * from those of another.
 */
#include "ziz/game/runs/script_call.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "ziz/base/numeric.hpp"

namespace ziz::game {

namespace {

// Outlives the calls that fill it, so notes stay until one of the take functions removes them.
thread_local std::vector<ArgMismatch> thread_mismatches;

// Accepts Unicode scalar values: up to 0x10FFFF without the surrogates 0xD800 to 0xDFFF.
constexpr bool is_scalar_value(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The character an axis argument stands for; '?' when it stands for none.
std::uint32_t axis_candidate(CallArgs args, std::size_t i) {
  // '?' lies outside X to Z, so the axis accessor rejects it like any other wrong letter.
  if (i >= args.size()) return '?';
  return std::visit(
      []<class T>(const T& a) -> std::uint32_t {
        if constexpr (std::is_same_v<T, CallArg::Axis>) {
          // The whole character is kept; cut to a byte, U+0158 would pass for X.
          return static_cast<std::uint32_t>(a.letter);
        } else if constexpr (std::is_same_v<T, CallArg::Code>) {
          return is_scalar_value(a.value) ? a.value : '?';
        } else if constexpr (std::is_same_v<T, CallArg::Number>) {
          // Saturating keeps -1 from wrapping to a large code; 120 reads as 'x'.
          const std::uint32_t c = a.is_ref ? a.form_id : saturate_cast<std::uint32_t>(a.value);
          return is_scalar_value(c) ? c : '?';
        } else {
          return '?';
        }
      },
      args[i].v);
}

}  // namespace

std::string_view arg_kind_name(const CallArg& arg) {
  return std::visit(
      []<class T>(const T& a) -> std::string_view {
        if constexpr (std::is_same_v<T, CallArg::Number>) return a.is_ref ? "ref" : "number";
        else if constexpr (std::is_same_v<T, CallArg::Code>) return "code";
        else if constexpr (std::is_same_v<T, CallArg::Axis>) return "axis";
        else if constexpr (std::is_same_v<T, CallArg::Text>) return "string";
        else if constexpr (std::is_same_v<T, CallArg::List>) return "message variables";
        else return "int32";
      },
      arg.v);
}

Result<FormId> required_calling_ref(const ScriptCall& call) {
  if (auto ref = calling_ref(call)) return *ref;
  return fail_text(std::string(NO_CALLING_REFERENCE));
}

void note_arg_mismatch(CallArgs args, std::size_t i, std::string_view expected) {
  if (i >= args.size()) return;
  ArgMismatch m{std::string(arg_kind_name(args[i])), std::string(expected), i};
  // Kind, expectation and index must all match to count as a repeat, so a handler that reads one
  // argument twice notes it once.
  if (std::find(thread_mismatches.begin(), thread_mismatches.end(), m) == thread_mismatches.end())
    thread_mismatches.push_back(std::move(m));
}

Result<double> arg_number(CallArgs args, std::size_t i) {
  if (i < args.size()) {
    const CallArg& a = args[i];
    if (const auto* n = std::get_if<CallArg::Number>(&a.v)) return n->is_ref ? static_cast<double>(n->form_id) : n->value;
    if (const auto* c = std::get_if<CallArg::Code>(&a.v)) return static_cast<double>(c->value);
    if (const auto* k = std::get_if<CallArg::Int32>(&a.v)) return static_cast<double>(k->value);
    // A wrong kind is noted and then fails with the same text as a missing argument.
    note_arg_mismatch(args, i, "number");
  }
  return fail("parameter {} is missing", i + 1);
}

// The fallback replaces the error, but a mismatch noted on the way stays in the list.
double arg_number_or(CallArgs args, std::size_t i, double fallback) {
  auto v = arg_number(args, i);
  return v ? *v : fallback;
}

Result<std::string_view> arg_string(CallArgs args, std::size_t i) {
  if (i < args.size()) {
    // The view points into the argument itself, so it must not outlive the argument list.
    if (const auto* t = std::get_if<CallArg::Text>(&args[i].v)) return std::string_view(t->text);
    note_arg_mismatch(args, i, "string");
  }
  return fail("parameter {} is not a string", i + 1);
}

Result<std::uint8_t> arg_axis(CallArgs args, std::size_t i) {
  std::uint32_t c = axis_candidate(args, i);
  // Folds lower case by subtracting 32: 'y' is 121, becomes 89, and gives axis 1.
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c >= 'X' && c <= 'Z') return static_cast<std::uint8_t>(c - 'X');
  note_arg_mismatch(args, i, "axis");
  return fail("parameter {} is not an axis", i + 1);
}

Result<std::uint16_t> arg_code(CallArgs args, std::size_t i) {
  if (i < args.size()) {
    const CallArg& a = args[i];
    if (const auto* c = std::get_if<CallArg::Code>(&a.v)) return c->value;
    if (const auto* n = std::get_if<CallArg::Number>(&a.v)) {
      // A reference id above 0xFFFF is capped, not cut to its low 16 bits.
      if (n->is_ref) return static_cast<std::uint16_t>(std::min<FormId>(n->form_id, 0xFFFF));
      return saturate_cast<std::uint16_t>(n->value);
    }
    note_arg_mismatch(args, i, "code");
  }
  return fail("parameter {} is not a code", i + 1);
}

std::optional<FormId> arg_optional_form(CallArgs args, std::size_t i) {
  if (i >= args.size()) return std::nullopt;
  const auto* n = std::get_if<CallArg::Number>(&args[i].v);
  if (n == nullptr) {
    note_arg_mismatch(args, i, "form");
    return std::nullopt;
  }
  // Reference 0 means no form; it has the right kind, so nothing is noted.
  if (n->is_ref) return n->form_id != 0 ? std::optional<FormId>(n->form_id) : std::nullopt;
  const double x = n->value;
  // The comparison is false for NaN, 0 and negatives; the exact cast then refuses fractions such
  // as 20.5 and values past 32 bits.
  if (x >= 1) return exact_cast<FormId>(x);
  return std::nullopt;
}

Result<FormId> arg_form(CallArgs args, std::size_t i) {
  if (auto f = arg_optional_form(args, i)) return *f;
  return fail("parameter {} is not a form", i + 1);
}

std::vector<ArgMismatch> take_thread_mismatches() { return std::exchange(thread_mismatches, {}); }

// Lets calls nest: take the outer list out first, run the inner call, then hand the outer list
// back here and receive the inner notes.
std::vector<ArgMismatch> take_arg_mismatches(std::vector<ArgMismatch> taken) {
  return std::exchange(thread_mismatches, std::move(taken));
}

}  // namespace ziz::game
