/*
 * Raises script events for drawn weapons and for inventory items about to be used, uses an item
 * once the handlers agree, and keeps and runs the handlers of auxiliary timers. Using an item goes
 * through the pre-activation event before anything is taken from the actor. Guards in the game
 * state stop a draw from being announced twice and the pre-activation event from nesting. Handlers
 * are copied before they run, because a handler may change the lists it was found in.
 */
#include "ziz/game/rules/action_events.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/item_use.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/runs/retained_filters.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handler_list.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {

namespace {

// The cased spelling is the name the event runs under; the lower-case one is for looking up
// handlers.
constexpr std::string_view UNHOLSTER = "ShowOff:OnWeaponUnholster";
constexpr std::string_view UNHOLSTER_KEY = "showoff:onweaponunholster";
constexpr std::string_view PRE_ACTIVATE = "ShowOff:OnPreActivateInventoryItemAlt";
constexpr std::string_view PRE_ACTIVATE_KEY = "showoff:onpreactivateinventoryitemalt";

script::CallReceiver on_ref(FormId ref) { return script::CallReceiver{script::CallReceiver::Ref{ref}}; }


}  // namespace

void fire_on_weapon_unholster(Game& game, FormId actor) {
  if (const ActorEntry* entry = actor_entry(game, actor); entry != nullptr && entry->weapon_out) return;
  // A guard entry with a tick blocks through that tick and expires after it: 9 still blocks at
  // tick 9 and is dropped at tick 10. An entry without a tick does not expire here.
  if (auto it = game.unholster_guard.find(actor);
      it != game.unholster_guard.end() && it->second && *it->second < game.tick)
    game.unholster_guard.erase(it);
  // The draw is remembered before handlers are looked for, so one registered later is not called
  // for a draw that has already happened.
  if (!game.unholster_guard.try_emplace(actor, std::nullopt).second) return;
  if (!has_event_handler(game, UNHOLSTER_KEY)) return;

  FormId weapon = 0;
  if (const std::optional<FormId> equipped = has_equipped_weapon(game, actor)) {
    // With nothing equipped, the weapon remembered as drawn is reported; failing that, the
    // handlers get the null reference.
    weapon = *equipped;
  } else if (const ActorEntry* entry = actor_entry(game, actor); entry != nullptr && entry->drawn_weapon) {
    weapon = *entry->drawn_weapon;
  }
  (void)run_event_handler(game, UNHOLSTER, {ScriptValue::ref(weapon)}, true, actor);
}

bool fire_on_pre_activate_inventory_item(Game& game, FormId actor, FormId item) {
  // While the event is running, a use made by a handler is allowed without asking, which keeps the
  // event from calling itself without end.
  if (game.pre_activation_guard || game.event_handlers.empty() || !has_event_handler(game, PRE_ACTIVATE_KEY))
    return true;
  game.pre_activation_guard = true;
  const Result<FormId> temp = temp_inventory_ref(game, actor, item);
  // Past the last temporary reference the handlers see the null reference.
  const FormId temp_ref = temp ? *temp : 0;

  std::vector<EventHandler> copies;
  // Handlers may add or remove registrations while they run, so the loop walks copies and not
  // pointers into the live list.
  for (const EventHandler* h : event_handlers_of(game, PRE_ACTIVATE_KEY)) copies.push_back(*h);
  // The larger priority goes first; equal priorities go by ascending serial.
  std::ranges::stable_sort(copies, [](const EventHandler& a, const EventHandler& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    return a.serial < b.serial;
  });

  bool allowed = true;
  {
    const RetainedFilters retained(game, copies);
    game.current_event_names.emplace_back(PRE_ACTIVATE);
    // Handlers start with an empty pending activation. The caller's is put back after the loop,
    // whatever they did to it.
    const PendingActivation pending = std::exchange(game.pending_activation, PendingActivation{});
    const std::string label = fmt::format("event handler for {}", PRE_ACTIVATE);
    RunContext context;
    context.self_reference = actor;
    for (const EventHandler& h : copies) {
      // A handler removed by an earlier one is skipped, and one added during the run waits for the
      // next event, as it is not among the copies.
      if (!still_registered(game, h)) continue;
      // Built anew for each handler: the call consumes the list, and the third argument carries
      // the verdict so far.
      std::vector<ScriptValue> args{ScriptValue::ref(item), ScriptValue::ref(temp_ref),
                                    ScriptValue::num(allowed ? 1 : 0), ScriptValue::num(0), ScriptValue::num(1)};
      if (!event_filters_match(game, h, args, actor)) continue;
      const UdfResult run =
          call_function_nested(game, h.callable, on_ref(actor), std::move(args), std::nullopt, {context, {}});
      // A failing handler is reported and leaves the verdict as it was.
      if (!run) {
        report_script_error(game, label, run.error());
        continue;
      }
      // Only a value the handler set forbids: a body that set none also ends with 0.
      if (const auto* n = run->as_num(); n != nullptr && n->value == 0 && game.last_call_set_value) allowed = false;
    }
    game.pending_activation = pending;
    game.current_event_names.pop_back();
  }
  game.pre_activation_guard = false;
  return allowed;
}

