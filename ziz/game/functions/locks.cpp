/*
 * Carries out script commands on the reference that calls them: each handler first requires that
 * reference, then reads or changes the sim's world or the game's own tables. Locking takes two
 * paths, since a terminal's lock is kept in game.terminal_locks while another reference carries
 * its lock in the sim's live state. Errors from the sim become script errors with the same
 * message. BINDINGS ties the handlers to their opcodes, and lock_functions hands that table out.
 */
#include "ziz/game/functions/locks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/functions/reference_cells.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/rules/group_requests.hpp"
#include "ziz/game/rules/reference_activation.hpp"
#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::int32_t MAX_TERMINAL_LEVEL = 5;
constexpr std::uint16_t BLOCK_ON_TRIGGER_ENTER = 26;

// A missing signature counts as no actor, so get_open_state then goes on to read the reference's
// open flag.
bool is_actor_signature(const std::optional<snap::Signature>& s) {
  constexpr std::array<snap::Signature, 4> ACTORS{{{'C', 'R', 'E', 'A'}, {'L', 'V', 'L', 'C'}, {'N', 'P', 'C', '_'},
                                                   {'L', 'V', 'L', 'N'}}};
  return s && std::ranges::find(ACTORS, *s) != ACTORS.end();
}

CallResult world_error(const sim::SimError& e) { return fail_text(e.message()); }

// For anything but a terminal the result is 0 when unlocked, 1 when locked and 2 when locked with
// a broken lock. A terminal gives whatever form_flag_lookup finds.
CallResult get_locked(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // A terminal out of the loaded cells shows no lock.
  if (is_terminal_ref(game, receiver))
    return CallValue::num(in_loaded_cell(game, receiver) ? form_flag_lookup(game, receiver) : 0);
  const auto locked = sim::ref_is_locked(game.sim, receiver);
  if (!locked) return world_error(locked.error());
  if (!*locked) return CallValue::num(0);
  // The broken set is keyed by the lock's holder, so the receiver goes through lock_holder first.
  // It is asked only once the lock is known to be on: a reference that has been unlocked reads 0
  // even if its lock is broken.
  return CallValue::num(game.locks.broken.contains(sim::lock_holder(game.sim, receiver)) ? 2 : 1);
}

CallResult lock(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Kept as a Result instead of being unwrapped, because the level may be left out.
  const Result<double> n = arg_number(args, 0);
  if (is_terminal_ref(game, receiver)) {
    // Converting before clamping keeps the clamp in whole numbers: 7 becomes 5, -3 becomes 0, and
    // no argument gives 0.
    const std::int32_t level = std::clamp(saturate_cast<std::int32_t>(n.value_or(0)), 0, MAX_TERMINAL_LEVEL);
    game.terminal_locks.insert_or_assign(receiver, TerminalLock{true, level});
    return CallValue::num(0);
  }
  std::optional<std::uint8_t> level;
  // Zero and a missing argument both leave the level empty, which below means keeping the level
  // already there. Lock 40, Unlock, Lock 0 therefore ends locked at 40. Too large a level is
  // capped, so 300 is stored as 255.
  if (n && *n != 0) level = saturate_cast<std::uint8_t>(*n);
  game.sim.lock_changes += 1;
  const auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return world_error(state.error());
  // A reference into the live state, so the assignments below change the world and not a copy.
  auto& held = (*state)->lock;
  // A reference that had no lock gets one here, at level 0 when none was given.
  if (!held) held = sim::RefLock{level.value_or(0), std::nullopt, true};
  held->locked = true;
  if (level) held->level = *level;
  return CallValue::num(0);
}

CallResult unlock(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  if (is_terminal_ref(game, receiver)) {
    // The entry is stored, not erased, because a script's unlock has to outrank the lock in the
    // terminal's record. Erasing it would let the record's lock show again.
    game.terminal_locks.insert_or_assign(receiver, TerminalLock{false, -1});
    return CallValue::num(0);
  }
  if (auto r = sim::unlock_ref(game.sim, receiver); !r) return world_error(r.error());
  return CallValue::num(0);
}

CallResult get_is_lock_broken(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  return CallValue::yes_no(game.locks.broken.contains(sim::lock_holder(game.sim, receiver)));
}

// Gives 0 for the player and other actors, which have no open state, 1 for open and 3 for closed.
CallResult get_open_state(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  if (receiver == PLAYER_REF) return CallValue::num(0);
  // A reference whose base can't be resolved is not treated as an actor; it falls through to the
  // world lookup, which reports an error if it doesn't know it.
  if (const std::optional<FormId> base = resolve_form_id(game, receiver);
      base && is_actor_signature(sim::form_signature(*game.sim.sim, *base)))
    return CallValue::num(0);
  const auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return world_error(state.error());
  return CallValue::num((*state)->open ? 1 : 3);
}

