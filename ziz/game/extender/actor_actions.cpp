/*
 * Keeps one use-weapon order per actor: a new order replaces the actor's old one, and a finished
 * order reads as none.
 */
#include "ziz/game/extender/actor_actions.hpp"

#include <utility>

#include "ziz/game/state/game.hpp"

namespace ziz::game {

void set_actor_action(Game& game, FormId actor, UseWeaponOrder action) {
  // The counter is raised first, so a replacing order differs from the one it replaces even when
  // their other fields match.
  action.serial = ++game.action_serial;
  action.state_flag = false;
  game.use_weapon_orders.insert_or_assign(actor, std::move(action));
}

const UseWeaponOrder* actor_action(const Game& game, FormId actor) {
  const auto it = game.use_weapon_orders.find(actor);
  if (it == game.use_weapon_orders.end() || it->second.finished) return nullptr;
  return &it->second;
}

}  // namespace ziz::game