// An empty optional means that a handler forbade the use; an error means that the item could not
// be taken. Callers must tell the two apart.
Result<std::optional<ItemUse>> use_inventory_item(Game& game, FormId actor, FormId item, std::uint32_t) {
  if (has_event_handler(game, PRE_ACTIVATE_KEY)) {
    // Handlers are not asked about an item the actor does not carry; the removal below then
    // reports the failure.
    const sim::SimResult<std::int32_t> carried = sim::item_count(game.sim, actor, item);
    if (carried && *carried >= 1 && !fire_on_pre_activate_inventory_item(game, actor, item))
      return std::optional<ItemUse>();
  }
  // The handlers have run by now and may have changed the inventory, so what was really removed
  // decides, not the count read before.
  const sim::SimResult<std::int32_t> removed = sim::remove_item(game.sim, actor, item, 1);
  if (!removed) return fail_text(removed.error().message());
  if (*removed <= 0)
    return fail_text(fmt::format("{} carries no {}", form_label(game.data, actor), form_label(game.data, item)));
  record_event(game, event::ItemsRemoved{actor, item, 1, false});
  return std::optional<ItemUse>(on_item_used(game, actor, item, std::nullopt));
}

namespace {

// The handlers of that timer on that reference, copied first so that the
// handlers' own registrations do not change this run; a failing one is
// reported and the rest still run.
void run_aux_timer_handlers(Game& game, std::uint8_t event, FormId reference, std::string_view timer,
                            const char* label) {
  std::vector<ScriptValue> callables;
  // An empty filter stands for every timer of the reference; otherwise the names must be equal,
  // case included.
  for (const TimerHandlerEntry& h : game.timer_handlers)
    if (h.event == event && h.owner == reference && (h.filter.empty() || h.filter == timer))
      callables.push_back(h.handler);
  // There is no check for continued registration here: a handler that an earlier one removes still
  // runs this time.
  for (const ScriptValue& callable : callables) {
    const UdfResult run =
        call_function_nested(game, callable, script::CallReceiver{},
                             {ScriptValue::str(std::string(timer)), ScriptValue::ref(reference)}, std::nullopt, {});
    if (!run) record_event(game, event::ScriptFailure{label, run.error()});
  }
}

}  // namespace

// A timer handler's twin is the entry of the same event, handler, timer
// name and owner.
void handler_twin(const TimerHandlerEntry& h, HandlerIdentity& id) {
  id.number(h.event);
  id.value(h.handler);
  id.text(h.filter);
  id.number(h.owner);
}

bool register_timer_handler(Game& game, TimerHandlerEntry entry, bool add) {
  // The twin goes first even when adding. Registering again therefore moves the handler to the end
  // instead of making it run twice, and in a full list it can take the place its twin gave up.
  const std::size_t removed =
      game.timer_handlers.erase_twins(entry, [&](const TimerHandlerEntry& h) { return h == entry; });
  if (!add) return removed != 0;
  // A list that is still full refuses the entry, reports it and returns false.
  if (game.timer_handlers.full()) {
    report_full_handler_list(game, "timer handlers");
    return false;
  }
  game.timer_handlers.push_back(std::move(entry));
  return true;
}

void run_aux_timer_stop_handlers(Game& game, FormId reference, std::string_view timer) {
  run_aux_timer_handlers(game, TIMER_STOPPED, reference, timer, "aux timer stop handler");
}

void run_aux_timer_start_handlers(Game& game, FormId reference, std::string_view timer) {
  run_aux_timer_handlers(game, TIMER_STARTED, reference, timer, "aux timer start handler");
}

}  // namespace ziz::game
