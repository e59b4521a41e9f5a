/*
 * Reads and changes the mods on weapons, which come from two stores: bits in the stack of an
 * inventory item for slots 1 to 3, and a table in PpState for named slots. Attaching goes through
 * attach_mod, which picks the store by the slot text; a change to a named slot then calls
 * fire_item_mod_event to run the handlers that scripts registered. The query commands gather mods
 * from either store into a ModList and answer with one reference or a string map. Commands that
 * find no weapon argument answer with 0, a null reference or an empty map.
 */
#include "ziz/game/extender/pp/item_mods.hpp"

#include <algorithm>
#include <functional>

#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/pp/pp_args.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

PpState& pp_state(Game& game) { return game.modules.get<PpState>(); }

const PpState& pp_state(const Game& game) { return game.modules.get_or_empty<PpState>(); }

namespace {

using script::ScriptValue;
using ModList = std::vector<std::pair<std::string, FormId>>;

bool has_record_slot_mod(const Game& game, FormId weapon) {
  for (std::uint8_t slot = 1; slot <= 3; ++slot)
    if (weapon_mod_slot_form(game, weapon, slot)) return true;
  return false;
}

// Lists what the weapon's record names for each slot, whether or not the mod is attached. The
// slot's digit serves as its text.
ModList record_slot_mods(const Game& game, FormId weapon) {
  ModList out;
  for (std::uint8_t slot = 1; slot <= 3; ++slot)
    if (const std::optional<FormId> mod = weapon_mod_slot_form(game, weapon, slot))
      out.emplace_back(std::string(1, static_cast<char>('0' + slot)), *mod);
  return out;
}

void append_named(Game& game, FormId weapon, ModList& out) {
  const auto& all = pp_state(game).weapon_attachments;
  if (auto it = all.find(weapon); it != all.end())
    for (const auto& [key, entry] : it->second) out.push_back(entry);
}

// The elements are sorted and made unique by key before they become a string map, because the list
// arrives in slot order with the named slots after it.
ScriptValue mods_to_string_map(Game& game, const ModList& mods) {
  std::vector<script::ArrayElement> elements;
  for (const auto& [text, mod] : mods) elements.emplace_back(text, ScriptValue::ref(mod));
  script::sort_unique_keys(elements);
  return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(elements)));
}

// The stack's mod bits of a weapon item that a temporary inventory
// reference names; 0 for anything else.
std::uint8_t built_in_mod_bits(Game& game, FormId weapon) {
  const std::optional<std::pair<FormId, FormId>> pair = temp_inventory_pair(game, weapon);
  if (!pair) return 0;
  auto live = sim::ref_mut(game.sim, pair->first);
  if (!live || (*live)->deleted || !(*live)->inventory) return 0;
  const auto& items = (*live)->inventory->items;
  auto it = items.find(pair->second);
  // Only the first stack of the item is looked at, the same one that set_unit_mod_bit changes.
  return it == items.end() || it->second.empty() ? 0 : it->second.front().extra.mods;
}

// One unit of the item's first stack moves to the variant with the bit set.
bool set_unit_mod_bit(sim::Inventory& inv, FormId item, std::uint8_t mask) {
  auto it = inv.items.find(item);
  if (it == inv.items.end() || it->second.empty()) return false;
  // A copy, because the call below changes the inventory that this stack belongs to. The new bit
  // is added to those already set: mods 1 with mask 4 gives 5.
  const sim::ItemExtra key = it->second.front().extra;
  return sim::set_unit_mods(inv, item, key, static_cast<std::uint8_t>(key.mods | mask));
}

// "+3", "002": an unsigned byte, leading zeros allowed; anything else none.
std::optional<std::uint8_t> slot_number(std::string_view text) { return parse_unsigned<std::uint8_t>(text); }

