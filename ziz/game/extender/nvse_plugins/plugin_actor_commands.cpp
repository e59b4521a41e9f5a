/*
 * Answers commands about actors, the player, map markers and event handlers. Each function in
 * plugin_actor receives the call, settles which actor it is about and either does the work or
 * passes it to a helper above. Without a receiver some commands fall back to the player and others
 * answer 0 and change nothing. State is spread over the game's own maps, the extender's module
 * state and the simulation, and getters treat a missing entry as a default. Several setters answer
 * 0 whether or not they changed anything, so their answer is no sign of success.
 */
#include "ziz/game/extender/nvse_plugins/plugin_actor_commands.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/jip_shared/location_names.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/weight.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::reference;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr FormId PLAYER = 0x14;
constexpr std::uint16_t CARRY_WEIGHT = 13;
// A quest filter of 0x3B stands for no filter.
constexpr FormId NO_QUEST_FILTER = 0x3B;

using readers::number_arg;
// Reads an argument as an integer, or nothing if it is missing or not a number. The saturating
// cast matters because a plain cast of a double outside the integer's range is undefined
// behaviour.
std::optional<std::int64_t> whole(Args args, std::size_t i) {
  const std::optional<double> x = number_arg(args, i);
  if (!x) return std::nullopt;
  return saturate_cast<std::int64_t>(*x);
}
// Saturates to 16 bits, so 70000 becomes 65535 and does not wrap round to the unrelated code 4464.
std::uint16_t code_of(double x) {
  return saturate_cast<std::uint16_t>(x);
}

// Turns a failed lookup into 0, because scripts get a number here and not an error.
double value_or_zero(const Result<double>& r) { return r ? *r : 0.0; }

// ---- idles and animation state ----

CommandResult is_anim_playing_ex(const Game& game, FormId actor, Args args) {
  const auto found = game.animation_states.find(actor);
  if (found == game.animation_states.end()) return number(0);
  const AnimationState& anim = found->second;
  // Tests the start of the movement animation's name. An actor with no such name matches no
  // prefix.
  const auto begins = [&](std::string_view prefix) {
    return anim.movement && anim.movement->size() >= 4 && anim.movement->starts_with(prefix);
  };
  bool filter = true;
  // The lowest set bit decides. 1 asks for a name starting with Fast and fails if bit 2 or 4 is
  // set as well, 2 rejects outright, and 4 asks for Turn. So 3 and 6 both reject, while 0 or a
  // missing argument filters nothing.
  if (const std::optional<std::int64_t> f = whole(args, 2)) {
    if ((*f & 1) != 0) filter = begins("Fast") && (*f & 6) == 0;
    else if ((*f & 2) != 0) filter = false;
    else if ((*f & 4) != 0) filter = begins("Turn");
  }
  // A missing category becomes -1, which no case takes, so the answer is 0.
  const std::int64_t category = whole(args, 0).value_or(-1);
  const std::int64_t sub = whole(args, 1).value_or(0);
  const std::uint8_t kind = anim.movement_kind;
  bool playing = false;
  switch (category) {
    case 1: playing = kind == 0 || sub == 0; break;
    case 2:
      // Sub-kind 0 accepts any movement or jump that passes the filter, and 5 asks for a jump and
      // ignores the filter. Other values are clamped to 0..4 before the comparison: 9 is treated
      // as 4, and a negative one becomes 0, which the test for a non-zero kind rules out.
      if (sub == 0) playing = (kind != 0 || begins("Jump")) && filter;
      else if (sub == 5) playing = begins("Jump");
      else playing = filter && kind != 0 && kind == std::clamp<std::int64_t>(sub, 0, 4);
      break;
    case 3: playing = anim.action == 2 || anim.action == 3 || anim.action == 4; break;
    case 4: playing = anim.action == 9 || anim.action == 13; break;
    default: break;
  }
  return number(playing ? 1 : 0);
}

