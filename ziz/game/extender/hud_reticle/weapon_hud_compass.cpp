/*
 * Answers script commands that draw or holster an actor's weapon, read the aiming reticle and the
 * compass's hostiles, and manage HUD visibility and corner messages. A single table ties each name
 * to its function, and both the packed name list and the dispatch entry point work from it.
 * Drawing and holstering change some game state at once and also record a change due at a later
 * tick, with at most one pending per actor. Reticle commands read the state kept with the physics,
 * while the hostile queries ask compass_hostiles anew on each call.
 */
#include "ziz/game/extender/hud_reticle/weapon_hud_compass.hpp"

#include <cmath>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/note_messages.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/rules/action_events.hpp"
#include "ziz/game/runs/physics_state.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;

// Nothing in this game reads the draw log back: it keeps at least the
// newest 4,096 draws and holsters and at most twice that, so that a script
// drawing a weapon every frame holds no growing memory.
constexpr std::size_t WEAPON_STATE_LOG_KEPT = 4096;

// Trimming waits until the log reaches 8,192 entries and then drops the oldest 4,096 in one go.
// Erasing from the front of the log on every call would shift the whole log each time.
void log_weapon_state(DataModuleState& state, FormId actor, bool drawn) {
  auto& log = state.weapon_state_log;
  log.emplace_back(actor, drawn ? 1 : 0);
  if (log.size() >= 2 * WEAPON_STATE_LOG_KEPT)
    log.erase(log.begin(), log.end() - static_cast<std::ptrdiff_t>(WEAPON_STATE_LOG_KEPT));
}

// A null result means the argument is absent or not a number, which lets callers tell that apart
// from a passed 0. The pointer refers into the caller's arguments and must not outlive them.
const double* number_at(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_num() ? &args[i].as_num()->value : nullptr;
}

void set_weapon_out(Game& game, FormId actor, std::span<const ScriptValue> args) {
  const double* arg = number_at(args, 0);
  // Only a number equal to 0 holsters. A missing argument, a non-number, 0.5 and NaN all draw.
  const bool drawn = !(arg != nullptr && *arg == 0);
  if (drawn) {
    // The actor is listed before the handlers run, so a handler already sees the weapon as out.
    // Handlers run inside this call, and any pending change they make for this actor is replaced
    // by the one stored below.
    game.scripted_weapon_out.insert(actor);
    fire_on_weapon_unholster(game, actor);
  } else {
    game.scripted_weapon_out.erase(actor);
    game.unholster_guard.erase(actor);
  }
  DataModuleState& state = data_modules_state(game);
  // A newer call overwrites the pending change and starts the delay again. At tick 100 the change
  // falls due at tick 112.
  state.weapon_state_changes.insert_or_assign(
      actor, WeaponStateChange{game.tick + WEAPON_STATE_DELAY_FRAMES, static_cast<std::uint8_t>(drawn ? 1 : 0), 0});
  log_weapon_state(state, actor, drawn);
}

void holster_weapon(Game& game, FormId actor) {
  // Unlike setting the weapon in, this takes effect on the actor's entry at once and leaves the
  // scripted draw in force.
  actor_entry_mut(game, actor).weapon_out = false;
  game.unholster_guard.erase(actor);
  DataModuleState& state = data_modules_state(game);
  // The pending change goes first, so that without a scripted draw nothing brings the weapon out
  // later.
  state.weapon_state_changes.erase(actor);
  log_weapon_state(state, actor, false);
  // A scripted draw outlasts the holster: a new draw is set for 12 frames on. Its last field is 1,
  // where set_weapon_out writes 0.
  if (game.scripted_weapon_out.contains(actor))
    state.weapon_state_changes.insert_or_assign(actor,
                                                WeaponStateChange{game.tick + WEAPON_STATE_DELAY_FRAMES, 1, 1});
}

CommandResult reticle_pos(Game& game) {
  const ReticleState& r = physics_state(game).reticle_state;
  // Written as a negated comparison so that a NaN distance is rejected too. Refusal answers array
  // id 0, not a new empty array.
  if (!(r.distance <= 50000) || r.kind == 0 || r.kind == 2) return CommandResult{ScriptValue::array(0)};
  std::vector<ScriptValue> xyz;
  // The point lies on the aiming ray: origin (1, 2, 3), direction (1, 0, 0) and distance 10 give
  // (11, 2, 3).
  for (std::size_t i = 0; i < 3; ++i) xyz.push_back(ScriptValue::num(r.origin[i] + r.distance * r.direction[i]));
  return CommandResult{new_array_from_values(game, std::move(xyz))};
}

CommandResult reticle_limb(const Game& game, std::span<const ScriptValue> args) {
  const ReticleState& r = physics_state(game).reticle_state;
  if (r.kind == 2) return number(-1);
  const double* m_arg = number_at(args, 0);
  const double m = m_arg != nullptr ? *m_arg : 0;
  // Without a positive limit, any kind that gets this far qualifies. With one, the hit must be
  // within it and of an odd kind: at distance 10 a limit of 5 fails and 10 passes. A NaN limit
  // fails both tests.
  const bool qualifies = m <= 0 || (m >= r.distance && r.kind % 2 == 1);
  return number(qualifies && r.limb ? *r.limb : -1);
}

