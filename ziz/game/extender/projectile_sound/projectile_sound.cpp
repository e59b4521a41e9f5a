/*
 * Answers script commands on live projectiles and on sounds, each group with its own command
 * table. A projectile command turns its receiver into a LiveShot: one module's state decides
 * whether the reference is live and names its weapon, another's holds the values set for it.
 * Getters read that snapshot, while setters change the copy and must call store to keep the
 * change. The sound commands leave the receiver alone and take the sound from their first
 * argument.
 */
#include "ziz/game/extender/projectile_sound/projectile_sound.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_shared/sound_players.hpp"
#include "ziz/game/extender/nvse_jip14/jip14_state.hpp"
#include "ziz/game/json/shape.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;

using readers::ref_arg;
// Null means the argument is missing or is not a number, so callers need only one test.
const ScriptValue::Num* num_arg(Args args, std::size_t i) { return i < args.size() ? args[i].as_num() : nullptr; }

// True is a number that is not +0 (so -0 counts), a reference or array
// other than 0, or a non-empty text.
bool set_value(Args args) {
  // With the third argument left out the value is false, so setsoundflag given just a sound and a
  // bit clears that bit.
  if (args.size() < 3) return false;
  const ScriptValue& v = args[2];
  if (const ScriptValue::Num* n = v.as_num()) return std::bit_cast<std::uint64_t>(n->value) != 0;
  if (const ScriptValue::Ref* r = v.as_ref()) return r->id != 0;
  if (const ScriptValue::Array* a = v.as_array()) return a->id != 0;
  if (const ScriptValue::Str* s = v.as_str()) return !s->text.empty();
  return false;
}

// A live projectile reference: the weapon that fired it and the values the
// commands keep for it (the defaults until one is set).
struct LiveShot {
  FormId ref = 0;
  FormId weapon = 0;
  // This is a copy of the stored values; changing it has no effect on the game until store runs.
  ProjectileRefState values;
};

// The call's receiver as a live projectile; none when it is not one.
std::optional<LiveShot> live_shot(const Game& game, const DispatchCall& call) {
  // Being listed here is what makes a reference live. Values stored for a reference that is no
  // longer listed are not reached.
  const auto& projectiles = jip14_state(game).projectiles;
  const auto live = call.receiver ? projectiles.find(*call.receiver) : projectiles.end();
  if (live == projectiles.end()) return std::nullopt;
  LiveShot shot{*call.receiver, live->second.weapon, {}};
  // The lookup uses find on a const game, so reading a projectile never creates module state or an
  // entry for it.
  if (const JipModuleState* side = game.modules.find<JipModuleState>())
    if (auto it = side->projectile_refs.find(*call.receiver); it != side->projectile_refs.end())
      shot.values = it->second;
  return shot;
}

// Writes the whole set of values back, including those the command did not touch, so shot must
// come from a fresh live_shot. The weapon is not stored, as it belongs to the other module's
// entry.
void store(Game& game, const LiveShot& shot) {
  jip_state(game).projectile_refs.insert_or_assign(shot.ref, shot.values);
}

// A getter on a live projectile; a reference that is not one answers 0, or
// the null reference for a command answering a reference.
template <bool ANSWERS_REF, class Read>
CommandResult read_shot(const Game& game, const DispatchCall& call, Read read) {
  // The liveness test sits here once, so the Read callbacks can take a valid shot for granted.
  const std::optional<LiveShot> shot = live_shot(game, call);
  if (!shot) return ANSWERS_REF ? reference(0) : number(0);
  return read(*shot);
}

CommandResult get_damage(Game& game, const DispatchCall& call) {
  return read_shot<false>(game, call, [](const LiveShot& s) { return number(s.values.damage); });
}

CommandResult get_speed_mult(Game& game, const DispatchCall& call) {
  return read_shot<false>(game, call, [](const LiveShot& s) { return number(s.values.speed_mult); });
}

