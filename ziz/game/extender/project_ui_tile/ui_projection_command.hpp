#pragma once
// Table entry 7: ProjectUITile.

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult project_ui_tile_commands(Game& game, const CommandContext& context, std::string_view name,
                                               bool explicit_receiver, FormId explicit_ref,
                                               std::optional<FormId> receiver,
                                               std::span<const script::ScriptValue> args);

inline constexpr CommandNames PROJECT_UI_TILE_NAMES{"\x0d" "projectuitile"};
static_assert(PROJECT_UI_TILE_NAMES.well_formed());

}  // namespace ziz::game
