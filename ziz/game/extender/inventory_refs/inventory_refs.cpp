#include "ziz/game/extender/inventory_refs/inventory_refs.hpp"

#include "ziz/game/extender/inventory_refs/ir_call.hpp"

namespace ziz::game {

script::CommandResult inventory_ref_commands(Game& game, const CommandContext& context, std::string_view name, bool,
                                             FormId, std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args) {
  using namespace inventory_refs;
  if (!INVENTORY_REF_NAMES.find(name)) return CommandResult{CommandResult::NotMine{}};
  inventory_refs::Call call{game, context, name, receiver, args};
  if (std::optional<CommandResult> answer = item_commands(call)) return std::move(*answer);
  if (std::optional<CommandResult> answer = reference_commands(call)) return std::move(*answer);
  return number(0);
}

}  // namespace ziz::game