// Answers 1 when something was attached or removed, or when the given mod was already in the named
// slot, and 0 when the request was refused or had nothing to remove.
double attach_mod(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> weapon = pp_ref_arg(args, 0);
  if (!weapon) return 0;
  const std::string given = arg_text_or_empty(args, 1);
  const std::string_view trimmed = trim_white_space(given);
  const std::optional<FormId> mod = pp_ref_arg(args, 2);
  // Only 1 to 3 mean a record slot. Another number, such as 4, goes on as a name and has to be
  // among the known slot names.
  if (const std::optional<std::uint8_t> n = slot_number(trimmed); n && *n >= 1 && *n <= 3) {
    const std::optional<FormId> fits = weapon_mod_slot_form(game, *weapon, *n);
    // The mod may be left out here, since the record already decides which one fits; when one is
    // given it must be that one.
    if (!fits || (mod && *mod != *fits)) return 0;
    const std::optional<std::pair<FormId, FormId>> pair = temp_inventory_pair(game, *weapon);
    // The bit lives in an inventory stack, so a weapon that is not a temporary inventory reference
    // cannot take a numbered mod.
    if (!pair) return 0;
    auto inv = sim::inventory_mut(game.sim, pair->first);
    if (!inv) return 0;
    // Slot 1 is bit value 1, slot 2 is 2 and slot 3 is 4. This path returns without firing an
    // event.
    return set_unit_mod_bit(**inv, pair->second, static_cast<std::uint8_t>(1u << (*n - 1))) ? 1 : 0;
  }
  // The key is trimmed and lowercased, so "Scope " and "scope" share one entry, while the text
  // stored beside the mod stays as given.
  const std::string key = unicode_lowercase(trimmed);
  PpState& state = pp_state(game);
  if (!state.attachment_slot_names.contains(key)) return 0;
  // Copied out before the table changes, since the events and the answer below still need the mod
  // that was there.
  std::optional<FormId> old;
  if (auto w = state.weapon_attachments.find(*weapon); w != state.weapon_attachments.end())
    if (auto e = w->second.find(key); e != w->second.end()) old = e->second.second;
  if (mod) {
    state.weapon_attachments[*weapon].insert_or_assign(key, std::pair{given, *mod});
  } else if (auto w = state.weapon_attachments.find(*weapon); w != state.weapon_attachments.end()) {
    // This can leave an empty inner map under the weapon, so finding the weapon in the table does
    // not mean that it has a mod.
    w->second.erase(key);
  }
  // The events come after the table is updated, so handlers see the new state. Replacing mod A by
  // B fires Detach for A and then Attach for B; attaching A again fires neither.
  if (old && (!mod || *mod != *old)) fire_item_mod_event(game, ItemModEvent::Detach, *old, *weapon);
  if (mod && (!old || *old != *mod)) fire_item_mod_event(game, ItemModEvent::Attach, *mod, *weapon);
  return mod || old ? 1 : 0;
}

// The first argument decides the form of the call: a reference asks for removal, anything else is
// read as the priority of a new handler, with the callable after it.
void register_handler(Game& game, ItemModEvent kind, std::span<const ScriptValue> args) {
  HandlerList<ItemModHandler>& handlers = pp_state(game).item_mod_handlers;
  if (args.empty()) return;
  if (args[0].as_ref() != nullptr) {
    // A reference and 0: that callable's registrations of the kind go,
    // whatever their filters; the run pays for the walk of the list.
    if (const std::optional<double> n = pp_num_arg(args, 1); n && *n == 0 && charge_work(game, handlers.size()))
      handlers.erase_if([&](const ItemModHandler& h) { return h.kind == kind && same_callable(h.callable, args[0]); });
    return;
  }
  if (args.size() < 2) return;
  ItemModHandler h{args[1], std::nullopt, std::nullopt, priority_arg(args, 0), kind};
  // Filters come in pairs from the fourth argument on: "1" is followed by a mod and "2" by a
  // weapon. A last argument without a partner is skipped. A value that is not a reference with an
  // id leaves its filter empty, and an empty filter matches everything.
  for (std::size_t i = 3; i + 1 < args.size(); i += 2) {
    const std::string text = arg_text_or_empty(args, i);
    const std::string_view what = trim_white_space(text);
    if (what == "1") h.mod_filter = pp_ref_arg(args, i + 1);
    else if (what == "2") h.weapon_filter = pp_ref_arg(args, i + 1);
  }
  // Priority is not compared, so registering the same callable with the same filters again
  // replaces the earlier handler and its priority.
  handlers.erase_twins(h, [&](const ItemModHandler& o) {
    return o.kind == kind && same_callable(o.callable, h.callable) && o.mod_filter == h.mod_filter &&
           o.weapon_filter == h.weapon_filter;
  });
  add_handler(game, handlers, std::move(h), "item-mod handlers");
}

}  // namespace

// Feeds the same four fields that register_handler compares to find a twin. The two have to stay
// in step, and priority belongs to neither.
void handler_twin(const ItemModHandler& h, HandlerIdentity& id) {
  id.number(static_cast<std::uint8_t>(h.kind));
  id.value(h.callable);
  id.form(h.mod_filter);
  id.form(h.weapon_filter);
}

// The field is read from the form the id resolves to, or from the id itself when it does not
// resolve. Slot 2 reads "WMI2"; the tag is built from one digit, so the slot must be below 10. A
// reference with id 0 counts as no mod.
std::optional<FormId> weapon_mod_slot_form(const Game& game, FormId weapon, std::uint8_t slot) {
  const FormId form = resolve_form_id(game, weapon).value_or(weapon);
  const std::string tag = "WMI" + std::string(1, static_cast<char>('0' + slot));
  const std::optional<ScriptValue> v = get_form_field(game, form, tag, "");
  const ScriptValue::Ref* r = v ? v->as_ref() : nullptr;
  return r != nullptr && r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
}

