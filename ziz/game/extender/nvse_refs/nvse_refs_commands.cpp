#include "ziz/game/extender/nvse_refs/nvse_refs_commands.hpp"

#include "ziz/game/actors/persistence.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

CommandResult nvse_refs_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                 std::optional<FormId> receiver, std::span<const ScriptValue>) {
  if (name == "ispersistent") return CommandResult{ScriptValue::num(receiver && is_persistent_ref(game, *receiver) ? 1 : 0)};
  return CommandResult{CommandResult::NotMine{}};
}

}  // namespace ziz::game
