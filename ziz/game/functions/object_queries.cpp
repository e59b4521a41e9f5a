/*
 * Answers script calls about one reference's size, heading, lock, loading and holder, and changes
 * its scale. Handlers first settle which reference they were called on and fail the call if that
 * cannot be done, then read the simulated world, the actor entries or the loaded cells. Both scale
 * setters end in store_scale, which writes the live state, drops the actor entry's copy and logs
 * an event. Reads go through reference_scale, whose order of sources makes a stored scale win at
 * once. BINDINGS ties opcodes to the handlers.
 */
#include "ziz/game/functions/object_queries.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/functions/locks.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
// These bounds hold for mod_scale alone; set_scale may store a scale outside them.
constexpr double SMALLEST_MOD_SCALE = 0.5, LARGEST_MOD_SCALE = 2.0;

CallResult world_error(const sim::SimError& e) { return fail_text(e.message()); }

// Stores a new scale and records it: the actor entry's own scale gives way.
CallResult store_scale(Game& game, FormId receiver, double scale) {
  const auto state = sim::ref_mut(game.sim, receiver);
  // Failing here leaves everything as it was: no scale stored, no entry cleared, no event logged.
  if (!state) return world_error(state.error());
  (*state)->scale = static_cast<float>(scale);
  touch_actor(game, receiver);
  // reference_scale would prefer the live scale anyway; clearing the entry's leaves one holder of
  // the value.
  if (auto it = game.extra.find(receiver); it != game.extra.end()) it->second.scale.reset();
  game.moved.insert(receiver);
  // The event carries the double as given, while the live state holds it rounded to a float.
  record_event(game, event::ScaleChanged{scale, receiver});
  return CallValue::num(0);
}

CallResult get_scale(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  return CallValue::num(reference_scale(game, receiver));
}

CallResult set_scale(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const double x = ZIZ_TRY(arg_number(args, 0));
  // No upper limit but the largest 32-bit float: an infinite scale would be
  // written to the saved world as null and come back as NaN.
  constexpr double LARGEST_SCALE = std::numeric_limits<float>::max();
  // The cap comes before store_scale narrows to float, because a double beyond the float range has
  // no defined conversion. So 1e39 becomes the largest float, and -2 becomes 0.
  return store_scale(game, receiver, x > 0 ? std::min(x, LARGEST_SCALE) : 0.0);  // NaN gives 0
}

CallResult get_heading_angle(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId target = ZIZ_TRY(arg_form(args, 0));
  // The player skips the type test. Any other receiver must have a base of type NPC_ or CREA;
  // otherwise the answer is 0 and the target is not looked at.
  if (receiver != PLAYER_REF) {
    // An actor placed from a clone of an NPC or a creature has its source's type.
    const std::optional<FormId> base = resolve_form_id(game, receiver);
    auto type = base ? game.data.record_types.find(clone_source(game, *base)) : game.data.record_types.end();
    if (type == game.data.record_types.end() ||
        (type->second != snap::Signature{'N', 'P', 'C', '_'} && type->second != snap::Signature{'C', 'R', 'E', 'A'}))
      return CallValue::num(0);
  }
  const auto from = sim::ref_mut(game.sim, receiver);
  if (!from) return world_error(from.error());
  // Copied out before the second lookup, so nothing below depends on `from` still being valid
  // after ref_mut has run again.
  const float x = (*from)->pos[0], y = (*from)->pos[1], heading = (*from)->rot[2];
  const auto to = sim::ref_mut(game.sim, target);
  if (!to) return world_error(to.error());
  const float dx = (*to)->pos[0] - x, dy = (*to)->pos[1] - y;
  // With dx as the first argument, atan2 measures clockwise from +y, the same way as the heading.
  // A target at dx 10, dy 0 lies at 90; with a heading of 90 degrees the result is 0. The steps
  // below bring it into (-180, 180], so -270 becomes 90.
  double a = std::atan2(static_cast<double>(dx), static_cast<double>(dy)) * DEGREES_PER_RADIAN -
             static_cast<double>(heading) * DEGREES_PER_RADIAN;
  // Without this test a NaN or infinite heading or position would pass through fmod and both loops
  // and be returned as NaN.
  if (!std::isfinite(a)) return CallValue::num(0);
  // A huge heading ends in one step rather than in a long walk.
  a = std::fmod(a, 360.0);
  while (a > 180) a -= 360;
  while (a <= -180) a += 360;
  return CallValue::num(a);
}

CallResult get_lock_level(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  if (is_terminal_ref(game, receiver))
    return CallValue::num(in_loaded_cell(game, receiver) ? form_u32_lookup(game, receiver) : 0);
  const auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return world_error(state.error());
  // The level is reported whether or not the lock is still closed: a chest unlocked from level 30
  // still answers 30. No lock at all gives 0.
  const std::optional<sim::RefLock> lock = sim::ref_lock(game.sim, sim::lock_holder(game.sim, receiver));
  return CallValue::num(lock ? lock->level : 0);
}

CallResult has_loaded_3d(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::optional<FormId> cell = current_cell(game, receiver);
  // A disabled reference counts as not loaded even in a loaded cell, and one without a current
  // cell is ruled out before the cell is dereferenced.
  return CallValue::yes_no(ref_is_enabled(game, receiver) && cell && game.loaded_cells.contains(*cell));
}

CallResult get_container(Game&, const ScriptCall& call, CallArgs) {
  if (call.var_owner && call.var_owner->kind == OwnerKind::Item) return CallValue::ref(call.var_owner->holder());
  return CallValue::ref(0);
}

// GetInCell asked of the reference in argument 1, from the same script, so
// a co-op script finds the guests where it asks of the player.
CallResult get_in_cell_param(Game& game, const ScriptCall& call, CallArgs args) {
  // The call is const and belongs to the caller, so a copy gets the new receiver; get_in_cell then
  // sees argument 0 alone.
  ScriptCall of_reference = call;
  of_reference.receiver = ZIZ_TRY(arg_form(args, 1));
  return get_in_cell(game, of_reference, args.first(1));
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1018, get_scale},          FunctionBinding{0x113c, set_scale},
    FunctionBinding{0x1063, get_heading_angle},  FunctionBinding{0x1041, get_lock_level},
    FunctionBinding{0x122e, has_loaded_3d},      FunctionBinding{0x10cf, get_container},
    FunctionBinding{0x10e6, get_in_cell_param},
};

}  // namespace

double reference_scale(const Game& game, FormId reference) {
  // The test is whether a scale is present, not whether it is non-zero: a live scale of 0 is
  // returned as 0 and does not fall through to the next source.
  if (const sim::RefState* live = game.sim.live_ref(reference); live != nullptr && live->scale)
    return static_cast<double>(*live->scale);
  if (const ActorEntry* entry = actor_entry(game, reference); entry != nullptr && entry->scale) return *entry->scale;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference); placed != nullptr && placed->scale())
    return static_cast<double>(*placed->scale());
  return 1;
}

CallResult mod_scale(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const double change = ZIZ_TRY(arg_number(args, 0));
  // std::clamp would let a NaN through, so a change that is not finite stores nothing and logs
  // nothing.
  if (!std::isfinite(change)) return CallValue::num(0);
  // The bounds apply to the sum, so 1.8 + 0.5 ends at 2.0, and a reference set to 3.5 drops to 2.0
  // even for a change of 0.
  const double scale = std::clamp(reference_scale(game, receiver) + change, SMALLEST_MOD_SCALE, LARGEST_MOD_SCALE);
  return store_scale(game, receiver, scale);
}

FunctionFamily object_query_functions() { return BINDINGS; }

}  // namespace ziz::game
