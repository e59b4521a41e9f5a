#pragma once
// Table entry 53: the JIP LN commands on races, templates, faces, perks and
// a few record fields (activator prompts, load screens, animated-object
// idles), mostly through the record-edit overlay so that every later
// reader of the field sees the change.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/runs/form_predicates.hpp"

namespace ziz::snap {
struct PerkData;
}

namespace ziz::game {

script::CommandResult jip_race_face_commands(Game& game, const CommandContext& context, std::string_view name,
                                             bool explicit_receiver, FormId explicit_ref,
                                             std::optional<FormId> receiver,
                                             std::span<const script::ScriptValue> args);

// Record-kind tests on the form's own id, game data only.
FormTest is_load_screen_type_form(std::optional<FormId> form, const snap::GameData& data);
FormTest is_actor_template_form(std::optional<FormId> form, const snap::GameData& data);
// Whether the game data's perk table holds the id; run-time perk edits do not count.
FormTest is_perk_form(std::optional<FormId> form, const snap::GameData& data);

// The given cell, unchecked; else the player's (live, else placed), if any.
std::optional<FormId> cell_or_player_cell(std::optional<FormId> cell, const Game& game);

// Equips one unit of the item from the actor's stack whose condition (times
// the item's base health) is within 0.5 of the wanted health and, when
// matched, whose weapon mods are the variant; a negative health asks for no
// condition. Raises the unequip and equip events and refreshes the actor;
// `no_unequip` locks an item that stays worn.
void equip_item_with_data(Game& game, FormId actor, FormId item, double wanted_health, bool match_variant,
                          std::uint8_t variant, bool no_unequip);

// The names of the table's entry.
inline constexpr CommandNames JIP_RACE_FACE_NAMES{
    "\x07" "setrace" "\x0a" "oncellexit" "\x0b" "getanioidle" "\x0b" "setanioidle" "\x0b" "setbaseform"
    "\x0b" "setperkrank" "\x0b" "oncellenter" "\x0b" "getcellrefs" "\x0d" "equipitemdata"
    "\x0f" "copyfacegenfrom" "\x0f" "setequippeddata" "\x10" "getplayerregions" "\x10" "setvariablefloat"
    "\x11" "getanimobjectidle" "\x11" "setanimobjectidle" "\x11" "baseadditemhealth"
    "\x12" "getactivatorprompt" "\x12" "setactivatorprompt" "\x12" "lnsetactortemplate"
    "\x13" "setnthperkentryform" "\x14" "setloadscreentexture" "\x14" "setactortemplateflag"
    "\x15" "setnthperkentrystring" "\x17" "setnthperkentryfunction" "\x18" "getloadscreentypetextrgb"
    "\x18" "setloadscreentypetextrgb"};
static_assert(JIP_RACE_FACE_NAMES.well_formed());

}  // namespace ziz::game