// Bits 5 stand for slots 1 and 3, since 5 & 1 and 5 & 4 are set and 5 & 2 is not. A set bit whose
// slot has no mod in the record is left out.
ModList attached_mods(Game& game, FormId weapon) {
  ModList out;
  const std::uint8_t bits = built_in_mod_bits(game, weapon);
  for (std::uint8_t slot = 1; slot <= 3; ++slot)
    if ((bits & (1u << (slot - 1))) != 0)
      if (const std::optional<FormId> mod = weapon_mod_slot_form(game, weapon, slot))
        out.emplace_back(std::string(1, static_cast<char>('0' + slot)), *mod);
  append_named(game, weapon, out);
  return out;
}

void fire_item_mod_event(Game& game, ItemModEvent kind, FormId mod, FormId weapon) {
  // An instance or a clone answers to the form at the end of its chain.
  const FormId authored = clone_source(game, weapon);
  // The matches are copied because a handler is script code that can register or remove handlers
  // while the loop below runs. One removed by an earlier handler of the same event therefore still
  // runs.
  std::vector<ItemModHandler> matches;
  for (const ItemModHandler& h : pp_state(game).item_mod_handlers)
    if (h.kind == kind && (!h.mod_filter || *h.mod_filter == mod) &&
        (!h.weapon_filter || *h.weapon_filter == weapon || *h.weapon_filter == authored))
      matches.push_back(h);
  // The sort is stable, so handlers of equal priority run in the order of the list.
  std::ranges::stable_sort(matches, std::greater<>{}, &ItemModHandler::priority);
  for (const ItemModHandler& h : matches) {
    const UdfResult run = call_function_nested(game, h.callable, script::CallReceiver{},
                                               {ScriptValue::ref(mod), ScriptValue::ref(weapon)}, std::nullopt,
                                               NestedCallContext{});
    // A failing handler is recorded and the remaining ones still run.
    if (!run) record_event(game, event::ScriptFailure{"item mod handler", run.error()});
  }
}

script::CommandResult attach_mod_command(Game& game, const DispatchCall& call) {
  return script::CommandResult{ScriptValue::num(attach_mod(game, call.args))};
}

script::CommandResult get_attached_mod(Game& game, const DispatchCall& call) {
  const std::optional<FormId> weapon = pp_ref_arg(call.args, 0);
  if (!weapon) return script::CommandResult{ScriptValue::ref(0)};
  const std::string slot = unicode_lowercase(arg_text_or_empty(call.args, 1));
  // The numbered slots come first in the list, so they are matched before a named slot. Both sides
  // are lowercased, which makes case irrelevant.
  for (const auto& [text, mod] : attached_mods(game, *weapon))
    if (unicode_lowercase(text) == slot) return script::CommandResult{ScriptValue::ref(mod)};
  return script::CommandResult{ScriptValue::ref(0)};
}

script::CommandResult get_all_attached_mods(Game& game, const DispatchCall& call) {
  const std::optional<FormId> weapon = pp_ref_arg(call.args, 0);
  return script::CommandResult{mods_to_string_map(game, weapon ? attached_mods(game, *weapon) : ModList{})};
}

script::CommandResult get_all_slot_mods(Game& game, const DispatchCall& call) {
  const std::optional<FormId> weapon = pp_ref_arg(call.args, 0);
  if (!weapon) return script::CommandResult{mods_to_string_map(game, {})};
  ModList mods = record_slot_mods(game, *weapon);
  append_named(game, *weapon, mods);
  // An empty or absent slot argument means no filter, so every mod stays in the answer.
  if (const std::string slot = unicode_lowercase(arg_text_or_empty(call.args, 1)); !slot.empty())
    std::erase_if(mods, [&](const auto& m) { return unicode_lowercase(m.first) != slot; });
  return script::CommandResult{mods_to_string_map(game, mods)};
}

script::CommandResult has_extended_mods(Game& game, const DispatchCall& call) {
  const std::optional<FormId> weapon = pp_ref_arg(call.args, 0);
  if (!weapon) return script::CommandResult{ScriptValue::num(0)};
  const auto& all = pp_state(game).weapon_attachments;
  const auto it = all.find(*weapon);
  bool has = it != all.end() && !it->second.empty();
  // The second argument widens the question to the mods that the record's slots name, and is
  // needed only when no named slot holds one. These count even if they are not attached.
  if (const std::optional<double> n = pp_num_arg(call.args, 1); !has && n && *n != 0)  // NaN too
    has = has_record_slot_mod(game, *weapon);
  return script::CommandResult{ScriptValue::num(has ? 1 : 0)};
}

script::CommandResult on_attach_item_mod(Game& game, const DispatchCall& call) {
  register_handler(game, ItemModEvent::Attach, call.args);
  return script::CommandResult{ScriptValue::num(0)};
}

script::CommandResult on_detach_item_mod(Game& game, const DispatchCall& call) {
  register_handler(game, ItemModEvent::Detach, call.args);
  return script::CommandResult{ScriptValue::num(0)};
}

}  // namespace ziz::game
