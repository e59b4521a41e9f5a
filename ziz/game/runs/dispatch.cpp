/*
 * Decides which registered handlers accept an event and runs scripts for items, compiled units and
 * loading references. The filter tests share reference_matches, so a reference filter means the
 * same to the ordinary handlers and to the JohnnyGuitar ones. The paths that run scripts check
 * first whether a handler or a block wants the event, then set up the state the run reads and put
 * it back afterwards. queue_on_load runs nothing itself and only adds to a pending set.
 */
#include "ziz/game/runs/dispatch.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/runs/units.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

bool equal_without_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool in_form_list(const Game& game, FormId list, FormId form) {
  const std::vector<FormId> members = form_list_members(game, list);
  return std::ranges::find(members, form) != members.end();
}

// A reference filter: the reference itself, its base, or a form list that
// holds either.
bool reference_matches(const Game& game, FormId filter, FormId value) {
  if (value == filter) return true;
  const std::optional<FormId> base = resolve_form_id(game, value);
  // A value without a base can't match here, because an empty optional never equals the filter.
  if (base == filter) return true;
  return in_form_list(game, filter, value) || (base && in_form_list(game, filter, *base));
}

}  // namespace

// The filter's type decides the test, and a value of another type fails: the number 5 doesn't
// match the text "5". Text is compared without regard to case.
bool event_filter_match(const Game& game, const ScriptValue& filter, const ScriptValue& value, std::uint8_t array_flag) {
  if (const auto* n = filter.as_num()) {
    const auto* v = value.as_num();
    return v != nullptr && v->value == n->value;
  }
  if (const auto* r = filter.as_ref()) {
    const auto* v = value.as_ref();
    return v != nullptr && reference_matches(game, r->id, v->id);
  }
  if (const auto* s = filter.as_str()) {
    const auto* v = value.as_str();
    return v != nullptr && equal_without_case(s->text, v->text);
  }
  if (const auto* a = filter.as_array(); a != nullptr && array_flag != 0) {
    const script::ArrayEntry* entry = script::array_get(game.arrays, a->id);
    if (entry == nullptr) return false;
    // Elements are tested with the flag at 0, so an array inside the array matches nothing. That
    // keeps the search one level deep.
    for (const script::ArrayElement& element : entry->entries)
      if (event_filter_match(game, element.second, value, 0)) return true;
  }
  return false;
}

bool event_filters_match(const Game& game, const EventHandler& handler, std::span<const ScriptValue> values,
                         std::optional<FormId> own_reference) {
  // The filters are joined by "and"; a handler without filters accepts the event.
  for (const HandlerFilter& f : handler.filters) {
    ScriptValue value;
    if (f.index == 0) {
      if (!own_reference) return false;
      value = ScriptValue::ref(*own_reference);
    } else {
      // Indices count from 1 here, so index 2 reads values[1] and needs at least two values. A
      // filter past the end rejects the event.
      if (values.size() < f.index) return false;
      value = values[f.index - 1];
    }
    if (!event_filter_match(game, f.value, value, handler.alt)) return false;
  }
  return true;
}

// The game data comes first, so a script compiled at run time can't hide one with the same id.
const snap::CompiledScript* compiled_script(const Game& game, FormId script) {
  if (const snap::CompiledScript* s = script_by_id(game.data, script)) return s;
  auto it = game.compiled_scripts.find(script);
  return it == game.compiled_scripts.end() ? nullptr : &it->second;
}

// The callable may be a reference or a plain number, both read as an id. Lambda handles are looked
// up before scripts, and a Function block without a parameter list counts as 0 parameters, which
// is not the same as none.
std::optional<std::size_t> callable_arity(const Game& game, const ScriptValue& callable) {
  std::uint32_t id = 0;
  if (const auto* r = callable.as_ref()) id = r->id;
  else if (const auto* n = callable.as_num())
    id = saturate_cast<std::uint32_t>(n->value);
  else return std::nullopt;
  if (auto it = game.lambda_handles.find(id); it != game.lambda_handles.end()) {
    const auto* lambda = std::get_if<XExpr::Lambda>(&game.lambdas[it->second].expr->v);
    if (lambda == nullptr) return std::nullopt;
    return lambda->params.size();
  }
  const snap::CompiledScript* script = compiled_script(game, id);
  if (script == nullptr) return std::nullopt;
  for (const script::ScriptBlock& block : script->body.blocks)
    if (block.event == BLOCK_FUNCTION) return block.params ? block.params->size() : 0;
  return std::nullopt;
}

void dispatch_jg_event(Game& game, std::uint8_t kind, std::span<const ScriptValue> filter_values,
                       std::vector<ScriptValue> args) {
  constexpr std::uint8_t ANY_ZERO_KIND = 7;
  constexpr std::uint8_t ACTOR_VALUE_KIND = 4;
  std::vector<JgHandler> handlers;
  // The handlers are copied before any of them runs, so one that changes the registrations can't
  // disturb this loop. A handler removed meanwhile still gets its turn.
  for (const JgHandler* h : johnny_handlers_of(game, kind)) handlers.push_back(*h);
  for (const JgHandler& h : handlers) {
    bool pass = true;
    for (std::size_t k = 0; k < h.filters.size() && pass; ++k) {
      const std::optional<ScriptValue>& f = h.filters[k];
      // An unset filter accepts anything at its position, even when the event has no value there.
      if (!f) continue;
      const auto* num = f->as_num();
      // For this kind a filter of 0 also accepts anything. The test stands before the size check,
      // so it holds for a missing value too.
      if (kind == ANY_ZERO_KIND && num != nullptr && num->value == 0) continue;
      if (k >= filter_values.size()) {
        pass = false;
      } else if (const auto* r = f->as_ref()) {
        const auto* v = filter_values[k].as_ref();
        pass = v != nullptr && reference_matches(game, r->id, v->id);
      } else if (num != nullptr) {
        const auto* v = filter_values[k].as_num();
        pass = v != nullptr && v->value == num->value;
      } else {
        // Filters of other types, such as text, reject the event.
        pass = false;
      }
    }
    if (!pass) continue;
    // Each handler gets its own copy, as the arguments may be truncated below and are moved into
    // the call.
    std::vector<ScriptValue> call_args = args;
    // An even option drops the fractions of numeric arguments, toward zero: 2.7 becomes 2 and -2.7
    // becomes -2. An odd option passes them whole.
    if (kind == ACTOR_VALUE_KIND && h.option % 2 == 0)
      for (ScriptValue& a : call_args)
        if (const auto* n = a.as_num()) a = ScriptValue::num(std::trunc(n->value));
    // A failing handler is reported and the remaining ones still run.
    auto run = call_function_nested(game, h.callable, RunContext{}, std::move(call_args), std::nullopt);
    if (!run) report_script_error(game, "JohnnyGuitar event handler", run.error().message);
  }
}