// The damage or the speed factor, as the float the projectile keeps.
template <float ProjectileRefState::*FIELD>
CommandResult set_shot_value(Game& game, const DispatchCall& call) {
  // Answers 0 whether or not anything was set: a dead reference or a non-numeric argument leaves
  // the stored values as they were.
  std::optional<LiveShot> shot = live_shot(game, call);
  if (!shot) return number(0);
  if (const ScriptValue::Num* n = num_arg(call.args, 0)) {
    // The number is narrowed to a float before it is kept, so setting 0.1 reads back as about
    // 0.100000001.
    shot->values.*FIELD = shape::to_f32(n->value);
    store(game, *shot);
  }
  return number(0);
}

CommandResult get_source(Game& game, const DispatchCall& call) {
  return read_shot<true>(game, call, [](const LiveShot& s) { return reference(s.values.source); });
}

CommandResult set_source(Game& game, const DispatchCall& call) {
  std::optional<LiveShot> shot = live_shot(game, call);
  if (!shot) return number(0);
  // Without a readable reference the old source stays; nothing is stored.
  if (const std::optional<FormId> source = ref_arg(call.args, 0)) {
    shot->values.source = *source;
    store(game, *shot);
  }
  return number(0);
}

CommandResult get_weapon(Game& game, const DispatchCall& call) {
  return read_shot<true>(game, call, [](const LiveShot& s) { return reference(s.weapon); });
}

CommandResult get_lifetime(Game& game, const DispatchCall& call) {
  return read_shot<false>(game, call, [](const LiveShot& s) { return number(s.values.lifetime); });
}

CommandResult get_distance(Game& game, const DispatchCall& call) {
  return read_shot<false>(game, call, [](const LiveShot& s) { return number(s.values.distance); });
}

// An impact state of 2 is a projectile that hit nothing.
CommandResult get_impact_ref(Game& game, const DispatchCall& call) {
  return read_shot<true>(game, call, [](const LiveShot& s) {
    // The stored impact reference is hidden, not cleared, while the state is 2.
    return reference(s.values.impact_state == 2 ? 0 : s.values.impact_ref);
  });
}

CommandResult get_impact_material(Game& game, const DispatchCall& call) {
  return read_shot<false>(game, call, [](const LiveShot& s) {
    const ProjectileRefState& p = s.values;
    // The material is given only when the low bit of the state is set: states 1 and 3 answer it, 0
    // and 2 answer -1. The -1 keeps "no impact" apart from material 0.
    return number(p.impact_state != 2 && (p.impact_state & 1) != 0 ? p.impact_material : -1);
  });
}

CommandResult is_sound_playing(Game& game, const DispatchCall& call) {
  const std::optional<FormId> sound = ref_arg(call.args, 0);
  if (!sound) return number(0);
  // The source is optional: when it is missing an empty value goes to any_playing, and the call is
  // not refused.
  const std::optional<FormId> source = ref_arg(call.args, 1);
  return number(game.sound_instances.any_playing(*sound, source, game.tick, game.time) ? 1 : 0);
}

CommandResult get_sound_players(Game& game, const DispatchCall& call) {
  const std::optional<FormId> sound = ref_arg(call.args, 0);
  if (!sound) return number(0);
  const std::vector<const SoundInstance*> players = game.sound_instances.playing(*sound, game.tick, game.time);
  // The work is charged by the number of players before the list is built; when the budget
  // refuses, the answer is 0 and no array is made.
  if (!charge_work(game, players.size())) return number(0);
  std::vector<ScriptValue> sources;
  for (const SoundInstance* player : players) {
    // A player without an emitter is listed as the null reference.
    const ScriptValue source = ScriptValue::ref(player->emitter.value_or(0));
    // Only neighbours are compared, so repeats are dropped only when they stand together: emitters
    // A, A, B, A give A, B, A.
    if (sources.empty() || sources.back() != source) sources.push_back(source);
  }
  // Nothing playing answers the number 0, not an empty array, so a script must be ready for either
  // type.
  if (sources.empty()) return number(0);
  return CommandResult{new_array_from_values(game, std::move(sources))};
}

