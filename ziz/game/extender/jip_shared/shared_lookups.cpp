/*
 * Looks up form lists, the condition of items, the centre of a reference and the light at a point,
 * and puts references in new places. The functions do not call one another; reference_center and
 * set_ref_placement both reach a reference's state through sim::ref_mut. set_ref_placement changes
 * that state first and then records the reference in the game's sets of scripted and moved ones.
 */
#include "ziz/game/extender/jip_shared/shared_lookups.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool value_is_form_list(std::uint32_t tag, FormId id, const snap::GameData& data) {
  return tag == 1 && record_type(data, id) == "FLST";
}

std::optional<float> item_condition(FormId item, const sim::Inventory& inventory) {
  auto it = inventory.items.find(item);
  // An item whose list of stacks is empty counts as absent; front() below needs at least one
  // stack.
  if (it == inventory.items.end() || it->second.empty()) return std::nullopt;
  return it->second.front().extra.condition.value_or(1.0f);
}

std::optional<std::array<float, 3>> reference_center(Game& game, FormId reference) {
  const sim::SimResult<sim::RefState*> state = sim::ref_mut(game.sim, reference);
  if (!state || *state == nullptr) return std::nullopt;
  std::array<float, 3> pos = (*state)->pos;
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return pos;
  auto bounds = game.data.object_bounds.find(*base);
  if (bounds == game.data.object_bounds.end()) return pos;
  // Entries i and i + 3 are the two ends of the bounds on one axis. Ends of -10 and 30 move the
  // position by 10; the reference's rotation plays no part.
  for (std::size_t i = 0; i < 3; ++i)
    pos[i] += (static_cast<float>(bounds->second[i]) + static_cast<float>(bounds->second[i + 3])) / 2.0f;
  return pos;
}

bool set_ref_placement(Game& game, FormId reference, std::optional<FormId> cell, const std::array<float, 3>& pos,
                       const std::array<float, 3>& rot) {
  constexpr FormId PLAYER = 0x14;
  // A place the save cannot write leaves the reference where it stood.
  if (!sim::all_storable(pos) || !sim::all_storable(rot)) return false;
  if (cell) *cell = sim::exterior_cell_at(*game.sim.world_data, *cell, pos[0], pos[1]).value_or(*cell);
  const sim::SimResult<sim::RefState*> state = sim::ref_mut(game.sim, reference);
  if (!state || *state == nullptr) return false;
  // Both failing returns lie before this point, so a false leaves the reference's state and the
  // bookkeeping sets unchanged.
  sim::RefState& live = **state;
  live.cell = cell;
  live.pos = pos;
  if (reference != PLAYER) live.rot = rot;
  const FormId base = live.base;
  if (reference_script(game, reference)) game.scripted_refs.insert(reference);
  if (reference != PLAYER) {
    game.moved.insert(reference);
    // An actor is entered in moved alone, other references in both sets, and the player in
    // neither.
    if (!places_actor(game, base)) game.moved_non_actors.insert(reference);
  }
  return true;
}

LightAmount light_amount_at(const LightState& state, const std::array<float, 3>& point) {
  double sum = state.selector == 1 ? state.base_levels[0] : state.base_levels[1];
  for (const LightSource& l : state.lights) {
    const double dx = double{point[0]} - l.x, dy = double{point[1]} - l.y, dz = double{point[2]} - l.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The distance is never below 0, so a radius of 0 fails this test and is never divided by. At
    // half the radius f is 0.5 and the light adds 0.75 of its strength, fading to nothing at the
    // edge.
    if (d < l.radius) {
      const double f = d / l.radius;
      sum += (1 - f * f) * l.strength;
    }
  }
  // A sum of 1.2 gives a raw level of 120 and a clamped one of 100.
  const double raw = sum * 100;
  return {std::clamp(raw, 0.0, 100.0), raw};
}

}  // namespace ziz::game
