/*
 * Turns a command name and argument texts into a script call, and turns what the dispatcher leaves
 * behind into an outcome or an error. The name gives an opcode, each text is converted by the
 * encoding and type declared for its position, and only when all have converted is the function
 * dispatched. Errors raised during the call are not returned by the dispatcher but read back from
 * the game's event log, so the log's length is noted just before the call.
 */
#include "ziz/game/functions/console/run_by_name.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/game/functions/console/toggles.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/functions/console_refs.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/library_helpers.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::string quoted_text(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        else out += c;
    }
  }
  return out + "\"";
}

namespace {

// Expects a lower-cased name; convert lowers the declared type first.
bool numeric_type(std::string_view type) {
  return type == "int" || type == "long" || type == "short" || type == "float" || type == "number" || type == "integer";
}

// The flag tells which of the other two fields counts: the form id when true, the double when
// false.
CallArg number(double x) { return CallArg{CallArg::Number{false, 0, x}}; }
CallArg reference(FormId id) { return CallArg{CallArg::Number{true, id, 0}}; }

// A declared enumeration, axis or string settles the reading at once. Everything else falls
// through a chain of guesses whose order decides ambiguous texts: "12" becomes the number 12 for a
// Float but form 0x12 for an ObjectID.
Result<CallArg> convert(const Game& game, const std::string& name, const script::FunctionEntry* entry,
                        std::uint16_t opcode, std::size_t i, std::string_view text) {
  std::string type;
  // The type stays empty for arguments beyond the declared parameters, and an empty type is later
  // read as a number first.
  if (entry != nullptr && i < entry->params.size()) type = ascii_lowercase(entry->params[i].type_name);
  const std::optional<script::ParamEnc> kind = game.data.script_library.param_encoding(opcode, i);
  if (kind) {
    if (const auto* e = std::get_if<script::ParamEnc::Enum>(&kind->v)) {
      const std::uint16_t code = ZIZ_TRY(parse_enum_arg(game, e->name, strip_quotes(text)));
      return CallArg{CallArg::Code{code}};
    }
    if (std::holds_alternative<script::ParamEnc::Axis>(kind->v)) {
      // Only the first character counts, so "yaw" gives Y.
      const char c = text.empty() ? 'Z' : ascii_upper(text[0]);
      return CallArg{CallArg::Axis{static_cast<unsigned char>(c)}};
    }
    if (std::holds_alternative<script::ParamEnc::String>(kind->v))
      return CallArg{CallArg::Text{std::string(strip_quotes(text))}};
  }
  if (!text.empty() && text.front() == '"') return CallArg{CallArg::Text{std::string(strip_quotes(text))}};
  // Eight hex digits are a form id even for a numeric parameter: "00000007" is form 7, not the
  // number 7. Eight characters that are not hex go on to the next readings.
  if (text.size() == 8)
    if (auto id = parse_hex_id(text)) return reference(*id);
  // Must come before the hex reading below, or "1e400" given to a Float would turn into form
  // 0x1E400 instead of an out-of-range number.
  if (type.empty() || numeric_type(type))
    if (auto x = parse_f64(text)) return number(*x);
  // For a form parameter, whatever resolve_console_ref finds wins over the bare hex reading, and a
  // number is the last resort: "1.5" is not hex and so still passes as a number.
  if (auto form = resolve_console_ref(game, text)) return reference(*form);
  if (auto id = parse_hex_id(text)) return reference(*id);
  if (auto x = parse_f64(text)) return number(*x);
  return fail("{}: no form or number {}", name, quoted_text(text));
}

}  // namespace

std::optional<FormId> parse_hex_id(std::string_view text) {
  if (text.size() >= 2 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  // The length is measured after the prefix is gone. Eight digits fill 32 bits, so "123456789" is
  // refused rather than cut short.
  if (text.size() > 8 || text.starts_with('+')) return std::nullopt;
  return parse_hex_u32(text);
}

std::string normalize_enum_name(std::string_view text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out.push_back(ascii_lower(c));
  return out;
}

Result<std::uint16_t> parse_enum_arg(const Game& game, std::string_view enumeration, std::string_view text) {
  // A number is taken as it stands, without asking whether the enumeration has such a member.
  // "65536" does not fit 16 bits, so it is tried as a label instead and normally ends in the error
  // below.
  if (const std::optional<std::uint16_t> code = parse_unsigned<std::uint16_t>(text)) return *code;
  if (enumeration == "actor_value") return parse_actor_value(game, text);
  const auto& names = game.data.script_library.script_var_names;
  if (auto it = names.find(std::string(enumeration)); it != names.end()) {
    const std::string key = normalize_enum_name(text);
    // Labels that normalize alike are settled by the order of the list: with 4 "Run_Fast" before 9
    // "RunFast", "runfast" gives 4.
    for (const auto& [value, label] : it->second)
      if (normalize_enum_name(label) == key) return value;
  }
  return fail("no {} named {}", enumeration, text);
}

Result<CommandOutcome> run_vanilla_command_by_name(Game& game, std::optional<FormId> receiver, std::string_view name,
                                                   const std::vector<std::string>& args, std::string_view label) {
  const std::optional<std::uint16_t> found = script::opcode_by_name(game.data.script_library, name);
  if (!found) return fail("Script command \"{}\" not found.", name);
  const std::uint16_t opcode = *found;
  const script::FunctionEntry* entry = game.data.script_library.function(opcode);
  const std::string spelled = entry != nullptr ? entry->name : std::string(name);

  std::vector<CallArg> converted;
  converted.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i)
    converted.push_back(ZIZ_TRY(convert(game, spelled, entry, opcode, i, args[i])));

  ScriptCall call;
  call.receiver = receiver;
  call.self_ref = receiver;
  call.unit_name = std::make_shared<const std::string>(label);
  call.opcode = opcode;
  // Failures logged before this point belong to earlier calls and must not fail this one.
  const std::size_t mark = game.event_log.size();
  const Dispatched dispatched = dispatch_function(game, call, converted, std::nullopt);
  const CallValue result = call_value_of(dispatched.value);
  // The first failure logged during the dispatch becomes the error, even if the dispatcher also
  // returned a value.
  for (std::size_t i = mark; i < game.event_log.size(); ++i)
    if (const auto* f = game.event_log[i].event.as<event::FunctionFailed>()) return fail("{}: {}", spelled, f->error);
  // A function nothing carries out did not do what the caller asked, on the
  // first call (which the dispatcher reports) and on every later one.
  if (!dispatched.carried) return fail("{}: unhandled script function", spelled);

  std::optional<std::string_view> reason;
  const FunctionImpl* impl = vanilla_function_by_opcode(opcode);
  // The toggle table is consulted only when the opcode has no vanilla function.
  if (impl == nullptr)
    if (const ConsoleToggle* t = console_toggle_by_name(spelled)) impl = &t->implementation;
  // A recorded function still counts as success; the reason lets the caller say that nothing more
  // than recording took place, as with ToggleWireframe.
  if (impl != nullptr && impl->kind == ImplKind::Recorded) reason = impl->reason;
  return CommandOutcome{spelled, result, reason, opcode};
}

}  // namespace ziz::game
