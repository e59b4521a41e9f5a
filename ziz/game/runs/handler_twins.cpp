// What each handler registration is known by: the fields that make two
// registrations the same one, which a new registration of the same fields
// repeats or replaces; and the event it waits for.

#include <algorithm>
#include <string>
#include <vector>

#include "ziz/game/formats/menu_paths.hpp"
#include "ziz/game/state/handlers.hpp"

namespace ziz::game {

// An extender event handler: its event, handler, priority, kind of filter
// and its filters in any order.
void handler_twin(const EventHandler& h, HandlerIdentity& id) {
  id.text(h.key);
  id.value(h.callable);
  id.number(static_cast<std::uint64_t>(static_cast<std::int64_t>(h.priority)));
  id.number(h.alt);
  std::vector<std::string> filters;
  filters.reserve(h.filters.size());
  for (const HandlerFilter& f : h.filters) {
    HandlerIdentity one;
    one.number(f.index);
    one.value(f.value);
    filters.push_back(one.bytes());
  }
  std::ranges::sort(filters);
  id.number(filters.size());
  for (const std::string& f : filters) id.text(f);
}

// A JIP LN handler: its event, handler and filter values, a menu-click path
// by its normal form.
void handler_twin(const JipHandler& h, HandlerIdentity& id) {
  id.text(h.name);
  id.value(h.callable);
  id.number(h.values.size());
  for (const ScriptValue& v : h.values) {
    if (h.name == "menuclick" && v.is_str()) id.value(ScriptValue::str(normalise_menu_click_path(v.as_str()->text)));
    else id.value(v);
  }
}

// A main-loop callback, or a deferred call: its callable and receiver.
void handler_twin(const MainLoopCallback& h, HandlerIdentity& id) {
  id.value(h.callable);
  id.form(h.receiver);
}

// A JohnnyGuitar handler: its event kind, handler and filters by position.
void handler_twin(const JgHandler& h, HandlerIdentity& id) {
  id.number(h.kind);
  id.value(h.callable);
  id.number(h.filters.size());
  for (const std::optional<ScriptValue>& f : h.filters) {
    id.number(f ? 1 : 0);
    if (f) id.value(*f);
  }
}

// A JohnnyGuitar actor-value handler: its handler and actor value.
void handler_twin(const JgActorValueHandler& h, HandlerIdentity& id) {
  id.value(h.callable);
  id.form(h.actor_value ? std::optional<FormId>(*h.actor_value) : std::nullopt);
}

void handler_twin(const CornerMessageHandler& h, HandlerIdentity& id) { id.value(h.callable); }

void handler_kind(const EventHandler& h, HandlerIdentity& id) { id.text(h.key); }
void handler_kind(const JipHandler& h, HandlerIdentity& id) { id.text(h.name); }
void handler_kind(const JgHandler& h, HandlerIdentity& id) { id.number(h.kind); }

}  // namespace ziz::game
