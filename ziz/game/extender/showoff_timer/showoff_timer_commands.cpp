/*
 * Runs script commands that force a weapon jam, read or change the damage of the current explosion
 * hit, return the item reference being added, and register timer-stop handlers. Calls reach their
 * functions by name through the COMMANDS table, from which the packed name list is built too. A
 * forced jam ends in set_anim_action, which stores the actor's new animation state and compares it
 * with the old one, so that events follow changes and not repeats. What the commands share lives
 * in the Game object, not in this code.
 */
#include "ziz/game/extender/showoff_timer/showoff_timer_commands.hpp"

#include <array>

#include "ziz/base/ascii.hpp"

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/anim_groups.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/showoff_timer/weapon_jam.hpp"
#include "ziz/game/rules/action_events.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/machinery.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

constexpr std::int8_t ACTION_EQUIP = 0;
constexpr std::int8_t ACTION_UNEQUIP = 1;
constexpr std::int8_t ACTION_RELOAD = 9;
constexpr std::int8_t ACTION_JAM = 10;
constexpr std::int8_t ACTION_RELOAD_LOOP = 13;

// The "animaction" event number of each action 0 to 13: a jam reports as a reload.
constexpr std::array<std::uint8_t, 14> ANIM_ACTION_EVENT{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 12, 13, 17};

// An action outside 0 to 13 becomes empty, which also keeps it from indexing ANIM_ACTION_EVENT out
// of bounds.
std::optional<std::int8_t> action_of(std::int8_t a) {
  return a >= 0 && a <= 13 ? std::optional<std::int8_t>(a) : std::nullopt;
}

// An empty action equals neither code, so an actor without a stored state counts as not reloading.
bool is_reload(std::optional<std::int8_t> a) { return a == ACTION_RELOAD || a == ACTION_RELOAD_LOOP; }

using answers::number;

// Each of these events is raised on the actor.
void raise_on(Game& game, std::string_view event, FormId actor, ScriptValue value) {
  const std::array<ScriptValue, 2> values{ScriptValue::ref(actor), std::move(value)};
  dispatch_jip_event(game, event, values);
}

// Every condition is checked before anything is stored, so a refusal leaves the actor's state
// alone and raises no event.
bool force_jam(Game& game, FormId actor) {
  const ActorEntry* entry = actor_entry(game, actor);
  if (!entry || entry->dead || !entry->weapon_out) return false;
  const std::optional<FormId> weapon = has_equipped_weapon(game, actor);
  if (!weapon || !weapon_can_jam(game, *weapon)) return false;
  // Starting from the stored state changes only the action. The group stays the same, so no
  // playgroup event follows a jam.
  AnimationState state;
  if (auto it = game.animation_states.find(actor); it != game.animation_states.end()) state = it->second;
  state.action = ACTION_JAM;
  set_anim_action(game, actor, std::move(state));
  return true;
}

// A stop handler of a timer, in the list of the start and update
// handlers: a registration replaces its twin, a removal takes it out.
CommandResult register_stop_handler(Game& game, std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (args.size() < 2) return number(0);
  TimerHandlerEntry entry;
  entry.event = TIMER_STOPPED;
  const ScriptValue::Num* active = args[0].as_num();
  // Only the number 0 asks for a removal. Text, or NaN, which is unequal to 0, still adds.
  const bool add = !active || active->value != 0;
  entry.handler = args[1];
  if (const ScriptValue::Str* name = args.size() >= 3 ? args[2].as_str() : nullptr)
    entry.filter = ascii_lowercase(name->text);
  const ScriptValue::Ref* ref = args.size() >= 4 ? args[3].as_ref() : nullptr;
  // A fourth argument that is no reference, or is the null reference, gives the player and not the
  // receiver. The receiver counts only when that argument is left out.
  if (ref && ref->id != 0) entry.owner = ref->id;
  else entry.owner = args.size() >= 4 ? PLAYER_REF : receiver.value_or(PLAYER_REF);
  return number(register_timer_handler(game, std::move(entry), add) ? 1 : 0);
}

}  // namespace

