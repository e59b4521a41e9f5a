/*
 * Turns a numeric kind and an optional attacker into a knock_down call without a push; a missing
 * attacker becomes known 0 with id 0.
 */
#include "ziz/game/ai/knock_over.hpp"

#include "ziz/game/ai/knock_downs.hpp"
#include "ziz/game/state/records.hpp"

namespace ziz::game {

bool knock_over_actor(Game& game, FormId actor, std::uint8_t kind, std::optional<FormId> attacker) {
  return knock_down(game, actor, static_cast<KnockOutCause>(kind), attacker ? 1u : 0u, attacker.value_or(0),
                    PushImpulse{});
}

}  // namespace ziz::game