CallResult set_open_state(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Unlike the level of lock, this argument is required, and a call without it fails.
  const double open = ZIZ_TRY(arg_number(args, 0));
  if (auto r = play_open_close_anim(game, receiver, open != 0); !r) return std::unexpected(std::move(r).error());
  return CallValue::num(0);
}

CallResult get_default_open(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const auto open = sim::default_open_of(game.sim, receiver);
  if (!open) return world_error(open.error());
  return CallValue::yes_no(*open);
}

CallResult set_destroyed(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Without an argument the reference is destroyed; only an explicit 0 clears the flag. Going
  // through actor_entry_mut means the reference gets an entry if it has none.
  actor_entry_mut(game, receiver).destroyed = arg_number(args, 0).value_or(1) != 0;
  return CallValue::num(0);
}

CallResult get_destroyed(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Uses the read-only lookup so that asking makes no entry; no entry means not destroyed.
  const ActorEntry* entry = actor_entry(game, receiver);
  return CallValue::yes_no(entry != nullptr && entry->destroyed);
}

CallResult mark_for_delete(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Deletion is recorded twice, in the game's entry and in the sim's reference, so code that
  // changes one must keep the other in step.
  actor_entry_mut(game, receiver).marked_for_delete = true;
  if (auto r = sim::set_deleted(game.sim, receiver, true); !r) return world_error(r.error());
  return CallValue::num(0);
}

// The receiver is what gets used. Without an activator named, the one that
// started the running script, else the one that used the receiver last.
CallResult activate(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  std::optional<FormId> activator = arg_optional_form(args, 0);
  if (!activator) activator = call.action_ref;
  if (!activator)
    if (auto it = game.last_activators.find(receiver); it != game.last_activators.end()) activator = it->second;
  // All three choices came up empty: no argument, no action reference for the running script, and
  // no earlier user of the receiver.
  if (!activator) return fail_text("no action reference");
  // A disabled actor uses nothing; a world that cannot tell lets it.
  if (const std::optional<FormId> base = resolve_form_id(game, *activator);
      base && (has_record_type(game.data, *base, "CREA") || has_record_type(game.data, *base, "NPC_")))
    if (const auto enabled = sim::ref_enabled(game.sim, *activator); enabled && !*enabled) return CallValue::num(0);
  // A second argument of 0 or none at all selects Default; any other number selects RunBlocks.
  const ActivateMode mode = arg_number(args, 1).value_or(0) == 0 ? ActivateMode::Default : ActivateMode::RunBlocks;
  if (auto r = activate_reference(game, *activator, receiver, mode); !r) return std::unexpected(std::move(r).error());
  return CallValue::num(0);
}

CallResult enter_trigger(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId entering = ZIZ_TRY(arg_form(args, 0));
  // The entry is announced as a block event, then the receiver's own block is run. The entering
  // reference is passed to that block twice, as its argument and as the action reference; the
  // second is what lets a bare Activate inside the block find its activator.
  dispatch_block_event(game, BLOCK_ON_TRIGGER_ENTER, receiver, BlockArg::ref(entering));
  (void)run_ref_block(game, receiver, BLOCK_ON_TRIGGER_ENTER, BlockArg::ref(entering), true, entering);
  return CallValue::num(0);
}

CallResult get_linked_ref(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Reference id 0 stands for no linked reference, and get_parent_ref answers the same way.
  return CallValue::ref(linked_ref(game, receiver).value_or(0));
}

CallResult get_parent_ref(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::optional<sim::EnableLink> link = sim::enable_link(game.sim, receiver);
  return CallValue::ref(link ? link->parent : 0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x1005, get_locked},       FunctionBinding{0x1072, lock},
    FunctionBinding{0x1073, unlock},           FunctionBinding{0x120a, get_is_lock_broken},
    FunctionBinding{0x109d, get_open_state},   FunctionBinding{0x10d7, get_default_open},
    FunctionBinding{0x10cc, set_destroyed},    FunctionBinding{0x10cb, get_destroyed},
    FunctionBinding{0x11bb, mark_for_delete},  FunctionBinding{0x116b, get_linked_ref},
    FunctionBinding{0x1113, get_parent_ref},   FunctionBinding{0x11ba, enter_trigger},
    FunctionBinding{0x10dd, set_open_state},   FunctionBinding{0x100d, activate},
};

}  // namespace

// False when the base can't be resolved, so lock and its siblings then treat the reference as an
// ordinary one and leave any error to the sim.
bool is_terminal_ref(const Game& game, FormId reference) {
  const std::optional<FormId> base = resolve_form_id(game, reference);
  return base && terminal_record(game, *base) != nullptr;
}

// Ignores case but compares the whole name: setdefaultOPEN matches, SetDefaultOpenX does not.
bool is_set_default_open(std::string_view command) { return iequals(command, "SetDefaultOpen"); }

FunctionFamily lock_functions() { return BINDINGS; }

}  // namespace ziz::game
