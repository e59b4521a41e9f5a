#include "ziz/game/ai/load_ops.hpp"

#include <cstddef>
#include <map>

#include <fmt/format.h>

#include "ziz/game/ai/combat.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/runs/texture_swaps.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {
constexpr FormId CREATED_FIRST = 0xFF000000;  // ids above 0xFEFFFFFF are made at run time
}  // namespace

std::string check_coop_slots(const CoopSlotError& error) {
  if (error.duplicate) return fmt::format("co-op player slot {} given twice", error.slot);
  return fmt::format("co-op player slot {}: slots are {} to {}", error.slot, COOP_SLOT_FIRST, COOP_SLOT_LAST);
}

FormSet rebuild_after_load(const GameSnapshot& snapshot) {
  FormSet out;
  for (const auto& [actor, a] : snapshot.awareness)
    if (in_combat_state(a.state)) out.insert(actor);
  return out;
}

bool pair_state_recent(const Game& game, FormId actor) {
  constexpr std::int32_t TOWARD = 2;
  constexpr double RECENT_SECONDS = 2.0;
  if (game.pair_state_actors.contains(actor)) return true;
  if (auto it = game.pair_states.find({actor, PLAYER_REF});
      it != game.pair_states.end() && it->second.state == TOWARD && game.time - it->second.time < RECENT_SECONDS) {
    const auto combat = game.awareness.find(actor);
    if (combat == game.awareness.end() || combat->second.state == AwarenessLevel::Normal) return true;
  }
  return game.pair_state_late_actors.contains(actor);
}

void placed_refs_of(Game& game, bool all) { placed_refs_of(game, all, sim::placed_actors(*game.sim.world_data)); }

void placed_refs_of(Game& game, bool all, const sim::PlacedActors& placed_actors) {
  // A new or loaded game's maps hold few entries, most often none: an erase
  // from an empty one, once for each of a world's tens of thousands of
  // actors, is spared.
  const auto forget = [](std::map<FormId, FormId>& bases, FormId id) {
    if (!bases.empty()) bases.erase(id);
  };
  for (const auto& [id, placed_base] : placed_actors) {
    // A leveled list changed: an actor already given its own inventory keeps its pick.
    if (!all) {
      const sim::RefState* live = game.sim.live_ref(id);
      if (live != nullptr && live->inventory) continue;
    }
    const TemplateAnswer t = template_source(game, placed_base, id, TemplateAspect::Traits);
    // A reference created at run time keeps its resolved base in the
    // created references' map, never in the placed references'.
    std::map<FormId, FormId>* bases = &game.sim.placed_actor_bases;
    if (id >= CREATED_FIRST) {
      forget(*bases, id);
      bases = &game.sim.created_inventory_sources;
    }
    if (t.record != nullptr && t.base != placed_base) bases->insert_or_assign(id, t.base);
    else forget(*bases, id);
  }
}

}  // namespace ziz::game
