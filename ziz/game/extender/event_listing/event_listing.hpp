#pragma once
// Entry 89 of the module table: the extender's read-only commands over the
// registered event handlers, which list them as arrays or console lines and
// tell where one handler stands in its event's running order (priority
// descending, then registration order).

#include <array>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The events a script may ask about before any handler is registered.
inline constexpr std::array<std::string_view, 60> KNOWN_EVENT_NAMES{
    "onactivate", "onactorequip", "onequip", "onactorunequip", "onunequip", "onadd", "onclose", "onopen",
    "oncombatend", "ondeath", "ondrop", "onhit", "onhitwith", "onload", "onmagiceffecthit", "onmurder",
    "onpackagestart", "onpackagechange", "onpackagedone", "onreset", "onsell", "onstartcombat", "ontrigger",
    "ontriggerenter", "ontriggerleave", "onapplyimod", "onremoveimod", "onlockbroken", "onlockpicksuccess",
    "onlockpickbroken", "onterminalhacked", "onterminalhackfailed", "onrepair", "ondisable", "onenable",
    "loadgame", "postloadgame", "savegame", "newgame", "exitgame", "exittomainmenu", "qqq",
    "runtimescripterror", "deletegame", "renamegame", "renamenewgame", "deletegamename", "renamegamename",
    "renamenewgamename", "showoff:onadd", "showoff:onexplosionhit", "showoff:onpreactivate",
    "showoff:onprescriptedactivate", "showoff:onpreactivateinventoryitem",
    "showoff:onpreactivateinventoryitemalt", "showoff:onpovchange", "showoff:oncompleteobjective",
    "showoff:ondisplayobjective", "showoff:onweaponunholster", "showoff:onfireweapon"};

script::CommandResult event_listing_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> event_listing_command_list();
extern const CommandNames EVENT_LISTING_NAMES;

}  // namespace ziz::game
