#pragma once
// The equipment, timer-handler and character commands of table entry 56;
// each answers the names of its family, and "not mine" for any other.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult equipment_command(Game& game, std::string_view name, std::optional<FormId> receiver,
                                        std::span<const script::ScriptValue> args);
script::CommandResult timer_handler_command(Game& game, std::string_view name, std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);
script::CommandResult character_command(Game& game, const CommandContext& context, std::string_view name,
                                        std::optional<FormId> receiver, std::span<const script::ScriptValue> args);

}  // namespace ziz::game