CommandResult set_weapon_out_command(Game& game, const DispatchCall& call) {
  set_weapon_out(game, call.receiver.value_or(PLAYER_REF), call.args);
  return number(0);
}

CommandResult holster_weapon_command(Game& game, const DispatchCall& call) {
  holster_weapon(game, call.receiver.value_or(PLAYER_REF));
  return number(0);
}

CommandResult get_reticle_pos(Game& game, const DispatchCall&) { return reticle_pos(game); }

CommandResult get_reticle_target_limb(Game& game, const DispatchCall& call) { return reticle_limb(game, call.args); }

CommandResult get_hud_shudder_power(Game&, const DispatchCall&) { return number(0); }

CommandResult get_hud_visibility_override(Game& game, const DispatchCall&) {
  // The lookup may find no module state, and the answer is then 0.
  const DataModuleState* side = game.modules.find<DataModuleState>();
  return number(side != nullptr ? side->hud_visibility_override : 0);
}

CommandResult set_hud_visibility_override(Game& game, const DispatchCall& call) {
  const double* v = number_at(call.args, 0);
  // The number is first clamped to a signed 64-bit integer and then cut to its low 32 bits,
  // because converting a negative double straight to unsigned is undefined. So -1 is stored as
  // 4294967295. No number sets the low 17 bits, 131071.
  data_modules_state(game).hud_visibility_override =
      v != nullptr ? static_cast<std::uint32_t>(saturate_cast<std::int64_t>(*v)) : 0x1FFFF;
  return number(0);
}

CommandResult clear_message_queue(Game& game, const DispatchCall&) {
  DataModuleState& state = data_modules_state(game);
  state.queued_corner_messages = 0;
  ++state.message_queue_clears;
  state.message_queue_cleared = true;
  // The event log's length marks where in it the clear happened; later events have an index at or
  // past this value.
  state.message_queue_cleared_at = game.event_log.size();
  note_messages(game).pending_note_messages.clear();
  return number(0);
}

CommandResult get_num_queued_corner_messages(Game& game, const DispatchCall&) {
  const DataModuleState* side = game.modules.find<DataModuleState>();
  return number(side != nullptr ? static_cast<double>(side->queued_corner_messages) : 0);
}

CommandResult get_compass_targets(Game& game, const DispatchCall&) {
  return CommandResult{new_array_from_values(game, {})};
}

CommandResult get_compass_hostiles(Game& game, const DispatchCall&) {
  std::vector<ScriptValue> refs;
  for (const auto& [id, distance] : compass_hostiles(game)) refs.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(refs))};
}

CommandResult get_num_compass_hostiles(Game& game, const DispatchCall& call) {
  const std::vector<std::pair<FormId, float>> hostiles = compass_hostiles(game);
  const double* m_arg = number_at(call.args, 0);
  const double m = m_arg != nullptr ? *m_arg : 0;
  // A missing, zero or negative limit counts every hostile, including one whose distance is NaN.
  // Under a positive limit a NaN distance fails the comparison and is left out.
  if (m <= 0) return number(static_cast<double>(hostiles.size()));
  double count = 0;
  for (const auto& [id, distance] : hostiles)
    if (static_cast<double>(distance) <= m) ++count;
  return number(count);
}

CommandResult get_nearest_compass_hostile(Game& game, const DispatchCall&) {
  const std::vector<std::pair<FormId, float>> hostiles = compass_hostiles(game);
  // This relies on compass_hostiles putting the nearest first. With no hostiles the answer is the
  // null reference.
  return CommandResult{ScriptValue::ref(hostiles.empty() ? 0 : hostiles.front().first)};
}

// A command is added here alone: the names, the list and the dispatch all follow from this table.
constexpr ModuleCommand COMMANDS[] = {
    {"setweaponout", set_weapon_out_command},
    {"holsterweapon", holster_weapon_command},
    {"getreticlepos", get_reticle_pos},
    {"getreticletargetlimb", get_reticle_target_limb},
    {"gethudshudderpower", get_hud_shudder_power},
    {"gethudvisibilityoverride", get_hud_visibility_override},
    {"sethudvisibilityoverride", set_hud_visibility_override},
    {"clearmessagequeue", clear_message_queue},
    {"getnumqueuedcornermessages", get_num_queued_corner_messages},
    {"getcompasstargets", get_compass_targets},
    {"getcompasshostiles", get_compass_hostiles},
    {"getnumcompasshostiles", get_num_compass_hostiles},
    {"getnearestcompasshostile", get_nearest_compass_hostile},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// Being constinit, the names are ready before any run-time initializer of another source file
// could read them.
constinit const CommandNames WEAPON_HUD_COMPASS_NAMES = PACKED.names();

std::span<const ModuleCommand> weapon_hud_compass_command_list() { return COMMANDS; }

CommandResult weapon_hud_compass_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
