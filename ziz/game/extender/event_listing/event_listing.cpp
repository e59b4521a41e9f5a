/*
 * Answers script queries about registered event handlers without changing them. A command arrives
 * through the table at the end, pays for a walk over the whole handler list, and then works on a
 * sorted vector of pointers into that list. The listing and dump commands filter loosely through
 * matching, where a missing argument accepts everything, while the position commands use locate,
 * which needs an exact event, callable and priority. Results are built as script arrays from the
 * inside out, since an outer array stores the ids of inner ones.
 */
#include "ziz/game/extender/event_listing/event_listing.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

namespace {

using script::ArrayElement;
using script::ArrayKey;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number;
CommandResult array_answer(std::uint32_t id) { return CommandResult{ScriptValue::array(id)}; }

// The handlers in running order, as pointers into the game's list.
std::vector<const EventHandler*> running_order(const Game& game) {
  // The pointers hold only while the handler list is unchanged, so nothing may add or remove
  // handlers while a listing is being built.
  std::vector<const EventHandler*> out;
  out.reserve(game.event_handlers.size());
  for (const EventHandler& h : game.event_handlers) out.push_back(&h);
  std::ranges::stable_sort(out, [](const EventHandler* a, const EventHandler* b) {
    if (a->priority != b->priority) return a->priority > b->priority;
    return a->serial < b->serial;
  });
  return out;
}

// Same kind and value: numbers by value, texts by their bytes, references
// and arrays by id.
bool same_value(const ScriptValue& a, const ScriptValue& b) {
  // Kinds are compared first, so the number 5 and the text "5" differ.
  if (a.v.index() != b.v.index()) return false;
  // A NaN matches nothing, not even another NaN.
  if (a.is_num()) return a.as_num()->value == b.as_num()->value;
  return a == b;
}

// None means the third argument is missing or not a number. matching then accepts any priority,
// whereas locate gives up.
std::optional<std::int32_t> priority_arg(Args args) {
  if (args.size() < 3 || !args[2].is_num()) return std::nullopt;
  return saturate_cast<std::int32_t>(args[2].as_num()->value);
}

// The key the handlers of the named event are kept under.
std::string event_arg(Args args) {
  // An empty name turns the event filter off in matching and makes the listing group by event.
  if (args.empty() || !args[0].is_str()) return {};
  return normalize_event_name(args[0].as_str()->text);
}

// A zero reference or the number 0 stands for "any callable", so a script can pass a third
// argument without choosing a callable.
bool no_callable(const ScriptValue& v) {
  return (v.is_ref() && v.as_ref()->id == 0) || (v.is_num() && v.as_num()->value == 0);
}

std::vector<const EventHandler*> matching(const Game& game, Args args) {
  const std::string event = event_arg(args);
  const ScriptValue* callable = args.size() >= 2 && !no_callable(args[1]) ? &args[1] : nullptr;
  const std::int32_t priority = priority_arg(args).value_or(0);
  std::vector<const EventHandler*> out = running_order(game);
  // Each test is skipped when its argument is empty, null or 0, so a priority of 0 means any
  // priority. Erasing keeps the remaining handlers in running order.
  std::erase_if(out, [&](const EventHandler* h) {
    return (!event.empty() && h->key != event) || (callable != nullptr && !same_value(h->callable, *callable)) ||
           (priority != 0 && h->priority != priority);
  });
  return out;
}

// Builds one handler's entry: a list with the callable at 0 and the filter map at 1. The map is
// created first because the list stores its id.
std::uint32_t handler_entry(Game& game, const EventHandler& h) {
  std::vector<ArrayElement> filters;
  filters.reserve(h.filters.size());
  for (const HandlerFilter& f : h.filters) {
    // With alt set, keys are the decimal index, so index 15 becomes "15". Otherwise index 1 is
    // "first" and any other index is "second".
    std::string key = h.alt != 0 ? std::to_string(f.index) : f.index == 1 ? "first" : "second";
    filters.emplace_back(ArrayKey(std::move(key)), f.value);
  }
  const std::uint32_t filter_map = script::new_array(game.arrays, ArrayKind::StringMap, std::move(filters));
  return script::new_array(game.arrays, ArrayKind::List,
                           {{ArrayKey(0.0), h.callable}, {ArrayKey(1.0), ScriptValue::array(filter_map)}});
}

std::uint32_t flat_list(Game& game, const std::vector<const EventHandler*>& handlers) {
  std::vector<ArrayElement> out;
  out.reserve(handlers.size());
  // The size before each append serves as the key, giving 0, 1, 2 and so on in running order.
  for (const EventHandler* h : handlers)
    out.emplace_back(ArrayKey(static_cast<double>(out.size())), ScriptValue::array(handler_entry(game, *h)));
  return script::new_array(game.arrays, ArrayKind::List, std::move(out));
}

// Handlers grouped under their priorities, each group in the order given
// (running order), the groups in order of first appearance; one pass, as a
// game may hold a handler for each of thousands of priorities.
std::uint32_t priority_map(Game& game, const std::vector<const EventHandler*>& handlers) {
  std::vector<std::pair<std::int32_t, std::vector<const EventHandler*>>> groups;
  std::unordered_map<std::int32_t, std::size_t> group_of;
  for (const EventHandler* h : handlers) {
    // try_emplace records the next free position only for a new priority. Priorities 5, 5, 1 thus
    // give group 0 two handlers and group 1 one. Positions are stored rather than pointers because
    // groups may reallocate as it grows.
    const auto [it, added] = group_of.try_emplace(h->priority, groups.size());
    if (added) groups.emplace_back(h->priority, std::vector<const EventHandler*>{});
    groups[it->second].second.push_back(h);
  }
  std::vector<ArrayElement> out;
  out.reserve(groups.size());
  for (const auto& [p, group] : groups)
    out.emplace_back(ArrayKey(static_cast<double>(p)), ScriptValue::array(flat_list(game, group)));
  return script::new_array(game.arrays, ArrayKind::Map, std::move(out));
}

CommandResult list_event_handlers(Game& game, Args args) {
  // The listing walks and orders the whole list: the run pays for it.
  if (!charge_work(game, game.event_handlers.size())) return array_answer(0);
  const std::vector<const EventHandler*> found = matching(game, args);
  // The third argument does double duty: a nonzero number filters by priority in matching and also
  // selects the flat shape. NaN counts as nonzero here.
  const bool flat = args.size() >= 3 && args[2].is_num() && !(args[2].as_num()->value == 0);
  const auto shape = [&](const std::vector<const EventHandler*>& hs) {
    return flat ? flat_list(game, hs) : priority_map(game, hs);
  };
  const std::string event = event_arg(args);
  if (!event.empty()) {
    // Array 0 is reserved for names that are neither known nor registered. If the name is valid
    // but the other filters rejected every handler, the script gets an empty array instead.
    if (found.empty() && std::ranges::find(KNOWN_EVENT_NAMES, event) == KNOWN_EVENT_NAMES.end() &&
        !has_event_handler(game, event))
      return array_answer(0);
    return array_answer(shape(found));
  }
  std::vector<std::pair<const EventHandler*, std::vector<const EventHandler*>>> by_event;
  // The views point at the handlers' own keys, which outlive this map. Grouping uses that key, but
  // the answer is labelled with the display name of the event's first handler in running order.
  std::unordered_map<std::string_view, std::size_t> event_of;
  for (const EventHandler* h : found) {
    const auto [it, added] = event_of.try_emplace(h->key, by_event.size());
    if (added) by_event.push_back({h, {}});
    by_event[it->second].second.push_back(h);
  }
  std::vector<ArrayElement> out;
  out.reserve(by_event.size());
  for (const auto& [first, hs] : by_event) out.emplace_back(ArrayKey(first->name), ScriptValue::array(shape(hs)));
  return array_answer(script::new_array(game.arrays, ArrayKind::StringMap, std::move(out)));
}

// Writes a value with its kind, such as Ref(00007001). Text is the last remaining case; its quotes
// and backslashes are escaped so that the closing quote stays unambiguous.
std::string debug_text(const ScriptValue& v) {
  if (const ScriptValue::Num* x = v.as_num()) return fmt::format("Num({})", shortest_text(x->value));
  if (const ScriptValue::Ref* r = v.as_ref()) return fmt::format("Ref({:08X})", r->id);
  if (const ScriptValue::Array* a = v.as_array()) return fmt::format("Array({})", a->id);
  std::string out = "Str(\"";
  for (const char c : v.as_str()->text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out += "\")";
  return out;
}

CommandResult dump_event_handlers(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // Returns 0 like a finished dump, but writes no lines.
  if (!charge_work(game, game.event_handlers.size())) return number(0);
  for (const EventHandler* h : matching(game, args))
    game.console_output.push_back(fmt::format("{} (priority {}): {}", h->name, h->priority, debug_text(h->callable)));
  return number(0);
}

// The handler the arguments name and the other handlers of its event, in
// running order.
struct Located {
  // Null when the priority is missing, the work was refused or nothing matched; others is then
  // empty as well.
  const EventHandler* target = nullptr;
  std::vector<const EventHandler*> others;
};

Located locate(Game& game, Args args) {
  // A priority exists only with at least three arguments, so args[1] can be read further down.
  const std::optional<std::int32_t> priority = priority_arg(args);
  if (!priority) return {};
  // The search orders the whole list, as the listing does: the run pays.
  if (!charge_work(game, game.event_handlers.size())) return {};
  const std::string event = event_arg(args);
  std::vector<const EventHandler*> of_event = running_order(game);
  std::erase_if(of_event, [&](const EventHandler* h) { return h->key != event; });
  Located out;
  for (const EventHandler* h : of_event)
    if (same_value(h->callable, args[1]) && h->priority == *priority) {
      // The first match in running order wins, so of two equal registrations the one with the
      // lower serial is taken.
      out.target = h;
      break;
    }
  if (out.target == nullptr) return {};
  // Serials tell handlers apart here, so a second registration of the same callable still counts
  // as another handler.
  for (const EventHandler* h : of_event)
    if (h->serial != out.target->serial) out.others.push_back(h);
  return out;
}

CommandResult get_event_handlers(Game& game, const DispatchCall& call) { return list_event_handlers(game, call.args); }

// Whether every other handler of the event runs after (`first`) or before
// the one named; 0 when no handler matches.
template <bool FIRST>
CommandResult is_event_handler_at_end(Game& game, const DispatchCall& call) {
  const Located at = locate(game, call.args);
  if (at.target == nullptr) return number(0);
  const std::int32_t p = at.target->priority;
  // The comparison is strict: a handler sharing its priority with another is neither first nor
  // last, whatever their serials. With no others, all_of is true and the handler is both.
  const bool at_end = std::ranges::all_of(
      at.others, [&](const EventHandler* h) { return FIRST ? h->priority < p : h->priority > p; });
  return number(at_end ? 1 : 0);
}

// The other handlers of the event at the named one's priority and above
// (`higher`) or at it and below, grouped under their priorities.
template <bool HIGHER>
CommandResult event_handlers_beside(Game& game, const DispatchCall& call) {
  const Located at = locate(game, call.args);
  if (at.target == nullptr) return array_answer(0);
  const std::int32_t p = at.target->priority;
  // The target is never in its own answer. Having no neighbours gives an empty map, unlike the
  // array 0 returned when the target isn't found.
  std::vector<const EventHandler*> kept;
  for (const EventHandler* h : at.others)
    if (HIGHER ? h->priority >= p : h->priority <= p) kept.push_back(h);
  return array_answer(priority_map(game, kept));
}

// The packed names, the public list and the dispatch below all come from this table, so they
// cannot drift apart.
constexpr ModuleCommand COMMANDS[] = {
    {"geteventhandlers", get_event_handlers},
    {"dumpeventhandlers", dump_event_handlers},
    {"iseventhandlerfirst", is_event_handler_at_end<true>},
    {"iseventhandlerlast", is_event_handler_at_end<false>},
    {"gethigherpriorityeventhandlers", event_handlers_beside<true>},
    {"getlowerpriorityeventhandlers", event_handlers_beside<false>},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames EVENT_LISTING_NAMES = PACKED.names();

std::span<const ModuleCommand> event_listing_command_list() { return COMMANDS; }

// A name absent from the table is answered with NotMine rather than an error value.
CommandResult event_listing_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
