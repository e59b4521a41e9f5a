#include "ziz/script/compile/signatures.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/names.hpp"

namespace ziz::script {
namespace {

// A format string followed by its values.
constexpr std::array<std::string_view, 6> FORMAT_COMMANDS{
    "setnameex", "seticonpathex", "setmodelpathex", "setbipediconpathex", "setbipedmodelpathex",
    "setnthfactionranknameex",
};

constexpr std::size_t CALL_ARG_LIMIT = 16;

// N of a parameter note "(up to N)" (or "(up-to-N)") that ends the text.
std::optional<std::uint64_t> repeat_count(std::string_view description) {
  std::string text = ascii_lowercase(description);
  for (std::size_t at = text.find("up-to-"); at != std::string::npos; at = text.find("up-to-", at + 6))
    text.replace(at, 6, "up to ");
  constexpr std::string_view OPEN = "(up to ";
  const std::size_t open = text.find(OPEN);
  if (open == std::string::npos) return std::nullopt;
  const std::size_t from = open + OPEN.size();
  if (from >= text.size() || text.back() != ')') return std::nullopt;
  std::string_view n = std::string_view(text).substr(from, text.size() - 1 - from);
  while (!n.empty() && (n.front() == ' ' || n.front() == '\t')) n.remove_prefix(1);
  while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.remove_suffix(1);
  if (n.starts_with('+')) n.remove_prefix(1);
  if (n.empty() || !std::ranges::all_of(n, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t v = 0;
  const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
  if (r.ec != std::errc{}) return std::nullopt;
  return v;
}

bool contains_format(std::string_view text) { return ascii_lowercase(text).find("format") != std::string::npos; }

}  // namespace

std::optional<CommandSig> lookup_command_sig(const ScriptLibrary& library, std::string_view name) {
  if (const auto opcode = function_opcode(library, name)) {
    const FunctionEntry* def = library.function(*opcode);
    if (!def) return std::nullopt;
    CommandSig sig{true, 0, FuncId::Opcode{*opcode}, true, *opcode, false};
    if (def->arg_count) {
      sig.max_args = static_cast<std::size_t>(*def->arg_count);
    } else if (std::ranges::any_of(def->params, [](const ParamSpec& p) { return is_variadic_label(p.label); })) {
      sig.bounded = false;
    } else {
      sig.max_args = std::max(def->param_encodings.size(), def->params.size());
    }
    return sig;
  }

  const NamedSignature* command = extender_command(library, name);
  if (!command) return std::nullopt;
  CommandSig sig{true, 0, FuncId::Name{std::string(command_spelling(*command))}, false, 0, takes_expr_args(*command)};
  const std::string lower = ascii_lowercase(name);
  if (lower == "call") {
    sig.max_args = CALL_ARG_LIMIT;
    return sig;
  }
  const bool format_command = std::ranges::find(FORMAT_COMMANDS, lower) != FORMAT_COMMANDS.end();
  const bool open_ended = std::ranges::any_of(command->params, [](const ParamSpec& p) {
    return is_variadic_label(p.label) || contains_format(p.label) || (param_kind(p) && contains_format(*param_kind(p)));
  });
  if (format_command || open_ended) {
    sig.bounded = false;
    return sig;
  }
  // Saturates: a silly count in the library must not wrap to a small limit.
  auto add = [&](std::uint64_t n) { sig.max_args = n > SIZE_MAX - sig.max_args ? SIZE_MAX : sig.max_args + n; };
  for (const ParamSpec& p : command->params) {
    if (!p.label.empty()) add(1);
    std::optional<std::uint64_t> n;
    if (param_kind(p)) n = repeat_count(*param_kind(p));
    if (!n) n = repeat_count(p.label);
    if (n && *n >= 1) add(*n - 1);
  }
  return sig;
}

}  // namespace ziz::script