CommandResult stop_sound(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> sound = ref_arg(call.args, 0)) stop_sound_players(game, *sound, game.tick);
  return number(0);
}

CommandResult get_sound_flag(Game& game, const DispatchCall& call) {
  const std::optional<FormId> sound = ref_arg(call.args, 0);
  const BitIndex bit = arg1_bit_index(call.args);
  // The bit index must be valid before it is used as a shift count below.
  if (!sound || !bit.valid) return number(0);
  const std::optional<std::uint32_t> flags = sound_flags(game, *sound);
  // With flags 10 (binary 1010), bit 3 answers 1 and bit 2 answers 0. A sound without flags
  // answers 0 for every bit.
  return number(flags && ((*flags >> bit.value) & 1) != 0 ? 1 : 0);
}

CommandResult set_sound_flag_command(Game& game, const DispatchCall& call) {
  const std::optional<FormId> sound = ref_arg(call.args, 0);
  const BitIndex bit = arg1_bit_index(call.args);
  // The result of the change is dropped, so the script gets 0 whether or not the flag was set.
  if (sound && bit.valid) (void)set_sound_flag(game, *sound, bit.value, set_value(call.args));
  return number(0);
}

// Takes the call without looking at its arguments, so the names bound to it in the sound table are
// known commands with no effect.
CommandResult answers_zero(Game&, const DispatchCall&) { return number(0); }

// The damage and speed setters are one template bound to two fields, so a change in set_shot_value
// affects both.
constexpr ModuleCommand PROJECTILE_COMMANDS[] = {
    {"getprojectilerefdamage", get_damage},
    {"setprojectilerefdamage", set_shot_value<&ProjectileRefState::damage>},
    {"getprojectilerefspeedmult", get_speed_mult},
    {"setprojectilerefspeedmult", set_shot_value<&ProjectileRefState::speed_mult>},
    {"getprojectilerefsource", get_source},
    {"setprojectilerefsource", set_source},
    {"getprojectilerefweapon", get_weapon},
    {"getprojectilereflifetime", get_lifetime},
    {"getprojectilerefdistancetraveled", get_distance},
    {"getprojectilerefimpactref", get_impact_ref},
    {"getprojectilerefimpactmaterial", get_impact_material},
};
// The packed size is worked out from the table as a template argument, so adding a row needs no
// count changed by hand.
constexpr auto PROJECTILE_PACKED = pack_command_names<packed_names_size(PROJECTILE_COMMANDS)>(PROJECTILE_COMMANDS);

constexpr ModuleCommand SOUND_COMMANDS[] = {
    {"issoundplaying", is_sound_playing},
    {"getsoundplayers", get_sound_players},
    {"stopsound", stop_sound},
    {"getsoundflag", get_sound_flag},
    {"setsoundflag", set_sound_flag_command},
    {"stopsoundalt", answers_zero},
    {"issoundplayingfrompath", answers_zero},
};
constexpr auto SOUND_PACKED = pack_command_names<packed_names_size(SOUND_COMMANDS)>(SOUND_COMMANDS);

}  // namespace

// constinit demands a compile-time value, so static initialisers in other files can read these
// names whatever order they run in.
constinit const CommandNames PROJECTILE_REF_NAMES = PROJECTILE_PACKED.names();
constinit const CommandNames SOUND_COMMAND_NAMES = SOUND_PACKED.names();

std::span<const ModuleCommand> projectile_ref_command_list() { return PROJECTILE_COMMANDS; }
std::span<const ModuleCommand> sound_command_list() { return SOUND_COMMANDS; }

CommandResult projectile_ref_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(PROJECTILE_COMMANDS, game, call);
}

CommandResult sound_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(SOUND_COMMANDS, game, call);
}

}  // namespace ziz::game
