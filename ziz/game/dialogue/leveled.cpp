/*
 * Outfits each actor of the loaded cells, then makes its leveled pick; with no cell loaded it does
 * nothing.
 */
#include "ziz/game/dialogue/leveled.hpp"

#include "ziz/base/result.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/rules/npc_weapon_mods.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/world/outfits.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

void repick_loaded_actors(Game& game) {
  for (const FormId actor : loaded_actors(game)) {
    // A failure here does not skip the pick below for this actor.
    ziz::ignore(sim::ensure_outfitted(game.sim, actor),
                "an actor the world no longer holds gets no outfit; the others still do");
    (void)actor_leveled_pick(game, actor);
  }
}

}  // namespace ziz::game
