/*
 * Queues perk actions that take effect after a delay and applies those that are due. The two
 * checks add an act with its end time to game.perk_acts, and run_due_perk_actions later kills the
 * sleeper or marks the body eaten. Both checks run due acts before dropping the actor's pending
 * one, so a finished act is not lost.
 */
#include "ziz/game/extender/perk_acts.hpp"

#include <algorithm>
#include <vector>

#include "ziz/game/actors/entry_flags.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr double SANDMAN_SECONDS = 5.967;
constexpr double CANNIBAL_SECONDS = 7.667;
constexpr std::uint8_t SLEEPING = 3;  // the furniture state of a sleeper in its bed

}  // namespace

void run_due_perk_actions(Game& game) {
  std::vector<PerkAct> pending = std::move(game.perk_acts);
  game.perk_acts.clear();
  std::vector<PerkAct> done;
  // An act ending exactly now counts as due. The split is complete before any act runs, so the
  // loop below does not walk the shared queue.
  for (PerkAct& act : pending) (act.ends <= game.time ? done : game.perk_acts).push_back(act);
  for (const PerkAct& act : done) {
    if (act.kind == PerkActKind::Sandman)
      (void)kill_actor(game, act.target, act.actor);
    else
      changed_entry(game, act.target).eaten = true;
  }
}

bool sandman_check(Game& game, FormId sleeper, FormId killer) {
  const ActorEntry* e = actor_entry(game, sleeper);
  if (e == nullptr || e->teammate || !e->furniture) return false;
  if (e->furniture->marker_id < 1 || e->furniture->marker_id > 9 || e->furniture->state != SLEEPING) return false;
  run_due_perk_actions(game);
  std::erase_if(game.perk_acts, [&](const PerkAct& act) { return act.actor == killer; });
  game.perk_acts.push_back(PerkAct{game.time + SANDMAN_SECONDS, killer, sleeper, PerkActKind::Sandman});
  return true;
}

void cannibal_check(Game& game, FormId body, FormId eater) {
  run_due_perk_actions(game);
  std::erase_if(game.perk_acts, [&](const PerkAct& act) { return act.actor == eater; });
  // Started at time 100, the act is due at 107.667.
  game.perk_acts.push_back(PerkAct{game.time + CANNIBAL_SECONDS, eater, body, PerkActKind::Cannibal});
  // The player's cannibalism is an assault on the body for those who see it.
  if (eater == PLAYER_REF) alarm_witnesses(game, body);
}

}  // namespace ziz::game
