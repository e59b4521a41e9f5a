#pragma once
// Entry 59 of the module table: the first module of the iteration plugin's
// commands. It records per-actor behaviour switches, key locks by owner,
// casino bans and challenge progress, the radio queue, the dialogue camera
// and view settings, menu tile watchers and texture overrides, and edits of
// race eyes, hair colour, creature combat skill, dialogue info flags and
// item mod flags. No command reports an error text: a failed one answers 0
// (or the null reference or the empty text for the radio track queries).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr std::size_t ITR1_NAME_COUNT = 59;

script::CommandResult nvse_itr1_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_itr1_command_list();
extern const CommandNames ITR1_PACKED_NAMES;

// Whether a radio file path may be queued: a ".wav", ".ogg" or ".mp3" file
// below the game's folder (no leading separator, no drive, no ".." part),
// judged trimmed and without case.
bool radio_path_ok(std::string_view path);

}  // namespace ziz::game
