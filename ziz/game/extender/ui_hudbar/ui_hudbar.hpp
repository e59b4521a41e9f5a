#pragma once
// Table entry 86: the HUD-bar commands, the UI cache and queues and the tile
// tools. Names that address the HUD main menu bring it up to date first.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult ui_hudbar_commands(Game& game, const CommandContext& context, std::string_view name,
                                         bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver,
                                         std::span<const script::ScriptValue> args);

}  // namespace ziz::game
