#pragma once
// Table entry 69: JIP LN's leveled-list commands and the two vanilla ones
// that add actors to the game data's actor lists. A list is read as the
// game sees it now, changed as a private copy and stored back: into the
// world's edited copy when the world resolves the list, else into the
// game's own rewritten lists. Only the actor additions are saved.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

// The table's entry.
script::CommandResult nvse_leveled_commands(Game& game, const DispatchCall& call);

// Writes a changed copy of a list where its readers will find it; a list
// kept by the game re-resolves the placed leveled actors.
void store_leveled_list(Game& game, FormId list, const LeveledListView& copy);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_leveled_command_list();
extern const CommandNames NVSE_LEVELED_NAMES;

}  // namespace ziz::game
