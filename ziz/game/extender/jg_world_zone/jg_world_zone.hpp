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

script::CommandResult jg_world_zone_commands(Game& game, const DispatchCall& call);

// The alternate-texture subrecord of a form: MODS for a weapon, MODS, MO3S,
// MO2S or MO4S for armour model types 1 to 4 (looked up on the clone
// source); none for anything else.
std::optional<std::string_view> alt_texture_tag(const Game& game, FormId form, bool takes_type,
                                                std::optional<std::int64_t> type);
// The list a form shows for the tag: its own edit, its clone source's edit,
// the clone source's record, else nothing.
std::vector<AltTexture> alt_textures(const Game& game, FormId form, std::string_view tag);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> jg_world_zone_command_list();
extern const CommandNames JG_WORLD_ZONE_NAMES;

}  // namespace ziz::game
