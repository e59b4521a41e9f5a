/*
 * Checks the arguments of a single script command and passes them, with the menu's projection
 * state and the UI, to project_ui_tile. The command table is the one source for the rest: the
 * packed names, the list accessor and the dispatcher all read it, so a new row reaches all three.
 */
#include "ziz/game/extender/project_ui_tile/ui_projection_command.hpp"

#include "ziz/game/extender/answers.hpp"
#include "ziz/game/menus/ui_projection.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;

CommandResult project_ui_tile_command(Game& game, const DispatchCall& call) {
  const std::span<const script::ScriptValue> args = call.args;
  // The count is tested first, so a short list is never indexed past its end; a seventh argument
  // fails the call too.
  const bool shaped = args.size() == 6 && args[0].as_str() && args[1].as_str() && args[2].as_num() &&
                      args[3].as_num() && args[4].as_num() && args[5].as_num();
  if (!shaped) return answers::failed("ProjectUITile requires two strings and four numbers");
  // A well-shaped call without a receiver projects nothing, yet still answers 0.
  if (call.receiver)
    project_ui_tile(menu_ui(game).ui_projections, *game.ui, *call.receiver, args[0].as_str()->text,
                    args[1].as_str()->text, args[2].as_num()->value, args[3].as_num()->value,
                    args[4].as_num()->value, args[5].as_num()->value);
  return answers::number(0);
}

constexpr ModuleCommand COMMANDS[] = {{"projectuitile", project_ui_tile_command}};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames PROJECT_UI_TILE_NAMES = PACKED.names();

std::span<const ModuleCommand> project_ui_tile_command_list() { return COMMANDS; }

CommandResult project_ui_tile_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
