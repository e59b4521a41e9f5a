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

script::CommandResult jg_menu_misc_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

// Whether ToggleCombatMusic switched combat music off: one switch for the
// whole process, shared by every game and never saved.
bool combat_music_disabled();
void set_combat_music_disabled(bool disabled);

// The value of `key` in the section "main" of an INI text, ASCII case
// ignored; none when no key line gives it.
std::optional<std::string> ini_main_value(std::string_view text, std::string_view key);

inline constexpr CommandNames JG_MENU_MISC_NAMES{
    "\x07" "refaddr" "\x08" "asmbreak" "\x14" "isitembarterhiddenex" "\x0b" "exitgamealt"
    "\x0b" "rollcredits" "\x0b" "stopvatscam" "\x0e" "setcamerashake" "\x12" "sethudshudderpower"
    "\x12" "queuecinematictext" "\x12" "queueobjectivetext" "\x0c" "togglepipboy" "\x0c" "ismenupaused"
    "\x11" "togglecombatmusic" "\x14" "iscombatmusicenabled" "\x11" "togglelevelupmenu"
    "\x14" "islevelupmenuenabled" "\x14" "disablemenuarrowkeys" "\x13" "enablemenuarrowkeys"
    "\x14" "togglenthpipboylight" "\x18" "setviewmodelclipdistance" "\x18" "getviewmodelclipdistance"
    "\x0d" "setyieldtimer" "\x0d" "getyieldtimer" "\x0d" "setnilodlevel" "\x0d" "getnilodlevel"
    "\x2a" "setdisableplayercontrolshudvisibilityflags" "\x22" "getlocationspecificloadscreensonly"
    "\x10" "pushuiquesttotop" "\x10" "setuiupdatesound" "\x10" "hideitembarterex"
    "\x16" "setcustommapmarkericon" "\x16" "getcustommapmarkericon" "\x1d" "setcustomreputationchangeicon"
    "\x12" "toggledisablesaves" "\x0e" "getjohnnypatch" "\x12" "getdefaultheapsize" "\x08" "hsvtorgb"
    "\x08" "rgbtohsv"};
static_assert(JG_MENU_MISC_NAMES.well_formed());

}  // namespace ziz::game
