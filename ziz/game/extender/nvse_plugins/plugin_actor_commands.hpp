#pragma once
// The plugin commands on actors: idles and animation state, the player's
// state, actor values, inventory queries, map markers and the JohnnyGuitar
// quest and actor-value handler registrations.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The answer of one of these commands; none for any other name.
std::optional<script::CommandResult> plugin_actor_command(Game& game, const CommandContext& context,
                                                          std::string_view name, std::optional<FormId> receiver,
                                                          std::span<const script::ScriptValue> args);

}  // namespace ziz::game
