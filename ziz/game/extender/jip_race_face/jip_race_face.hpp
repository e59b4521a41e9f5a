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

script::CommandResult jip_race_face_commands(Game& game, const DispatchCall& call);
// The module's commands, and its names packed from them.
std::span<const ModuleCommand> jip_race_face_command_list();
extern const CommandNames JIP_RACE_FACE_NAMES;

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

}  // namespace ziz::game
