#pragma once
// Table entry 43: JIP LN's commands on weathers, climates, ammunition and
// its effects, projectiles, explosions, impact data and armour. Record
// fields go to the record-edit overlay; the lists that replace a record's
// own and the game-wide overrides live in the game's module store.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult ammo_impact_commands(Game& game, const CommandContext& context, std::string_view name,
                                           bool explicit_receiver, FormId explicit_ref,
                                           std::optional<FormId> receiver,
                                           std::span<const script::ScriptValue> args);

inline constexpr CommandNames AMMO_IMPACT_NAMES{
    "\x11" "getweathertexture" "\x11" "setweathertexture" "\x1c" "getweatherprecipitationmodel"
    "\x1c" "setweatherprecipitationmodel" "\x20" "setweathertransitiontimeoverride"
    "\x15" "climateaddweathertype" "\x18" "climateremoveweathertype" "\x13" "setammotraitnumeric"
    "\x19" "setammoeffecttraitnumeric" "\x0d" "addammoeffect" "\x10" "removeammoeffect"
    "\x11" "setammoprojectile" "\x0d" "setammocasing" "\x19" "setprojectiletraitnumeric"
    "\x12" "setprojectilelight" "\x18" "setprojectilemuzzleflash" "\x18" "setexplosiontraitnumeric"
    "\x12" "getimpactdatatrait" "\x19" "setimpactdatatraitnumeric" "\x16" "setimpactdatatraitform"
    "\x10" "setimpactdataset" "\x15" "getimpactmaterialtype" "\x15" "setimpactmaterialtype"
    "\x0d" "getarmorclass" "\x05" "getac" "\x0d" "setarmorclass" "\x0b" "setarmorrct"
    "\x18" "setarmorconditionpenalty" "\x1a" "setdamagetoarmormaxpercent"};
static_assert(AMMO_IMPACT_NAMES.well_formed());

}  // namespace ziz::game
