#include "ziz/game/rules/actor_actions.hpp"

#include <utility>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {
constexpr std::uint32_t PACKAGE_KEEPS_ACTION_IN_COMBAT = 0x4000000;
}  // namespace

void set_actor_action(Game& game, FormId actor, UseWeaponOrder action) {
  action.serial = ++game.action_serial;
  action.state_flag = false;
  game.use_weapon_orders.insert_or_assign(actor, std::move(action));
}

const UseWeaponOrder* actor_action(const Game& game, FormId actor) {
  const auto it = game.use_weapon_orders.find(actor);
  if (it == game.use_weapon_orders.end() || it->second.finished) return nullptr;
  // An action its package ordered lapses while the actor is committed to a
  // fight, unless the package keeps such actions in combat.
  if (it->second.kind == ACTION_BY_PACKAGE)
    if (auto fight = game.awareness.find(actor); fight != game.awareness.end() && fight->second.committed) {
      const snap::PackageData* package = package_record(game, it->second.package);
      if (package == nullptr || (package->flags & PACKAGE_KEEPS_ACTION_IN_COMBAT) == 0) return nullptr;
    }
  return &it->second;
}

}  // namespace ziz::game
