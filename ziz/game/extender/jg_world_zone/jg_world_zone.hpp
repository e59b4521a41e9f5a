#pragma once
// Table entry 27: JohnnyGuitar's worldspace encounter zones and map
// textures, colour packing, time played, location and region map names,
// recipes, equip and actor-effect types, body-part texts, explosion and
// projectile sounds, the weapons of a weapon mod, biped icons, face-gen
// model flags, camera shots (CAMS) and the alternate textures of weapon and
// armour models.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/jg_world_zone/jg_world_menu_state.hpp"

namespace ziz::game {

script::CommandResult jg_world_zone_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

// The alternate-texture subrecord of a form: MODS for a weapon, MODS, MO3S,
// MO2S or MO4S for armour model types 1 to 4 (looked up on the clone
// source); none for anything else.
std::optional<std::string_view> alt_texture_tag(const Game& game, FormId form, bool takes_type,
                                                std::optional<std::int64_t> type);
// The list a form shows for the tag: its own edit, its clone source's edit,
// the clone source's record, else nothing.
std::vector<AltTexture> alt_textures(const Game& game, FormId form, std::string_view tag);

inline constexpr CommandNames JG_WORLD_ZONE_NAMES{
    "\x0b" "getrgbcolor"
    "\x0c" "getworldzone" "\x0c" "setworldzone" "\x0c" "setequiptype"
    "\x0d" "gettimeplayed"
    "\x0f" "getlocationname"
    "\x10" "getalttexturesex" "\x10" "getregionmapname" "\x10" "setregionmapname" "\x10" "getweaponsformod"
    "\x11" "setexplosionsound" "\x11" "getformrecipesalt"
    "\x12" "getactoreffecttype" "\x12" "getcamerashotflags" "\x12" "setcamerashotflags"
    "\x12" "setarmoralttexture" "\x12" "setprojectilesound"
    "\x13" "getarmoralttextures" "\x13" "getfacegenmodelflag" "\x13" "setfacegenmodelflag"
    "\x13" "setbipediconpathalt" "\x13" "setweaponalttexture"
    "\x14" "getweaponalttextures"
    "\x15" "clearweaponalttexture"
    "\x16" "getbodyparttraitstring" "\x16" "getrecipecategoryflags"
    "\x17" "getworldspacemaptexture" "\x17" "setworldspacemaptexture"
    "\x19" "getcamerashottraitnumeric" "\x19" "setcamerashottraitnumeric"
    "\x1a" "getworldspaceencounterzone" "\x1a" "setworldspaceencounterzone"
    "\x1f" "getcamerashotimagespacemodifier" "\x1f" "setcamerashotimagespacemodifier"};
static_assert(JG_WORLD_ZONE_NAMES.well_formed());

}  // namespace ziz::game
