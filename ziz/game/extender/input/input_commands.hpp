#pragma once
// The extender's keyboard, mouse and control commands over the game's key
// state: keys held, tapped and disabled by scripts, control bindings read
// and changed. Reached through table entry 5 (and a few names of entry 66),
// not through an entry of its own.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/input/key_state.hpp"

namespace ziz::game {

// None when the name is none of the family's; else the command's answer.
std::optional<script::ScriptValue> call_input_command(KeyState& keys, std::string_view name,
                                                      std::span<const script::ScriptValue> args);

// Table entry 5: every input command, with the game's key state.
script::CommandResult input_forward_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> input_forward_command_list();
extern const CommandNames INPUT_COMMAND_NAMES;

// The name of a key code as the game's key-name table gives it.
std::string_view key_name(std::uint32_t code);
inline constexpr std::size_t KEY_NAME_COUNT = 136;

}  // namespace ziz::game
