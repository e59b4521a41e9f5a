// Edits of the world and its forms that scripts make: zone respawns, the
// kill-quest-update counter, merchant containers and the activation sound.

#include "ziz/game/ai/factions.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/faction_functions.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// Stored in a zone override's never_resets in place of a yes or no, so that the override no longer
// decides and the world's value is used.
constexpr std::uint8_t OVERRIDE_UNSET = 2;
constexpr std::uint16_t FACTION_TRACKS_CRIME = 0x100;

// The world's flag decides from now on: an override the zone has is unset,
// and none is made.
CallResult set_zone_respawns(Game& game, const ScriptCall&, CallArgs args) {
  const FormId zone = ZIZ_TRY(arg_form(args, 0));
  // Both parameters are read before the first write, so a call without the number changes nothing.
  const double flag = ZIZ_TRY(arg_number(args, 1));
  game.sim.zone_respawns.insert_or_assign(zone, is_on(flag));
  // Uses find, not operator[], because indexing would create an override for a zone that has none.
  if (auto it = game.zone_overrides.find(zone); it != game.zone_overrides.end()) it->second.never_resets = OVERRIDE_UNSET;
  return ZERO;
}

CallResult kill_quest_updates(Game& game, const ScriptCall&, CallArgs) {
  game.kill_quest_updates += 1;
  return ZERO;
}

// Only a persistent placed reference can hold a merchant's stock.
CallResult set_merchant_container(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId actor = ZIZ_TRY(required_calling_ref(call));
  const FormId container = ZIZ_TRY(arg_form(args, 0));
  // Without world data nothing counts as placed, and the call ends quietly with zero, as it does
  // for a reference that is not persistent. This comes before actor_entry_mut so that a rejected
  // container does not leave the actor with a new entry.
  const snap::PlacedRef* placed = game.sim.world_data ? game.sim.world_data->placed_ref(container) : nullptr;
  if (placed == nullptr || !placed->is_persistent()) return ZERO;
  ActorEntry& e = actor_entry_mut(game, actor);
  e.merchant_container = container;
  // Setting a container undoes an earlier clearing, so the two fields must change together.
  e.merchant_container_cleared = false;
  return ZERO;
}

CallResult set_no_activation_sound(Game& game, const ScriptCall&, CallArgs args) {
  FormId sound = 0;
  // A text argument is looked up as an editor ID, and an unknown one is an error. Anything else,
  // an empty argument list included, goes to arg_form, which supplies the error. The type of the
  // form is not checked.
  if (!args.empty() && std::holds_alternative<CallArg::Text>(args[0].v)) {
    const std::string& name = std::get<CallArg::Text>(args[0].v).text;
    const std::optional<FormId> found = form_by_editor_id(game.data, name);
    if (!found) return fail("no form has the editor ID {}", name);
    sound = *found;
  } else {
    sound = ZIZ_TRY(arg_form(args, 0));
  }
  game.player.no_activation_sound = sound;
  return ZERO;
}

// An interior's name comes from a message from now on; exteriors are named
// by their worldspace.
CallResult set_cell_full_name(Game& game, const ScriptCall&, CallArgs args) {
  const FormId cell = ZIZ_TRY(arg_form(args, 0));
  const FormId message = ZIZ_TRY(arg_form(args, 1));
  // With no world data this refusal is skipped and the cell is taken as an interior. Both refusals
  // come before the erase below, so a refused call keeps the saved name.
  if (game.sim.world_data != nullptr && is_exterior_cell(*game.sim.world_data, cell))
    return fail("{} is an exterior cell: SetCellFullName refused", form_label(game.data, cell));
  if (message_record(game, message) == nullptr) return fail("{} is not a message", form_label(game.data, message));
  game.forms.saved_names.erase(cell);
  game.name_messages.insert_or_assign(cell, message);
  return ZERO;
}

CallResult set_faction_reaction(Game& game, const ScriptCall&, CallArgs args) {
  const FormId faction = ZIZ_TRY(arg_form(args, 0));
  const FormId other = ZIZ_TRY(arg_form(args, 1));
  const double reaction = ZIZ_TRY(arg_number(args, 2));
  // One direction only: the reaction of other to faction is a separate entry. The cast cuts the
  // fraction and clamps, so -2.7 is stored as -2 and 1e30 as the largest int64.
  game.forms.faction_reactions[faction].insert_or_assign(other, saturate_cast<std::int64_t>(reaction));
  // Relations computed from the old reaction would outlive it.
  clear_cached_relations(game);
  return ZERO;
}

CallResult set_last_ext_door_activated(Game& game, const ScriptCall&, CallArgs args) {
  game.last_exterior_door = ZIZ_TRY(arg_form(args, 0));
  return ZERO;
}

// The player stops being an enemy of the actor's crime-tracking factions.
CallResult clear_actors_factions_player_enemy_flag(Game& game, const ScriptCall&, CallArgs args) {
  const FormId actor = ZIZ_TRY(arg_form(args, 0));
  for (FormId faction : actor_factions(game, actor)) {
    // With flags 0x100 the bit is set and the enmity goes; with 0x1 it is not, and the player
    // stays that faction's enemy.
    if ((faction_flags_of(game, faction) & FACTION_TRACKS_CRIME) != 0) clear_player_enmity(game, faction);
  }
  clear_cached_relations(game);
  return ZERO;
}

CallResult set_location_specific_load_screens_only(Game& game, const ScriptCall&, CallArgs args) {
  game.player.location_load_screens_only = is_on(ZIZ_TRY(arg_number(args, 0)));
  return ZERO;
}

CallResult clear_no_activation_sound(Game& game, const ScriptCall&, CallArgs) {
  // Leaves the optional empty, which is not the same as holding form 0.
  game.player.no_activation_sound.reset();
  return ZERO;
}

constexpr FunctionBinding WORLD_EDIT_FUNCTIONS[] = {
    {0x11EA, set_zone_respawns},
    {0x1231, kill_quest_updates},
    {0x11B7, set_merchant_container},
    {0x11FC, set_no_activation_sound},
    {0x11FD, clear_no_activation_sound},
    {0x111B, set_cell_full_name},
    {0x10A8, set_faction_reaction},
    {0x1230, set_last_ext_door_activated},
    {0x11CA, clear_actors_factions_player_enemy_flag},
    {0x1200, set_location_specific_load_screens_only},
};

}  // namespace

// A cell counts as exterior exactly when a worldspace is found for it.
bool is_exterior_cell(const snap::WorldData& world, FormId cell) { return sim::cell_worldspace(world, cell).has_value(); }

FunctionFamily world_edit_functions() { return WORLD_EDIT_FUNCTIONS; }

}  // namespace ziz::game
