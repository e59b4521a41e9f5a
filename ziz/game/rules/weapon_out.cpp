/*
 * Answers from the actor's stored flag when that may be relied on, and otherwise works the answer
 * out from the actor's state. In the derived answer the reasons to keep the weapon in are tested
 * before the reasons to have it out, so the order of the checks matters.
 */
#include "ziz/game/rules/weapon_out.hpp"

#include <cmath>
#include <optional>

#include "ziz/game/ai/load_ops.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/rules/actor_actions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t PACKAGE_WEAPONS_UNEQUIPPED = 0x200000;
constexpr std::uint32_t PACKAGE_WEAPON_DRAWN = 0x800000;
constexpr double FRESH_SECONDS = 1.0;

bool entry_weapon_out(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr && e->weapon_out;
}

bool current_package_flag(const Game& game, const ActorEntry* e, std::uint32_t flag) {
  if (e == nullptr || !e->current_package) return false;
  const snap::PackageData* package = package_record(game, *e->current_package);
  return package != nullptr && (package->flags & flag) != 0;
}

}  // namespace

bool weapon_out_state(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return entry_weapon_out(game, actor);
  // The limit is strict: at time 100 a flag set at 99.5 counts, one set at 99 does not.
  if (auto it = game.weapon_out_times.find(actor);
      it != game.weapon_out_times.end() && std::abs(game.time - it->second) < FRESH_SECONDS)
    return entry_weapon_out(game, actor);
  return derived_weapon_out(game, actor);
}

bool derived_weapon_out(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  // The in-combat flag of the actor's combat state, as IsInCombat reads it.
  const bool in_combat = game.fighting.contains(actor);
  // In combat the package's flag is not looked at; only fleeing puts the weapon away.
  const bool put_away = in_combat ? game.flee_states.contains(actor)
                                  : current_package_flag(game, e, PACKAGE_WEAPONS_UNEQUIPPED);
  const bool alerted = e != nullptr && e->alerted;
  const bool facing_player = pair_state_recent(game, actor);

  // A child can still have its weapon out through its package, a script or an order, as long as
  // none of these four holds.
  if (actor != PLAYER_REF && actor_is_child(game, actor)) {
    if (in_combat || alerted || put_away || facing_player) return false;
  } else if (put_away) {
    return false;
  }
  if (alerted || facing_player || current_package_flag(game, e, PACKAGE_WEAPON_DRAWN) ||
      game.scripted_weapon_out.contains(actor))
    return true;
  // Being in combat is no reason by itself; without an order the answer is false.
  return actor_action(game, actor) != nullptr;
}

}  // namespace ziz::game
