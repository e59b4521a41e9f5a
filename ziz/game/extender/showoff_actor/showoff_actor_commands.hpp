#pragma once
// The ShowOff plugin's actor-value names and damage, crippled limbs,
// creature, ammunition and ingestible fields, form-kind tests, encounter
// zones and its debug switch. Its setters write the record-edit overlay,
// never the plugin records.

#include <string>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The game's opcode list spells two of these IsLimbCrippled and
// IsWeaponMelee; the host lower-cases every name it looks up.
inline constexpr CommandNames SHOWOFF_ACTOR_NAMES{
    "\x09" "getavname" "\x11" "getactorvaluename" "\x0b" "getavdamage" "\x13" "getactorvaluedamage"
    "\x0e" "islimbcrippled" "\x13" "getnumcrippledlimbs" "\x19" "getcrippledlimbsasbitmask"
    "\x0a" "isactoralt" "\x0a" "isbaseform" "\x11" "isreferencecloned" "\x14" "getitemcanhavehealth"
    "\x0d" "isweaponmelee" "\x15" "isequippedweaponmelee" "\x16" "isequippedweaponranged"
    "\x11" "getequippedweapon" "\x0b" "getammoname" "\x0b" "setammoname" "\x15" "getcreaturefootweight"
    "\x17" "getcreatureturningspeed" "\x10" "setcreaturereach" "\x14" "setcreaturebasescale"
    "\x15" "setcreaturefootweight" "\x17" "setcreatureturningspeed" "\x19" "getingestibleconsumesound"
    "\x19" "setingestibleconsumesound" "\x0b" "getcellzone" "\x14" "getcellencounterzone"
    "\x0f" "getzonerespawns" "\x15" "modnumericgamesetting" "\x13" "getshowoffdebugmode"
    "\x13" "setshowoffdebugmode"};
static_assert(SHOWOFF_ACTOR_NAMES.well_formed() && SHOWOFF_ACTOR_NAMES.size() == 31);

// The script name of an actor value: the display name without its spaces,
// or the editor's own name for the eight codes that have one; empty from 77 on.
std::string av_script_name(std::uint16_t code);

script::CommandResult showoff_actor_data_commands(Game& game, const CommandContext& context, std::string_view name,
                                                  bool explicit_receiver, FormId explicit_ref,
                                                  std::optional<FormId> receiver,
                                                  std::span<const script::ScriptValue> args);

}  // namespace ziz::game
