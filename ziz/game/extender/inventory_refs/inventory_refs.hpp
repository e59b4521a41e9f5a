#pragma once
// Table entry 19: inventory references (an item inside a container as a
// temporary reference) copied, moved, equipped and repaired; item health;
// the ammunition of equipped weapons; and reference ids, age classes,
// quest-item and playable flags, head parts, leveled-list members, the
// loaded grid, heading angles and the reset of a script's variables.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult inventory_ref_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

inline constexpr CommandNames INVENTORY_REF_NAMES{
    "\x0d" "createtempref" "\x06" "copyir" "\x09" "copyiralt" "\x0a" "removemeir" "\x07" "equipme"
    "\x09" "unequipme" "\x0a" "equipitem2" "\x10" "getcurrenthealth" "\x10" "setcurrenthealth"
    "\x18" "getequippedcurrenthealth" "\x18" "setequippedcurrenthealth" "\x0f" "hasammoequipped"
    "\x13" "getweaponcanuseammo" "\x1b" "getequippedweaponcanuseammo" "\x1d" "getequippedweaponusesammolist"
    "\x14" "isequippedammoinlist" "\x14" "getplayercurrentammo" "\x1a" "getplayercurrentammorounds"
    "\x08" "buildref" "\x0a" "getselfalt" "\x0b" "getageclass" "\x0c" "setquestitem" "\x0d" "setisplayable"
    "\x0c" "getheadparts" "\x12" "getlevcreaturerefs" "\x13" "getlevcharacterrefs" "\x09" "getingrid"
    "\x0f" "getingridincell" "\x10" "getlocalrefindex" "\x10" "getheadinganglex" "\x11" "resetallvariables"
    "\x0e" "getgridstoload" "\x0e" "comparescripts"};
static_assert(INVENTORY_REF_NAMES.well_formed() && INVENTORY_REF_NAMES.size() == 33);

// The ammunition a weapon's NAM0 names: the members of a form list, or the
// one form.
std::vector<FormId> weapon_ammo_list(const Game& game, FormId weapon);

}  // namespace ziz::game
