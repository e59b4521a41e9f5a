#pragma once
// Table entry 29: JohnnyGuitar's interface commands. Requests and queues for
// the front end (leave the game, credits, camera shake, cinematic and
// objective texts), Pip-Boy menus and lights, map-marker and reputation
// icons, barter hiding, the view-model clip distance, a yield timer, the LOD
// level, colour conversions and two configuration-file readers.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult jg_menu_misc_commands(Game& game, const DispatchCall& call);

// Whether ToggleCombatMusic switched combat music off: one switch for the
// whole process, shared by every game and never saved.
bool combat_music_disabled();
void set_combat_music_disabled(bool disabled);

// The value of `key` in the section "main" of an INI text, ASCII case
// ignored; none when no key line gives it.
std::optional<std::string> ini_main_value(std::string_view text, std::string_view key);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> jg_menu_misc_command_list();
extern const CommandNames JG_MENU_MISC_NAMES;

}  // namespace ziz::game
