#include "ziz/game/extender/opcode_debug_commands.hpp"

#include "ziz/game/functions/opcodes.hpp"

namespace ziz::game {

script::CommandResult opcode_debug_commands(Game&, const CommandContext&, std::string_view name, bool, FormId,
                                            std::optional<FormId>, std::span<const script::ScriptValue> args) {
  using script::CommandResult;
  using script::ScriptValue;
  const std::optional<std::size_t> which = OPCODE_DEBUG_NAMES.find(name);
  if (!which) return CommandResult{CommandResult::NotMine{}};
  if (*which == 1) return CommandResult{ScriptValue::ref(0)};
  const auto* text = args.empty() ? nullptr : args[0].as_str();
  const std::optional<std::uint32_t> opcode = opcode_by_name(text != nullptr ? text->text : std::string_view());
  return CommandResult{ScriptValue::num(static_cast<double>(opcode.value_or(0)))};
}

}  // namespace ziz::game
