#include "ziz/game/extender/token_commands.hpp"

namespace ziz::game {

script::CommandResult token_commands(Game&, const CommandContext&, std::string_view name, bool, FormId,
                                     std::optional<FormId>, std::span<const script::ScriptValue>) {
  using script::CommandResult;
  using script::ScriptValue;
  const std::optional<std::size_t> which = TOKEN_COMMAND_NAMES.find(name);
  if (!which) return CommandResult{CommandResult::NotMine{}};
  return CommandResult{*which == 0 ? ScriptValue::ref(0) : ScriptValue::num(0)};
}

}  // namespace ziz::game
