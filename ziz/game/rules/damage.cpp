#include "ziz/game/rules/damage.hpp"

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void apply_damage_to_actor(Game& game, FormId actor, double amount, std::optional<FormId> caster) {
  if (!(amount > 0)) return;
  if (const ActorEntry* entry = actor_entry(game, actor); entry != nullptr && entry->dead) return;
  damage_actor_value(game, actor, AV_HEALTH, damage_of(game, actor, AV_HEALTH) + amount);
  if (const Result<double> health = actor_value(game, actor, AV_HEALTH); health && *health <= 0)
    kill_actor(game, actor, caster);
}

}  // namespace ziz::game
