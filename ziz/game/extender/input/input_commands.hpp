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
script::CommandResult input_forward_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

// The name of a key code as the game's key-name table gives it.
std::string_view key_name(std::uint32_t code);
inline constexpr std::size_t KEY_NAME_COUNT = 136;

inline constexpr CommandNames INPUT_COMMAND_NAMES{
    "\x06" "tapkey" "\x07" "holdkey" "\x0a" "releasekey" "\x0a" "disablekey" "\x09" "enablekey"
    "\x0d" "iskeydisabled" "\x0c" "iskeypressed" "\x0b" "getkeypress" "\x11" "getnumkeyspressed"
    "\x13" "getmousebuttonpress" "\x19" "getnummousebuttonspressed" "\x0a" "getkeyname" "\x0a" "getcontrol"
    "\x0d" "getaltcontrol" "\x0a" "setcontrol" "\x0a" "tapcontrol" "\x0b" "holdcontrol"
    "\x0e" "releasecontrol" "\x0e" "disablecontrol" "\x0d" "enablecontrol" "\x11" "iscontroldisabled"
    "\x10" "iscontrolpressed"};
static_assert(INPUT_COMMAND_NAMES.well_formed() && INPUT_COMMAND_NAMES.size() == 22);

}  // namespace ziz::game
