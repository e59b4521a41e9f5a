/*
 * Answers script questions about what a reference holds and stores two kinds of marks on items.
 * The counting handlers read the sim's inventories: one sums pieces over an item or form list, the
 * other counts distinct items. The setters write to maps in the game state, item values by base
 * form and quest-object flags by item, and a later call replaces the earlier entry.
 */
#include "ziz/game/actors/item_counts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/item_changes.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/builtins.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/form_text.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Reads exactly the first four characters, so the text must have at least four.
constexpr snap::Signature sig(std::string_view s) {
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
          static_cast<std::uint8_t>(s[3])};
}

std::optional<snap::Signature> record_signature(const Game& game, FormId id) {
  auto it = game.data.record_types.find(id);
  if (it == game.data.record_types.end()) return std::nullopt;
  return it->second;
}

CallResult get_item_count(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  // The members of a form list are counted one by one, at the run's cost.
  const std::optional<std::vector<FormId>> items = expand_item(game, item);
  // When the run cannot pay for the list, the answer is 0 and not an error.
  if (!items) return CallValue::num(0);
  // Summed wide and held to the 32-bit range: two full counts are a full count.
  std::int64_t total = 0;
  for (FormId id : *items) {
    if (record_signature(game, id) == sig("NOTE")) continue;  // notes are kept by the Pip-Boy
    const sim::SimResult<std::int32_t> n = sim::item_count(game.sim, receiver, id);
    // One member the world refuses fails the whole count; no partial sum is returned.
    if (!n) return fail_text(n.error().message());
    total += *n;
  }
  // Two counts of 2147483647 sum to 4294967294 and come back as 2147483647.
  return CallValue::num(static_cast<double>(std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                                                        std::numeric_limits<std::int32_t>::max())));
}

// Counts kinds, not pieces: ten stimpaks and two hats make 2. An unknown reference is an error,
// while a known one without an inventory gives 0.
CallResult get_container_inventory_count(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const sim::SimResult<sim::RefState*> state = sim::ref_mut(game.sim, receiver);
  if (!state) return fail_text(state.error().message());
  if (!(*state)->inventory) return CallValue::num(0);
  std::size_t kinds = 0;
  for (const auto& [id, stacks] : (*state)->inventory->items) {
    // An item can keep an entry whose stacks total 0, and such an entry must not count as held.
    if (snap::stack_total(stacks) >= 1) ++kinds;
  }
  return CallValue::num(static_cast<double>(kinds));
}

// Truncated and saturated to a signed 32-bit value; NaN gives 0.
std::int32_t int32_of(double x) {
  return saturate_cast<std::int32_t>(x);
}

CallResult set_item_value(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // The value is stored under the base form, so setting it through one reference sets it for all
  // that share the base. A receiver that resolves to no base is used as the key itself.
  const FormId base = resolve_form_id(game, receiver).value_or(receiver);
  const double value = ZIZ_TRY(arg_number(args, 0));
  game.forms.item_values.insert_or_assign(base, int32_of(value));
  return CallValue::num(0);
}

CallResult set_quest_object(Game& game, const ScriptCall&, CallArgs args) {
  const FormId item = ZIZ_TRY(arg_form(args, 0));
  // The mark is set unless a numeric second argument clears it. A plain number clears it when 0, a
  // reference when its form id is 0, and an argument of another kind is ignored.
  bool flag = true;
  if (args.size() > 1)
    if (const auto* n = std::get_if<CallArg::Number>(&args[1].v)) flag = n->is_ref ? n->form_id != 0 : n->value != 0;
  game.sim.quest_objects.insert_or_assign(item, flag);
  return CallValue::num(0);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x102f, get_item_count},
    FunctionBinding{0x127a, get_container_inventory_count},
    FunctionBinding{0x110d, set_quest_object},
    FunctionBinding{0x1155, set_item_value},
};

}  // namespace

FunctionFamily item_count_functions() { return BINDINGS; }

}  // namespace ziz::game
