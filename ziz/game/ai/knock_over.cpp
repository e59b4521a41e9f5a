#include "ziz/game/ai/knock_over.hpp"

#include "ziz/game/ai/knock_downs.hpp"

namespace ziz::game {

bool knock_over_actor(Game& game, FormId actor, std::uint8_t kind, std::optional<FormId> attacker) {
  return knock_down(game, actor, static_cast<KnockOutCause>(kind), attacker);
}

}  // namespace ziz::game
