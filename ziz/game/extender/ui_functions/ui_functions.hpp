#pragma once
// Table entry 85: the UI commands that read and write menu tiles by path
// (traits, injection, templates, unloading, clicks, the active tile, key
// taps). Failures answer fixed values, never error texts.

#include <cstdint>
#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult ui_functions_commands(Game& game, const DispatchCall& call);

// The module's commands, the tile commands then the MCM's, and the names of
// each packed from them.
std::span<const ModuleCommand> ui_functions_command_list();
extern const CommandNames UI_FUNCTION_NAMES;

// The click stamp from the dialogue state: 0 outside dialogue.
std::uint64_t dialogue_click_stamp(const Game& game);

}  // namespace ziz::game
