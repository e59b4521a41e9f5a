/*
 * Carries out the script commands that register, remove and raise events. One entry point picks a
 * helper by the kind of request, and the helpers change three separate lists on the game: event
 * handlers, JIP handlers and main-loop callbacks. Registrations are checked for repeats and for
 * room before anything is stored. Array values held by event handlers are retained on adding and
 * released on removal, and registration contexts are stored and erased along with the JIP or
 * main-loop entry whose serial they are kept under.
 */
#include "ziz/game/runs/event_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/anim_groups.hpp"
#include "ziz/game/formats/menu_paths.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/operators.hpp"

namespace ziz::game {

namespace {

using script::EventRequest;
using Answer = Expected<ScriptValue, std::string>;

// Bounds the priority a handler may register with, on both sides of zero.
constexpr std::int32_t PRIORITY_BOUND = 9999;
// Highest numeric filter key that an alternate registration accepts; the lowest is 0.
constexpr double ALT_INDEX_LAST = 15;

ScriptValue answer(double x) { return ScriptValue::num(x); }

// A number key, a text key in lower case, or a key of another kind.
struct OptionKey {
  // At most one of the two is set. With both empty the key fits no option: registering refuses it
  // and removing passes over it.
  std::optional<double> number;
  std::optional<std::string> text;
};

OptionKey option_key(const ScriptValue& key) {
  if (const auto* n = key.as_num()) return {n->value, std::nullopt};
  if (const auto* s = key.as_str()) return {std::nullopt, ascii_lowercase(s->text)};
  return {};
}

// The priority option as a number: a text refuses the command.
[[nodiscard]] std::expected<std::int32_t, std::string> priority_value(const ScriptValue& v) {
  const script::VmResult<double> x = script::value_to_number(v);
  if (!x) return std::unexpected(x.error().display());
  // A number beyond the 32-bit range is brought to its limit, which then fails the bound when
  // registering.
  return saturate_cast<std::int32_t>(*x);
}

std::optional<FormId> receiver_of(const script::CallReceiver& receiver) {
  if (const auto* r = std::get_if<script::CallReceiver::Ref>(&receiver.v)) return r->id;
  if (const auto* n = std::get_if<script::CallReceiver::Num>(&receiver.v)) {
    const double x = n->value;
    // Zero, negative numbers and NaN fail this test and mean no receiver.
    if (x >= 1) return exact_cast<FormId>(x);
  }
  return std::nullopt;
}

// Filters equal as multisets: each occurs as often in the one as in the other.
bool same_filters(const std::vector<HandlerFilter>& a, const std::vector<HandlerFilter>& b) {
  // Needed because the loop looks just at the filters of the first list: {x} against {x, y} would
  // otherwise pass. With equal sizes, {x, x, y} against {x, y, y} fails on x, 2 against 1.
  if (a.size() != b.size()) return false;
  for (const HandlerFilter& f : a)
    if (std::ranges::count(a, f) != std::ranges::count(b, f)) return false;
  return true;
}

// Gives back the holds taken on registering. Handlers that are not alternate never store an array
// filter, so going through all filters releases no more than was retained.
void release_filters(Game& game, const EventHandler& h) {
  for (const HandlerFilter& f : h.filters)
    if (f.value.is_array()) script::release_value(game.arrays, f.value);
}

// Answers 1 when registered and 0 when refused; a priority that is no number is an error instead.
// The handler is built and checked in full before the game changes, so a refusal leaves nothing to
// undo.
Answer set_handler(Game& game, EventRequest::SetHandler& r) {
  EventHandler h;
  h.key = normalize_event_name(r.event);
  h.name = r.event;
  h.callable = r.handler;
  h.alt = r.alt ? 1 : 0;
  for (const auto& [key, value] : r.filters) {
    const OptionKey k = option_key(key);
    if (k.text == "first" || k.text == "second") {
      // Alternate registrations filter by number, so a named filter refuses the whole command.
      if (r.alt) return answer(0);
      // An array given here is left out, and the handler is registered without that filter.
      if (!value.is_array()) h.filters.push_back({*k.text == "first" ? 1u : 2u, value});
    } else if (k.text == "priority") {
      auto p = priority_value(value);
      if (!p) return std::unexpected(std::move(p.error()));
      // Zero is refused because removal uses it to mean any priority.
      if (*p == 0 || *p < -PRIORITY_BOUND || *p > PRIORITY_BOUND) return answer(0);
      h.priority = *p;
    } else if (k.number && r.alt && *k.number >= 0 && *k.number <= ALT_INDEX_LAST) {
      h.filters.push_back({saturate_cast<std::uint64_t>(*k.number), value});
    } else {
      // One key that fits no option refuses the registration as a whole.
      return answer(0);
    }
  }
  // A repeat has the same normalized event, callable, priority, kind and filters, in whatever
  // order the filters were given. The serial is not compared, as the new handler has none yet.
  const bool repeat = game.event_handlers.find_twin(h, [&](const EventHandler& e) {
    return e.key == h.key && same_callable(e.callable, h.callable) && e.priority == h.priority && e.alt == h.alt &&
           same_filters(e.filters, h.filters);
  }) != nullptr;
  if (repeat) return answer(0);
  if (game.event_handlers.full()) {
    report_full_handler_list(game, "event handlers");
    return answer(0);
  }
  // Retained once no refusal can follow, or a refused handler would keep its arrays alive.
  if (h.alt)
    for (const HandlerFilter& f : h.filters)
      if (f.value.is_array()) script::retain_array(game.arrays, f.value);
  // The serial breaks ties between equal priorities and tells a registration from a later one with
  // the same contents.
  h.serial = game.event_handler_serial++;
  game.event_handlers.push_back(std::move(h));
  return answer(1);
}

// Answers 1 when at least one handler was removed. Options narrow the choice, so with none given
// all handlers of this event and callable go, whatever their filters and priority.
Answer remove_handler(Game& game, EventRequest::RemoveHandler& r) {
  const std::string key = normalize_event_name(r.event);
  std::vector<HandlerFilter> pattern;
  std::int32_t priority = 0;  // 0: any
  for (const auto& [k, value] : r.filters) {
    const OptionKey o = option_key(k);
    if (o.text == "first" || o.text == "second") {
      pattern.push_back({*o.text == "first" ? 1u : 2u, value});
    } else if (o.text == "priority") {
      auto p = priority_value(value);
      if (!p) return std::unexpected(std::move(p.error()));
      // No range check is needed: a priority of 20000 simply matches nothing, since none could be
      // registered with it.
      priority = *p;
    } else if (o.number) {
      pattern.push_back({saturate_cast<std::uint64_t>(*o.number), value});
    }
  }
  auto matches = [&](const EventHandler& h) {
    if (h.key != key || !same_callable(h.callable, r.handler)) return false;
    if (priority != 0 && h.priority != priority) return false;
    if (pattern.empty()) return true;
    if (h.filters.empty()) return false;
    // The pattern has to be contained in the handler's filters, not equal to them: the pattern {1:
    // a} also removes a handler filtered by {1: a, 2: b}.
    return std::ranges::all_of(pattern, [&](const HandlerFilter& f) { return std::ranges::count(h.filters, f) > 0; });
  };
  // A pattern may name any of a handler's filters: the whole list is walked,
  // and the run pays for it.
  if (!charge_work(game, game.event_handlers.size())) return answer(0);
  // The test also releases the filters, so it must run once for each handler: a second run would
  // give back the same holds twice.
  const std::size_t removed = game.event_handlers.erase_if([&](const EventHandler& h) {
    if (!matches(h)) return false;
    release_filters(game, h);
    return true;
  });
  return answer(removed != 0 ? 1 : 0);
}

// Sets a string-map key, releasing the value it replaces.
void set_map_key(script::ArrayStore& store, script::ArrayEntry& map, const std::string& key, const std::string& text) {
  const script::ArrayKey k(key);
  if (ScriptValue* existing = script::find_element(map, k)) {
    // The new text is in place before the old value is released, so the map never holds a value
    // already given up.
    const ScriptValue old = std::exchange(*existing, ScriptValue::str(text));
    script::release_value(store, old);
    return;
  }
  // Entries stay in key order: the new one goes before the first greater key, or at the end when
  // there is none. With "a" and "c" present, "b" lands between them.
  auto at = std::ranges::find_if(map.entries, [&](const script::ArrayElement& e) {
    return script::compare_array_keys(e.first, k) == std::weak_ordering::greater;
  });
  map.entries.insert(at, script::ArrayElement{k, ScriptValue::str(text)});
}

// Raises the event with a single array argument and answers 1 even if no handler ran. The sender
// falls back to the running unit's name.
Answer dispatch(Game& game, EventRequest::Dispatch& r, std::string_view unit) {
  const std::string sender = r.sender ? *r.sender : std::string(unit);
  std::uint32_t id = 0;
  // An array passed by the script is used itself, not copied, so the entries written below appear
  // in the caller's own map. Any other argument gives way to a new map.
  if (r.argument && r.argument->is_array()) id = r.argument->as_array()->id;
  else id = script::new_array(game.arrays, script::ArrayKind::StringMap, {});
  script::ArrayEntry* map = script::array_get(game.arrays, id);
  // An array of another kind is still passed on, but without the event's name and sender.
  if (map != nullptr && map->kind == script::ArrayKind::StringMap) {
    set_map_key(game.arrays, *map, "eventName", r.event);
    set_map_key(game.arrays, *map, "eventSender", sender);
  }
  // Holds the array while handlers run, so that one of them dropping its reference does not free
  // it.
  if (map != nullptr) ++map->refs;
  run_event_handler(game, r.event, {ScriptValue::array(id)}, false, 0);
  // Looked up again, because handlers may have changed the array store and the earlier pointer may
  // no longer hold. The id is queued as new so that a later sweep can free the array if nothing
  // holds it.
  if (script::ArrayEntry* after = script::array_get(game.arrays, id)) {
    if (after->refs > 0) --after->refs;
    game.arrays.new_ids.push_back(id);
  }
  return answer(1);
}

bool same_jip_value(std::string_view event, const ScriptValue& a, const ScriptValue& b) {
  // Two spellings of one menu path count as the same filter for this event; other values must be
  // equal as they stand.
  if (event == "menuclick" && a.is_str() && b.is_str()) 
    return normalise_menu_click_path(a.as_str()->text) == normalise_menu_click_path(b.as_str()->text);
  return a == b;
}

bool values_begin_with(std::string_view event, const std::vector<ScriptValue>& values,
                       const std::vector<ScriptValue>& prefix) {
  // Without this the loop would read past the end of the shorter list. An empty prefix matches
  // everything.
  if (prefix.size() > values.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (!same_jip_value(event, values[i], prefix[i])) return false;
  return true;
}

// Adding stores the handler with its filters, and removing drops the handlers whose filters begin
// with those given. The animation group is translated ahead of both, so a removal by group name
// finds what was kept by code.
Answer set_jip_handler(Game& game, EventRequest::JipHandler& r, SharedRegistration registration) {
  // A PlayGroup handler may name its animation group; the event carries the
  // group's code, which the handler is kept under.
  if (r.event == "playgroup" && r.filters.size() >= 2)
    if (const auto* group = r.filters[1].as_str())
      if (const std::optional<std::uint16_t> code = anim_group_lookup(game, group->text))
        r.filters[1] = ScriptValue::num(*code);
  if (r.add) {
    JipHandler added{r.event, std::move(r.filters), std::move(r.callback), 0};
    // Equal length together with the prefix test makes the two filter lists equal, menu paths
    // compared in normalized form.
    const bool repeat = game.jip_handlers.find_twin(added, [&](const JipHandler& h) {
      return h.name == added.name && same_callable(h.callable, added.callable) &&
             h.values.size() == added.values.size() && values_begin_with(added.name, h.values, added.values);
    }) != nullptr;
    // A repeat stores nothing but still answers 1, except for "queststage", which answers 0.
    if (repeat) return answer(r.event == "queststage" ? 0 : 1);
    if (game.jip_handlers.full()) {
      report_full_handler_list(game, "JIP LN event handlers");
      return answer(0);
    }
    // JIP handlers and main-loop callbacks draw serials from the same counter. Their contexts
    // share one map keyed by serial, so separate counters would let one overwrite the other's.
    const std::uint64_t serial = ++game.jip_serial;
    added.serial = serial;
    game.jip_handlers.push_back(std::move(added));
    if (registration) game.registration_contexts.insert_or_assign(serial, std::move(registration));
    return answer(1);
  }
  // The filters given are a prefix of those registered: the whole list is
  // walked, and the run pays for it.
  if (!charge_work(game, game.jip_handlers.size())) return answer(0);
  // With filters (a) given, handlers kept with (a) and (a, b) both go, but not one kept with (b).
  const std::size_t removed = game.jip_handlers.erase_if([&](const JipHandler& h) {
    if (h.name != r.event || !same_callable(h.callable, r.callback) || !values_begin_with(r.event, h.values, r.filters))
      return false;
    // The context goes with its handler, or it would stay in the map with nothing left to refer to
    // it.
    game.registration_contexts.erase(h.serial);
    return true;
  });
  return answer(removed != 0 ? 1 : 0);
}

bool zero_callable(const ScriptValue& callable) {
  if (const auto* r = callable.as_ref()) return r->id == 0;
  // A number is judged after conversion to a 32-bit id, so one that converts to 0 counts as zero
  // too.
  if (const auto* n = callable.as_num()) return saturate_cast<std::uint32_t>(n->value) == 0;
  return false;
}

// Adds, replaces or removes a callback, told apart by callable and receiver together. The answer
// is 0 in every case, so a script cannot read success from it.
Answer set_main_loop_callback(Game& game, EventRequest::MainLoopCallback& r, SharedRegistration registration) {
  const std::optional<FormId> receiver = receiver_of(r.receiver);
  MainLoopCallback probe;
  probe.callable = r.callback;
  probe.receiver = receiver;
  // Runs for adding as well as removing: registering the same pair again replaces the old
  // callback, with its new delay counted from now.
  game.main_loop_callbacks.erase_twins(probe, [&](const MainLoopCallback& c) {
    if (!same_callable(c.callable, r.callback) || c.receiver != receiver) return false;
    game.registration_contexts.erase(c.serial);
    return true;
  });
  // At least one tick, so a callback is never due in the tick that registers it: interval 0 at
  // tick 100 is first due at 101.
  const std::uint64_t delay = std::max<std::uint64_t>(r.interval, 1);
  // The earlier callback with this callable and receiver is already gone at this point; the
  // refusal is reported and nothing is added.
  if (r.add && zero_callable(r.callback)) {
    const std::string callable = format_extender_value(r.callback);
    report_handler_error(game, "JIP main-loop callback", fmt::format("cannot register zero callable token {}", callable),
                         fmt::format("registration=0 callable={} receiver={} delay={} flags={}", callable,
                                     receiver ? fmt::format("0x{:08X}", *receiver) : std::string("none"), delay,
                                     r.mode),
                         registration);
  } else if (r.add) {
    // The serial is taken from the counter but not written back until the callback is in the list,
    // so a refused one uses up no number.
    const std::uint64_t serial = game.jip_serial + 1;
    if (add_handler(game, game.main_loop_callbacks,
                    MainLoopCallback{std::move(r.callback), receiver, delay, game.tick + delay, serial, r.mode},
                    "main-loop callbacks")) {
      game.jip_serial = serial;
      if (registration) game.registration_contexts.insert_or_assign(serial, std::move(registration));
    }
  }
  return answer(0);
}

}  // namespace

Answer event_command(Game& game, EventRequest request, std::string_view unit, SharedRegistration registration) {
  // The request is held by value and visited as mutable, which lets the helpers move callbacks,
  // filters and arguments out of it.
  return std::visit(
      [&](auto& r) -> Answer {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, EventRequest::SetHandler>) {
          return set_handler(game, r);
        } else if constexpr (std::is_same_v<R, EventRequest::RemoveHandler>) {
          return remove_handler(game, r);
        } else if constexpr (std::is_same_v<R, EventRequest::Dispatch>) {
          return dispatch(game, r, unit);
        } else if constexpr (std::is_same_v<R, EventRequest::DispatchAlt>) {
          const std::optional<FormId> receiver = receiver_of(r.receiver);
          // Unlike the plain dispatch, the arguments go to the handlers as given, with no map
          // built around them.
          run_event_handler(game, r.event, std::move(r.arguments), receiver.has_value(), receiver.value_or(0));
          return answer(1);
        } else if constexpr (std::is_same_v<R, EventRequest::CurrentEventName>) {
          // Names are stacked, so inside nested events this is the innermost one. Outside any
          // handler it is an empty text.
          return ScriptValue::str(game.current_event_names.empty() ? std::string() : game.current_event_names.back());
        } else if constexpr (std::is_same_v<R, EventRequest::JipHandler>) {
          return set_jip_handler(game, r, std::move(registration));
        } else {
          // Whatever kind is not named above ends here, so a new request kind needs its own branch
          // before this one.
          return set_main_loop_callback(game, r, std::move(registration));
        }
      },
      request.v);
}

}  // namespace ziz::game