bool run_compiled_unit(Game& game, const snap::CompiledScript& unit, const RunContext& context) {
  // Marks the end of the log, so that failures from earlier runs don't count against this one.
  const std::size_t mark = game.event_log.size();
  (void)run_handler_nested(game, unit, unit.body.top, LocalFrame::own(), context, std::nullopt);
  const std::string label = unit_label(unit);
  // If the log became shorter during the run, the mark points past its end and the run counts as a
  // success.
  if (game.event_log.size() < mark) return true;
  // Only failures under this unit's own label count; one recorded under another label doesn't
  // change the result.
  for (std::size_t i = mark; i < game.event_log.size(); ++i)
    if (const auto* failure = game.event_log[i].event.as<event::ScriptFailure>(); failure && failure->source == label)
      return false;
  return true;
}

void run_item_block(Game& game, FormId container, FormId item, std::uint16_t block_type,
                    std::span<const ScriptValue> extra) {
  const std::optional<FormId> script = base_script(game, item);
  if (!script) return;
  // Only scripts of the game data are looked up here, not those compiled at run time.
  const snap::CompiledScript* compiled = script_by_id(game.data, *script);
  if (compiled == nullptr ||
      std::ranges::none_of(compiled->body.blocks, [&](const auto& b) { return b.event == block_type; }))
    return;
  const BlockOwner owner{BlockOwner::Kind::Item, 0, container, item};
  const bool reputation_check =
      (block_type == BLOCK_ON_EQUIP || block_type == BLOCK_ON_UNEQUIP) && container == PLAYER_REF;
  std::map<FormId, FloatPair> before;
  // Equipping or unequipping by the player may change reputation, so the values from before the
  // block are kept for reputation_after_equip.
  if (reputation_check) before = game.player.reputation;
  const bool ran = run_block_scripts(game, owner, *script, block_type, extra);
  // Called even when no block ran, and before the run is recorded.
  if (reputation_check) reputation_after_equip(game, before);
  if (ran) {
    // A block type without a name in the library is logged as "?".
    auto name = game.data.script_library.block_names.find(block_type);
    record_event(game, event::ScriptBlockRun{form_label(game.data, *script),
                                             name != game.data.script_library.block_names.end() ? name->second : "?",
                                             container});
  }
}

void on_item_added(Game& game, FormId container, FormId item, std::span<const ScriptValue> extra,
                   std::optional<FormId> added_reference) {
  if (has_event_handler(game, "showoff:onadd")) {
    std::optional<FormId> ref = added_reference;
    // Without a real reference a temporary one stands for the item, made only when a handler is
    // there to see it.
    if (!ref) {
      if (auto temp = temp_inventory_ref(game, container, item)) ref = *temp;
    }
    // Both are put back after the event, so an item added from within another handler leaves that
    // handler's references as they were.
    const std::optional<FormId> saved = game.current_ref;
    const std::optional<FormId> saved_added = game.added_item_ref;  // getaddeditemrefshowoff reads it
    game.current_ref = ref;
    game.added_item_ref = ref;
    // The event's own reference is only the one the caller gave; a temporary one shows up just in
    // the two fields set above.
    run_event_handler(game, "ShowOff:OnAdd", {ScriptValue::ref(item), ScriptValue::ref(container)},
                      added_reference.has_value(), added_reference.value_or(0));
    game.current_ref = saved;
    game.added_item_ref = saved_added;
  }
  // The block runs after the event and doesn't depend on a handler being registered.
  run_item_block(game, container, item, BLOCK_ON_ADD, extra);
}

void queue_on_load(Game& game, FormId reference) {
  const std::optional<FormId> script = reference_script(game, reference);
  const snap::CompiledScript* compiled = script ? script_by_id(game.data, *script) : nullptr;
  const bool has_block = compiled != nullptr && std::ranges::any_of(compiled->body.blocks, [](const auto& b) {
                           return b.event == BLOCK_ON_LOAD;
                         });
  // One OnLoad handler anywhere makes every reference a candidate; its filters aren't tested here.
  const bool has_handler = has_event_handler(game, "onload");
  if (!has_block && !has_handler) return;
  std::optional<FormId> cell;
  // The live state wins over the placed record, since a reference may have moved to another cell.
  if (const sim::RefState* live = game.sim.live_ref(reference)) cell = live->cell;
  else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) cell = placed->cell();
  // A reference with no known cell, or in a cell that isn't loaded, is dropped and not kept for
  // later.
  if (!cell || !game.loaded_cells.contains(*cell)) return;
  game.pending_onload.add(reference);
}

}  // namespace ziz::game
