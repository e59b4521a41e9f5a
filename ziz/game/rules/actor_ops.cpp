/*
 * Settles what a placed actor or container needs when it appears: a level in ref_levels and, for
 * actors, the base whose items it carries. The level doubles as the mark that a reference was
 * already presented, so one that has a level passes through unchanged. Sources go to one of two
 * maps, chosen by the range of the id.
 */
#include "ziz/game/rules/actor_ops.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/numeric.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/kill_experience.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/ref_placed.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature ACHR{'A', 'C', 'H', 'R'}, ACRE{'A', 'C', 'R', 'E'}, CONT{'C', 'O', 'N', 'T'};
constexpr FormId CREATED_FIRST = 0xFF000000;

void record_level(Game& game, FormId ref, std::uint32_t player_level) {
  const auto level = saturate_cast<std::uint16_t>(static_cast<double>(player_level));
  game.sim.ref_levels.insert_or_assign(ref, sim::ref_level(game.sim, ref, level, !game.sim.zone_levels_follow_player));
}

}  // namespace

void present_placed_ref(Game& game, FormId ref, std::uint32_t player_level, std::uint8_t respawn) {
  const snap::PlacedRef* placed = sim::placed_ref(*game.sim.world_data, ref);
  if (placed == nullptr) return;
  if (placed->signature == ACHR || placed->signature == ACRE) {
    // A recorded level ends the work even on a respawn, so a caller that wants a fresh choice must
    // erase the level first.
    if (game.sim.ref_levels.contains(ref)) return;
    record_level(game, ref, player_level);
    // A live actor brought in with its cell gets a level but keeps its source; a respawn goes on
    // to choose again.
    if (respawn == 0 && game.sim.is_live(ref)) return;
    const TemplateAnswer source = template_source(game, placed->base, ref, TemplateAspect::Inventory);
    set_inventory_source(game, ref, source.record != nullptr ? std::optional{source.base} : std::nullopt);
    return;
  }
  if (auto type = sim::form_signature(*game.sim.sim, placed->base); type && *type == CONT &&
                                                                     !game.sim.ref_levels.contains(ref))
    record_level(game, ref, player_level);
}

void set_inventory_source(Game& game, FormId ref, std::optional<FormId> source) {
  std::map<FormId, FormId>* map = &game.sim.inventory_sources;
  if (ref >= CREATED_FIRST) {
    map->erase(ref);
    map = &game.sim.created_inventory_sources;
  }
  // A placed actor carries the base its traits picked unless told otherwise:
  // a source is kept when it is not both its own base and that one.
  std::optional<FormId> own, carried;
  if (const snap::PlacedRef* placed = sim::placed_ref(*game.sim.world_data, ref)) {
    own = placed->base;
    carried = sim::placed_base(game.sim, ref, *placed);
  }
  if (const sim::RefState* live = game.sim.live_ref(ref)) {
    carried = live->base;
    if (!own) own = live->base;
  }
  // With own base 0x10 and carried base 0x20, a source of 0x10 or 0x20 is kept, since each differs
  // from one of them. With both 0x10, a source of 0x10 is erased.
  if (source && (source != own || source != carried)) map->insert_or_assign(ref, *source);
  else map->erase(ref);
}

}  // namespace ziz::game