// stopidle and forcestopidle: a forced stop of mode 1 or 2 is queued as
// forced, anything else as a plain stop.
CommandResult request_stop_idle(Game& game, FormId actor, std::optional<std::int64_t> mode) {
  ExtenderModuleState& side = module_state(game);
  // An empty mode equals neither number and takes the plain branch. Modes 1 and 2 are stored as 0
  // and 1.
  if (mode == 1 || mode == 2)
    side.forced_stop_idle_requests.emplace_back(actor, static_cast<std::uint8_t>(*mode - 1));
  else
    side.stop_idle_requests.push_back(actor);
  return number(0);
}

// ---- the player ----

CommandResult set_always_run(Game& game, Args args) {
  const std::optional<double> first = number_arg(args, 0);
  // A missing or unreadable first argument switches running on; only a number equal to 0 switches
  // it off.
  const std::uint8_t on = !first || *first != 0 ? 1 : 0;
  ExtenderModuleState& side = module_state(game);
  // Both entries get the same value. always_run_get reads the first one.
  side.always_run = {on, on};
  // The second switch runs the player for the movement code too: both
  // running bytes of his movement state.
  if (const std::optional<double> second = number_arg(args, 1); second && *second != 0) {
    // The bytes receive the new state, not simply 1: arguments 0 and 1 clear both of them, while a
    // lone 0 leaves them as they were.
    std::array<std::uint8_t, 7>& moves = game.movement_states[PLAYER];
    moves[Game::MOVE_RUN] = on;
    moves[Game::MOVE_RUN_B] = on;
  }
  return number(1);
}

// Accepts an actor value as a number or by name. An unknown name, another kind of argument or no
// argument gives 0.
CommandResult thresholded_value(Game& game, FormId actor, Args args) {
  if (args.empty()) return number(0);
  std::uint16_t code = 0;
  if (const auto* n = args[0].as_num()) {
    code = code_of(n->value);
  } else if (const auto* s = args[0].as_str()) {
    const Result<std::uint16_t> parsed = parse_paid_actor_value(game, s->text);
    if (!parsed) return number(0);
    code = *parsed;
  } else {
    return number(0);
  }
  return number(clamped_actor_value(game, actor, code));
}

// ---- inventory ----

CommandResult base_item_count(Game& game, std::optional<FormId> receiver, Args args) {
  const FormId item = arg_form_id(args, 0).value_or(0);
  // The second argument names the container and wins over the receiver. With neither there is
  // nothing to count in.
  std::optional<FormId> container = arg_form_id(args, 1);
  if (!container) container = receiver;
  if (!container) return number(0);
  // Counts what the base record lists, not what the reference carries now. An id that does not
  // resolve is used as it is, so a base form may be passed directly.
  const FormId base = resolve_form_id(game, *container).value_or(*container);
  const std::optional<std::vector<sim::ItemEntry>> entries = sim::base_contents(game.sim, base);
  // The same item can stand in several entries, so the counts are summed: entries of 2 and 3 give
  // 5.
  double total = 0;
  if (entries)
    for (const sim::ItemEntry& e : *entries)
      if (e.item == item) total += e.count;
  return number(total);
}

CommandResult equipped_data(Game& game, const CommandContext& context, FormId actor, Args args) {
  // Hands the script's arguments on unchanged, so the slot is read by getequippedobject itself and
  // both commands agree on which item is meant.
  const CommandResult object = call_function_by_name(game, context, "getequippedobject", true, actor, args);
  const auto* value = std::get_if<ScriptValue>(&object.v);
  const ScriptValue::Ref* item = value != nullptr ? value->as_ref() : nullptr;
  // Nothing equipped gives the number 0 and not an empty array, so a script has to check the kind
  // of answer.
  if (item == nullptr || item->id == 0) return number(0);
  const std::optional<ScriptValue> field = get_form_field(game, item->id, "DATA", "health");
  const double health = field ? value_as_number(*field).value_or(0) : 0;
  std::optional<EquippedStack> stack;
  if (const auto inventory = sim::inventory_mut(game.sim, actor)) stack = equipped_stack_info(**inventory, item->id);
  // The array holds the item, its current health and its mods, in that order. Health is the
  // record's value times the stack's condition: 200 at 0.5 gives 100. Without stack data the full
  // health and no mods are given.
  std::vector<ScriptValue> out{ScriptValue::ref(item->id), ScriptValue::num(stack ? health * stack->condition : health),
                               ScriptValue::num(stack ? stack->mods : 0)};
  return CommandResult{new_array_from_values(game, std::move(out))};
}

