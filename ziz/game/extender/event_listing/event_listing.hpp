#pragma once
// Entry 89 of the module table: the extender's read-only commands over the
// registered event handlers, which list them as arrays or console lines and
// tell where one handler stands in its event's running order (priority
// descending, then registration order).

#include <array>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames EVENT_LISTING_NAMES{
    "\x10" "geteventhandlers" "\x11" "dumpeventhandlers" "\x13" "iseventhandlerfirst" "\x12" "iseventhandlerlast"
    "\x1e" "gethigherpriorityeventhandlers" "\x1d" "getlowerpriorityeventhandlers"};
static_assert(EVENT_LISTING_NAMES.well_formed());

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

script::CommandResult event_listing_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

}  // namespace ziz::game
