#include "ziz/game/extender/project_ui_tile/ui_projection_command.hpp"

#include "ziz/game/menus/ui_projection.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

script::CommandResult project_ui_tile_commands(Game& game, const CommandContext&, std::string_view name, bool,
                                               FormId, std::optional<FormId> receiver,
                                               std::span<const script::ScriptValue> args) {
  if (name != "projectuitile") return script::CommandResult{script::CommandResult::NotMine{}};
  const bool shaped = args.size() == 6 && args[0].as_str() && args[1].as_str() && args[2].as_num() &&
                      args[3].as_num() && args[4].as_num() && args[5].as_num();
  if (!shaped)
    return script::CommandResult{script::CommandResult::Failed{"ProjectUITile requires two strings and four numbers"}};
  if (receiver)
    project_ui_tile(menu_ui(game).ui_projections, *game.ui, *receiver, args[0].as_str()->text,
                    args[1].as_str()->text, args[2].as_num()->value, args[3].as_num()->value,
                    args[4].as_num()->value, args[5].as_num()->value);
  return script::CommandResult{script::ScriptValue::num(0)};
}

}  // namespace ziz::game
