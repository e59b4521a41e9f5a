#include "ziz/game/ai/combat.hpp"

#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr FormId PLAYER = 0x14;

bool marked_dead(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr && e->dead;
}

const CombatState* combat_state(const Game& game, FormId actor) {
  auto it = game.awareness.find(actor);
  return it == game.awareness.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<FormId> combat_target_of(const Game& game, FormId actor) {
  const CombatState* s = combat_state(game, actor);
  if (s == nullptr || s->state == AwarenessLevel::Normal || s->state == AwarenessLevel::Alert) return std::nullopt;
  if (auto forced = game.forced_combat_targets.find(actor);
      forced != game.forced_combat_targets.end() && !marked_dead(game, forced->second))
    return forced->second;
  if (s->prefer_player) {
    auto p = s->targets.find(PLAYER);
    if (p != s->targets.end() && p->second.band == DetectionBand::Detected) return PLAYER;
  }
  if (auto t = preferred_target(*s)) return t->first;
  if (!s->fighting) return std::nullopt;
  const FormId t = *s->fighting;
  if (marked_dead(game, t)) return std::nullopt;
  if (s->targets.contains(t)) return t;
  for (const CombatAlarm& a : s->alarms)
    if (a.owner == t) return t;
  return std::nullopt;
}

std::set<FormId> combat_foes_of(const Game& game, FormId actor) {
  std::set<FormId> foes;
  const CombatState* s = combat_state(game, actor);
  if (s == nullptr) return foes;
  for (const auto& [f, info] : s->targets) foes.insert(f);
  for (const CombatAlarm& a : s->alarms) foes.insert(a.owner);
  return foes;
}

bool fights_player_side(const Game& game, FormId actor) {
  const CombatState* s = combat_state(game, actor);
  if (s == nullptr || s->state == AwarenessLevel::Normal) return false;
  for (const auto& [t, info] : s->targets) {
    if (t == PLAYER) return true;
    const ActorEntry* e = actor_entry(game, t);
    if (e != nullptr && e->teammate && !e->dead) return true;
  }
  return false;
}

bool is_in_combat(const Game& game, FormId actor) {
  if (actor != PLAYER_REF) return game.fighting.contains(actor);
  for (FormId other : game.fighting) {
    auto it = game.awareness.find(other);
    if (it == game.awareness.end()) continue;
    if (it->second.fighting == PLAYER_REF || it->second.targets.contains(PLAYER_REF)) return true;
  }
  return false;
}

}  // namespace ziz::game
