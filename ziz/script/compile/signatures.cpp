/*
 * Looks up a command name and works out how many arguments it may take. Game functions come first
 * and take their limit from their definition. For extender commands the limit is the sum over
 * their parameters, unless a format string or a variadic tail leaves it open, which is shown by
 * `bounded` being false.
 */
#include "ziz/script/compile/signatures.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ziz/base/ascii.hpp"
#include "ziz/script/compile/names.hpp"
#include "ziz/script/decode/utilities.hpp"

namespace ziz::script {
namespace {

// A format string followed by its values.
constexpr std::array<std::string_view, 6> FORMAT_COMMANDS{
    "setnameex", "seticonpathex", "setmodelpathex", "setbipediconpathex", "setbipedmodelpathex",
    "setnthfactionranknameex",
};

constexpr std::size_t CALL_ARG_LIMIT = 16;

bool contains_format(std::string_view text) { return ascii_lowercase(text).find("format") != std::string::npos; }

}  // namespace

std::optional<CommandSig> lookup_command_sig(const ScriptLibrary& library, std::string_view name) {
  if (const auto opcode = function_opcode(library, name)) {
    const FunctionEntry* def = library.function(*opcode);
    // A name with an opcode but no definition ends the search here; the extender commands are not
    // tried.
    if (!def) return std::nullopt;
    const std::optional<std::size_t> limit = game_function_arg_limit(*def);
    return CommandSig{limit.has_value(), limit.value_or(0), FuncId::Opcode{*opcode}, true, *opcode, false};
  }

  const NamedSignature* command = extender_command(library, name);
  if (!command) return std::nullopt;
  CommandSig sig{true, 0, FuncId::Name{std::string(command_spelling(*command))}, false, 0, takes_expr_args(*command)};
  const std::string lower = ascii_lowercase(name);
  // `call` has a fixed limit, whatever parameters the library lists for it.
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
    // The kind is read first, and the label counts only when the kind gives no number.
    if (param_kind(p)) n = up_to_count(*param_kind(p));
    if (!n) n = up_to_count(p.label);
    // The label has already added one, so `b (up to 9)` adds 8 more. The test for at least 1 keeps
    // an `up to 0` from wrapping around in the unsigned subtraction.
    if (n && *n >= 1) add(*n - 1);
  }
  return sig;
}

}  // namespace ziz::script