// A temporary inventory reference stands for one item in its owner's inventory.
CommandResult no_unequip(const Game& game, std::optional<FormId> receiver) {
  // Only a temporary inventory reference yields an owner and item pair. Any other receiver answers
  // 0.
  const auto held = receiver ? temp_inventory_pair(game, *receiver) : std::nullopt;
  if (!held) return number(0);
  const auto [owner, item] = *held;
  const sim::RefState* live = game.sim.live_ref(owner);
  // The pair may name an item its owner no longer holds, so the live inventory is checked before
  // the lock is asked for.
  if (live == nullptr || !live->inventory || !live->inventory->items.contains(item)) return number(0);
  return number(sim::equip_lock_of(game.sim, owner, item) == sim::EquipLock::NoUnequip ? 1 : 0);
}

// ---- handler registrations ----

// Registering again replaces the entry of the same handler and filter;
// a first argument of 0 only removes it.
CommandResult quest_handler(Game& game, std::uint8_t kind, Args args) {
  // Arguments are a switch, the handler, one that is not read here, and an optional quest filter.
  if (args.size() < 2) return number(0);
  const ScriptValue& handler = args[1];
  std::optional<FormId> filter = args.size() >= 4 ? arg_form_id(args, 3) : std::nullopt;
  if (filter == NO_QUEST_FILTER) filter.reset();
  // Reads the filter back from a stored entry in the same form as the new one. An entry without a
  // filter then equals only a request without a filter, and never one for a particular quest.
  const auto filter_of = [](const JgHandler& h) -> std::optional<FormId> {
    if (h.filters.empty() || !h.filters[0] || !h.filters[0]->as_ref()) return std::nullopt;
    return h.filters[0]->as_ref()->id;
  };
  JgHandler entry{{}, handler, 0, kind};
  if (filter) entry.filters.emplace_back(ScriptValue::ref(*filter));
  // The old entry goes before the switch is looked at, which serves both removal and replacement
  // and keeps one handler from being called twice. The kind is compared too, so a function may be
  // registered for both start and stop.
  game.jg_quest_handlers.erase_twins(entry, [&](const JgHandler& h) {
    return h.kind == kind && h.callable == handler && filter_of(h) == filter;
  });
  // Only the number 0 means removal. A first argument that is not a number registers the handler.
  const ScriptValue::Num* first = args[0].as_num();
  if (first != nullptr && first->value == 0) return number(0);
  add_handler(game, game.jg_quest_handlers, std::move(entry), "JohnnyGuitar quest handlers");
  return number(0);
}

CommandResult actor_value_handler(Game& game, Args args) {
  if (args.size() < 2) return number(0);
  const ScriptValue& handler = args[1];
  // Bit 0 of the third argument is the exact switch; a missing argument leaves it off.
  const bool exact = args.size() >= 3 && (whole(args, 2).value_or(0) & 1) != 0;
  std::optional<std::uint16_t> code;
  // A negative number, like a missing argument, means no particular actor value. The code stays
  // empty and is not clamped to 0, which would be a real code.
  if (args.size() >= 4)
    if (const std::optional<double> x = value_as_number(args[3]); x && *x >= 0) code = code_of(*x);
  JgActorValueHandler entry{handler, code, exact};
  // The exact switch is not compared, so registering the same handler and code with the other
  // setting replaces the entry instead of adding a second.
  game.jg_actor_value_handlers.erase_twins(entry, [&](const JgActorValueHandler& h) {
    return h.callable == handler && h.actor_value == code;
  });
  const ScriptValue::Num* first = args[0].as_num();
  if (first != nullptr && first->value == 0) return number(0);
  add_handler(game, game.jg_actor_value_handlers, std::move(entry), "JohnnyGuitar actor-value handlers");
  return number(0);
}

}  // namespace