void set_anim_action(Game& game, FormId actor, AnimationState state) {
  // Copied out before the map entry is overwritten below. An actor without an entry leaves both
  // empty, so its first valid action counts as a change.
  std::optional<std::int8_t> old_action;
  std::optional<std::string> old_group;
  if (auto it = game.animation_states.find(actor); it != game.animation_states.end()) {
    old_action = action_of(it->second.action);
    old_group = it->second.current;
  }
  // Both are read before the state is moved into the map, because a moved-from state no longer
  // holds them reliably.
  const std::optional<std::int8_t> new_action = action_of(state.action);
  const std::optional<std::string> new_group = state.current;
  state.start_time = game.time;
  game.animation_states.insert_or_assign(actor, std::move(state));

  // Going from 9 to 13 stays within one reload and raises nothing, while 9 to 10 counts as a new
  // one, and so does 10 to 9.
  const bool reload = (is_reload(new_action) && !is_reload(old_action)) ||
                      (new_action == ACTION_JAM && old_action != ACTION_JAM);
  if (reload) {
    // The drawn weapon stands in when none is equipped. With neither there is no value for the
    // event, so none is raised.
    std::optional<FormId> weapon = has_equipped_weapon(game, actor);
    if (!weapon)
      if (const ActorEntry* entry = actor_entry(game, actor)) weapon = entry->drawn_weapon;
    if (weapon) raise_on(game, "reloadweapon", actor, ScriptValue::ref(*weapon));
  }

  // When the stored action was an equip but the weapon is not out, an unequip drops the guard
  // entry. Any other action moves an existing entry to the current tick, and find makes sure none
  // is created.
  if (old_action == ACTION_EQUIP) {
    const ActorEntry* entry = actor_entry(game, actor);
    const bool out = (entry && entry->weapon_out) || game.scripted_weapon_out.contains(actor);
    if (!out) {
      if (new_action == ACTION_UNEQUIP) game.unholster_guard.erase(actor);
      else if (auto it = game.unholster_guard.find(actor); it != game.unholster_guard.end()) it->second = game.tick;
    }
  }
  // An empty new action raises nothing. This step runs after the guard update above, so a fresh
  // equip acts on the updated guard.
  if (new_action && new_action != old_action) {
    if (*new_action == ACTION_EQUIP) fire_on_weapon_unholster(game, actor);
    else if (*new_action == ACTION_UNEQUIP) game.unholster_guard.erase(actor);
    raise_on(game, "animaction", actor, ScriptValue::num(ANIM_ACTION_EVENT[static_cast<std::size_t>(*new_action)]));
  }

  // A group name without a code, or with one of these three codes, raises no event.
  if (new_group && new_group != old_group)
    if (const std::optional<std::uint16_t> code = anim_group_lookup(game, *new_group);
        code && *code != 0xFF00 && *code != 0xFF01 && *code != 0xFFFF)
      raise_on(game, "playgroup", actor, ScriptValue::num(*code));
}

namespace {

CommandResult force_jam_anim(Game& game, const DispatchCall& call) {
  return number(force_jam(game, call.receiver.value_or(PLAYER_REF)) ? 1 : 0);
}

// -1 marks the absence of a hit, since 0 is a damage that a hit can have.
CommandResult get_explosion_hit_damage(Game& game, const DispatchCall&) {
  return number(game.explosion_hit_damage.value_or(-1));
}

CommandResult set_explosion_hit_damage(Game& game, const DispatchCall& call) {
  // Outside an explosion hit there is no damage to change.
  if (game.explosion_hit_damage) {
    // During a hit, a missing argument or one that is no number sets the damage to 0 instead of
    // leaving it as it was.
    const ScriptValue::Num* damage = call.args.empty() ? nullptr : call.args[0].as_num();
    game.explosion_hit_damage = damage ? damage->value : 0;
  }
  return number(0);
}

CommandResult get_added_item_ref(Game& game, const DispatchCall&) {
  return CommandResult{ScriptValue::ref(game.added_item_ref.value_or(0))};
}

CommandResult set_stop_handler(Game& game, const DispatchCall& call) {
  return register_stop_handler(game, call.receiver, call.args);
}

// The two stop-handler names share one function and one list, so a handler added under one name
// can be removed under the other.
constexpr ModuleCommand COMMANDS[] = {
    {"forcejamanim", force_jam_anim},
    {"forceweaponjamanim", force_jam_anim},
    {"getexplosionhitdamage", get_explosion_hit_damage},
    {"setexplosionhitdamage", set_explosion_hit_damage},
    {"getaddeditemrefshowoff", get_added_item_ref},
    {"setontimerstophandler", set_stop_handler},
    {"setonauxtimerstophandler", set_stop_handler},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames SHOWOFF_TIMER_NAMES = PACKED.names();

std::span<const ModuleCommand> showoff_jam_command_list() { return COMMANDS; }

CommandResult showoff_jam_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
