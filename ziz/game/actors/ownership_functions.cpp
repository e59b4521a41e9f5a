/*
 * Implements the script functions that set, clear and compare owners, mark cells public, test the
 * player's region and set a few switches on actor entries. A handler reads its calling reference
 * and required arguments first, and a failure there returns before any state changes. Owners of
 * references live in the world's reference state, and those of cells in the game's form tables.
 * Setting or clearing an owner also drops the owner override and the prior ownership kept for the
 * same form, so that these do not outlast it.
 */
#include "ziz/game/actors/ownership_functions.hpp"

#include <array>
#include <optional>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

CallResult world_error(const sim::SimError& e) { return fail_text(e.message()); }

// A flag that reads as a number other than 0 (NaN included); a missing or
// unreadable one is set.
bool flag_or_set(CallArgs args, std::size_t i) {
  const Result<double> x = arg_number(args, i);
  return !x || *x != 0;
}

// Without an argument the owner is the player's base form. The form is stored just as given: an
// actor reference is not turned into its base here, though is_owner does so with its own argument.
CallResult set_ownership(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId owner = arg_optional_form(args, 0).value_or(PLAYER_BASE);
  const auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return world_error(state.error());
  (*state)->extra.owner = owner;
  // Reached only once the reference has been found, so a failed call keeps the override and the
  // prior ownership.
  game.owner_overrides.erase(receiver);
  game.prior_ownership.erase(receiver);  // a lasting owner is saved as it is
  return CallValue::num(0);
}

CallResult clear_ownership(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return world_error(state.error());
  (*state)->extra.owner.reset();
  game.owner_overrides.erase(receiver);
  game.prior_ownership.erase(receiver);
  return CallValue::num(0);
}

// An actor reference stands for its base; any other form for itself.
FormId compared_owner(const Game& game, std::optional<FormId> argument) {
  if (!argument || *argument == PLAYER_REF) return PLAYER_BASE;
  if (const std::optional<FormId> base = resolve_form_id(game, *argument)) {
    auto type = game.data.record_types.find(*base);
    if (type != game.data.record_types.end() &&
        (type->second == snap::Signature{'N', 'P', 'C', '_'} || type->second == snap::Signature{'C', 'R', 'E', 'A'}))
      return *base;
  }
  return *argument;
}

CallResult is_owner(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId owner = compared_owner(game, arg_optional_form(args, 0));
  const auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return world_error(state.error());
  // A reference without an owner equals no form, so the answer is no.
  return CallValue::yes_no((*state)->extra.owner == owner);
}

CallResult set_cell_ownership(Game& game, const ScriptCall&, CallArgs args) {
  const FormId cell = ZIZ_TRY(arg_form(args, 0));
  const FormId owner = args.size() >= 2 ? arg_optional_form(args, 1).value_or(PLAYER_BASE) : PLAYER_BASE;
  game.forms.cell_owners.insert_or_assign(cell, owner);
  game.owner_overrides.erase(cell);
  game.prior_ownership.erase(cell);
  return CallValue::num(0);
}

CallResult set_cell_public_flag(Game& game, const ScriptCall&, CallArgs args) {
  const FormId cell = ZIZ_TRY(arg_form(args, 0));
  // A flag of 0 is stored as false instead of removing the entry, so a cell made non-public
  // differs from one never set.
  game.forms.public_cells.insert_or_assign(cell, flag_or_set(args, 1));
  return CallValue::num(0);
}

CallResult is_player_in_region(Game& game, const ScriptCall&, CallArgs args) {
  const FormId region = ZIZ_TRY(arg_form(args, 0));
  return CallValue::yes_no(ZIZ_TRY(player_in_region(game, region)));
}

CallResult set_broadcast_state(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Read before the actor is touched, so a bad argument leaves the entry alone. NaN differs from 0
  // and so switches the state on.
  const double state = ZIZ_TRY(arg_number(args, 0));
  touch_actor(game, receiver);
  actor_entry_mut(game, receiver).broadcast = state != 0;
  return CallValue::num(0);
}

CallResult set_talking_activator_actor(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  touch_actor(game, receiver);
  ActorEntry& entry = actor_entry_mut(game, receiver);
  entry.talking_actor = arg_optional_form(args, 0);
  // Tells a call without an actor, which stores none, from no call at all.
  entry.talking_actor_set = true;
  return CallValue::num(0);
}

CallResult set_minimal_use(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const bool flag = flag_or_set(args, 0);
  touch_actor(game, receiver);
  actor_entry_mut(game, receiver).minimal_use = flag;
  return CallValue::num(0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1117, set_ownership},         FunctionBinding{0x118c, clear_ownership},
    FunctionBinding{0x1116, is_owner},              FunctionBinding{0x1119, set_cell_ownership},
    FunctionBinding{0x10bb, set_cell_public_flag},  FunctionBinding{0x1260, is_player_in_region},
    FunctionBinding{0x1264, is_player_in_region},   FunctionBinding{0x11d5, set_broadcast_state},
    FunctionBinding{0x1171, set_talking_activator_actor}, FunctionBinding{0x1228, set_minimal_use},
};

}  // namespace

Result<bool> player_in_region(const Game& game, FormId region) {
  auto record = game.data.regions.find(region);
  // An unknown region is an error even when the player is in no cell, because it is checked first.
  if (record == game.data.regions.end()) return fail("{} is not a region", form_label(game.data, region));
  std::optional<FormId> cell;
  std::array<float, 3> pos{};
  if (const sim::RefState* live = game.sim.live_ref(PLAYER_REF)) {
    cell = live->cell;
    pos = live->pos;
  } else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(PLAYER_REF)) {
    cell = placed->cell();
    pos = placed->pos;
  }
  // A player without a cell, or in a cell that has no worldspace, is in no region.
  if (!cell) return false;
  auto world = game.sim.world_data->cell_worldspaces.find(*cell);
  if (world == game.sim.world_data->cell_worldspaces.end()) return false;
  // A region that names no worldspace matches in any of them.
  if (record->second.world && *record->second.world != world->second) return false;
  // Only x and y count; height plays no part.
  return snap::region_contains(record->second, pos[0], pos[1]);
}

FunctionFamily ownership_functions() { return BINDINGS; }

}  // namespace ziz::game
