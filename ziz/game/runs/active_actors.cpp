/*
 * Records in the game's state that a reference has become active: in the scripted set if it has a
 * script, in the moved set, and with an actor entry if its base is an actor.
 */
#include "ziz/game/runs/active_actors.hpp"

#include <array>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

namespace {

// Levelled lists of creatures and NPCs count as actors too.
bool is_actor_base(const Game& game, FormId base) {
  constexpr std::array<snap::Signature, 4> ACTORS{{{'C', 'R', 'E', 'A'}, {'L', 'V', 'L', 'C'}, {'N', 'P', 'C', '_'},
                                                   {'L', 'V', 'L', 'N'}}};
  const std::optional<snap::Signature> s = sim::form_signature(*game.sim.sim, base);
  return s && std::ranges::find(ACTORS, *s) != ACTORS.end();
}

}  // namespace

void activate_actor(Game& game, FormId reference, std::optional<FormId>, const Vec3&) {
  if (reference_script(game, reference)) game.scripted_refs.insert(reference);
  // The player can enter the scripted set above, but never the moved set here.
  if (reference == PLAYER_REF) return;
  game.moved.insert(reference);
  // A reference whose base cannot be resolved gets no entry.
  if (const std::optional<FormId> base = resolve_form_id(game, reference); base && is_actor_base(game, *base))
    (void)actor_entry_mut(game, reference);
}

}  // namespace ziz::game