namespace plugin_actor {

CommandResult stop_idle(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  return request_stop_idle(game, *call.receiver, std::nullopt);
}

CommandResult force_stop_idle(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  return request_stop_idle(game, *call.receiver, whole(call.args, 0));
}

CommandResult force_play_idle(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  const std::optional<FormId> idle = arg_form_id(call.args, 0);
  if (!idle) return number(0);
  const std::optional<std::int64_t> mode = whole(call.args, 1);
  // Mode 1 becomes 0, mode 2 becomes 1, and anything else, including no mode, becomes 2.
  const std::uint8_t mode_byte = mode == 1 ? 0 : mode == 2 ? 1 : 2;
  // The idle is noted only if the request was accepted, so played_idle does not report one that
  // was turned down.
  if (request_idle(game, *call.receiver, *idle, 0, mode_byte))
    actor_entry_mut(game, *call.receiver).playing_idle = *idle;
  return number(0);
}

CommandResult played_idle(Game& game, const DispatchCall& call) {
  const ActorEntry* entry = call.receiver ? actor_entry(game, *call.receiver) : nullptr;
  return reference(entry != nullptr ? entry->playing_idle.value_or(0) : 0);
}

CommandResult anim_playing_ex(Game& game, const DispatchCall& call) {
  return is_anim_playing_ex(game, call.receiver.value_or(PLAYER), call.args);
}

CommandResult aiming(Game& game, const DispatchCall& call) {
  // Aiming is tracked for the player alone, and any other receiver answers 0.
  return number(!call.receiver || *call.receiver == PLAYER ? static_cast<std::int8_t>(game.player_aiming) : 0);
}

CommandResult always_run_set(Game& game, const DispatchCall& call) { return set_always_run(game, call.args); }

CommandResult always_run_get(Game& game, const DispatchCall&) {
  const ExtenderModuleState* side = module_state_if(game);
  return number(side != nullptr ? side->always_run[0] : 0);
}

CommandResult reward_xp_exact(Game& game, const DispatchCall& call) {
  // The amount is truncated before it is added, so 12.9 gives 12 points.
  const double amount = number_arg(call.args, 0).value_or(0);
  // Experience the save cannot hold (NaN, an infinity, a sum past the
  // largest number) is not given.
  if (const std::optional<double> grown = sim::storable_f64(game.player.xp + std::trunc(amount)))
    game.player.xp = *grown;
  return number(0);
}

CommandResult perk_rank(Game& game, const DispatchCall& call) {
  // Ranks are looked up among the player's perks, so another actor answers 0, as does a perk he
  // does not have.
  if (call.receiver && *call.receiver != PLAYER) return number(0);
  const auto rank = game.player.perks.find(arg_form_id(call.args, 0).value_or(0));
  return number(rank != game.player.perks.end() ? rank->second : 0);
}

CommandResult player_over_encumbered(Game& game, const DispatchCall&) {
  const sim::SimResult<double> carried = sim::inventory_weight(game.sim, PLAYER);
  const double capacity = value_or_zero(actor_value(game, PLAYER, CARRY_WEIGHT));
  // The comparison is strict: carrying 200 with a capacity of 200 is not over-encumbered. A weight
  // that cannot be worked out counts as 0.
  return number(capacity < (carried ? *carried : 0.0) ? 1 : 0);
}

CommandResult actor_value_alt(Game& game, const DispatchCall& call) {
  const FormId actor = call.receiver.value_or(PLAYER);
  // A missing argument reads as code 0, not as an error.
  return number(value_or_zero(actor_value(game, actor, code_of(number_arg(call.args, 0).value_or(0)))));
}

CommandResult thresholded_actor_value(Game& game, const DispatchCall& call) {
  return thresholded_value(game, call.receiver.value_or(PLAYER), call.args);
}

CommandResult base_get_item_count(Game& game, const DispatchCall& call) {
  return base_item_count(game, call.receiver, call.args);
}

CommandResult equipped_data_of(Game& game, const DispatchCall& call) {
  return equipped_data(game, call.context, call.receiver.value_or(PLAYER), call.args);
}

CommandResult no_unequip_of(Game& game, const DispatchCall& call) { return no_unequip(game, call.receiver); }

// ---- map markers ----

CommandResult map_marker_name_get(Game& game, const DispatchCall& call) {
  const FormId marker = call.receiver.value_or(0);
  auto edited = game.map_marker_names.find(marker);
  // A name set by script is passed along with the names from the data, and the lookup settles on
  // one. With no name at all the answer is the empty text.
  const std::string* given = edited != game.map_marker_names.end() ? &edited->second : nullptr;
  return CommandResult{ScriptValue::str(map_marker_name(given, data_marker_names(game.data), marker).value_or(""))};
}

CommandResult map_marker_name_set(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  const ScriptValue::Str* text = !call.args.empty() ? call.args[0].as_str() : nullptr;
  // A missing argument or one that is not a text stores an empty name; the entry is not removed.
  game.map_marker_names.insert_or_assign(*call.receiver, text != nullptr ? text->text : std::string());
  return number(0);
}

CommandResult map_marker_rep_get(Game& game, const DispatchCall& call) {
  const FormId marker = call.receiver.value_or(0);
  if (const ExtenderModuleState* side = module_state_if(game)) {
    // An entry set by script wins over the placed record, even one whose first part is 0, which
    // means cleared and answers no form.
    if (auto it = side->marker_reputations.find(marker); it != side->marker_reputations.end())
      return reference(it->second.first != 0 ? it->second.second : 0);
  }
  const snap::PlacedRef* placed =
      game.sim.world_data != nullptr ? sim::placed_ref(*game.sim.world_data, marker) : nullptr;
  return reference(placed != nullptr ? placed->extras->map_marker_rep.value_or(0u) : 0);
}

// No argument clears the marker's reputation; a form that is no
// reputation changes nothing.
CommandResult map_marker_rep_set(Game& game, const DispatchCall& call) {
  if (!call.receiver) return number(0);
  const FormId marker = *call.receiver;
  if (call.args.empty()) {
    // Clearing stores an entry with 0 and does not erase it. Erasing would let the getter fall
    // through to the placed record and show its reputation again.
    module_state(game).marker_reputations.insert_or_assign(marker, std::pair<std::uint32_t, FormId>{0, 0});
    return number(0);
  }
  const std::optional<FormId> reputation = arg_form_id(call.args, 0);
  // The reputation is dereferenced below without a further test, so this check must also turn away
  // an empty argument.
  if (!is_reputation_form(reputation, game).is) return number(0);
  module_state(game).marker_reputations.insert_or_assign(marker, std::pair<std::uint32_t, FormId>{1, *reputation});
  return number(0);
}

// ---- handler registrations ----


CommandResult start_quest_handler(Game& game, const DispatchCall& call) { return quest_handler(game, 1, call.args); }

// Kind 0 marks a quest's stop and kind 1 its start. Both share one list, where the kind keeps them
// apart.
CommandResult stop_quest_handler(Game& game, const DispatchCall& call) { return quest_handler(game, 0, call.args); }

CommandResult actor_value_change_handler(Game& game, const DispatchCall& call) {
  return actor_value_handler(game, call.args);
}

}  // namespace plugin_actor

}  // namespace ziz::game
