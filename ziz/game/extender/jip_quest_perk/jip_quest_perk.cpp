#include "ziz/game/extender/jip_quest_perk/jip_quest_perk.hpp"

#include "ziz/game/extender/jip_quest_perk/jip_call.hpp"

namespace ziz::game {

script::CommandResult jip_quest_perk_commands(Game& game, const CommandContext& context, std::string_view name, bool,
                                              FormId, std::optional<FormId> receiver,
                                              std::span<const script::ScriptValue> args) {
  using namespace jip_quest_perk;
  if (name.size() < 9 || name.size() > 23 || !JIP_QUEST_PERK_NAMES.find(name)) return {CommandResult::NotMine{}};
  jip_quest_perk::Call call{game, name, receiver, args, context.mod_key};
  for (auto group : {quest_commands, perk_commands, script_commands, ref_data_commands, file_commands})
    if (std::optional<CommandResult> answer = group(call)) return std::move(*answer);
  return number(0);
}

}  // namespace ziz::game
