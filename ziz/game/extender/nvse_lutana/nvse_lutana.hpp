#pragma once
// Table entry 8: the lutana and JIP LN commands of message times, time
// stamps, perks, effects, crosshair lists, notes, terminals, lock-outs and
// keys, and of recipes, casinos, challenges, zones, flags and record
// fields.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/base/os_time_zone.hpp"
#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The table entry: the explicit receiver, else the script's own reference.
script::CommandResult nvse_lutana_commands(Game& game, const DispatchCall& call);

// The module's commands, and every name of the entry packed from them.
std::span<const ModuleCommand> nvse_lutana_command_list();
extern const CommandNames NVSE_LUTANA_NAMES;

// "HH-MM-SS" of the local civil time at `now` in `zone`.
std::string time_stamp_text(std::chrono::sys_seconds now, const TimeZone& zone);

}  // namespace ziz::game
