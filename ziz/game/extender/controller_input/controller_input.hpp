#pragma once
// Table entry 76: the emulated game pad (buttons, triggers, sticks and dead
// zones held, tapped, released and disabled by scripts), the player's view
// flags, and the auxiliary timers: named count-down timers per reference,
// read against the game clock.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult controller_input_commands(Game& game, const DispatchCall& call);

// The module's commands: the pad and timer commands, whose names are packed
// here, then the queries, whose names the queries' own header packs.
std::span<const ModuleCommand> controller_input_command_list();
extern const CommandNames CONTROLLER_INPUT_NAMES;

// The four-character record type of the form a clone chain ends at; none
// when the game data has no type for it.
std::optional<std::string> clone_record_type(const Game& game, FormId form);
// A new list array of the numbers under the keys 0, 1, 2 ...
script::ScriptValue new_number_array(Game& game, std::vector<double> numbers);

}  // namespace ziz::game
