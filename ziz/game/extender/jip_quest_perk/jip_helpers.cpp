#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"

#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/extender/inventory_refs/temp_refs.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

ReferenceCondition reference_condition(Game& game, FormId reference) {
  if (const auto pair = temp_inventory_pair(game, reference)) {
    ReferenceCondition out{true, pair->second, 1.0f};
    auto state = sim::ref_mut(game.sim, pair->first);
    if (!state || (*state)->deleted || !(*state)->inventory) return out;
    auto it = (*state)->inventory->items.find(pair->second);
    if (it != (*state)->inventory->items.end() && !it->second.empty())
      out.condition = it->second.front().extra.condition.value_or(1.0f);
    return out;
  }
  const std::optional<FormId> base = resolve_form_id(game, reference);
  ReferenceCondition out{base.has_value(), base.value_or(0), 1.0f};
  if (const sim::RefState* live = game.sim.live_ref(reference); live != nullptr && live->extra.condition) {
    out.condition = *live->extra.condition;
  } else if (game.sim.world_data != nullptr) {
    if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference); placed && placed->extras->health)
      out.condition = *placed->extras->health;
  }
  return out;
}

std::optional<std::uint16_t> arg_actor_value_code(std::span<const script::ScriptValue> args) {
  if (args.empty()) return std::nullopt;
  if (const auto* n = args[0].as_num()) {
    if (std::isnan(n->value) || n->value < 0) return std::nullopt;
    return static_cast<std::uint16_t>(std::min<std::int64_t>(saturate_cast<std::int64_t>(n->value), 65535));
  }
  if (const auto* s = args[0].as_str()) return actor_value_by_name(s->text);
  return std::nullopt;
}

std::optional<double> form_field_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return std::nullopt;
  if (const auto* n = v->as_num()) return n->value;
  if (const auto* r = v->as_ref()) return r->id;
  return std::nullopt;
}

}  // namespace ziz::game
