/*
 * Picks whom an actor fights from its awareness entry, changing nothing in the game.
 * combat_target_of tries its rules in order and the first to yield a form wins: a forced target,
 * the player, preferred_target's choice, then the remembered foe. preferred_target weighs detected
 * entries alone and leans towards the foe already being fought.
 */
#include "ziz/game/runs/combat_targets.hpp"

#include <cmath>
#include <compare>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr FormId PLAYER = 0x14;

float planar_distance(const Vec3& a, const Vec3& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

bool marked_dead(const Game& game, FormId actor) {
  const ActorEntry* e = actor_entry(game, actor);
  return e != nullptr && e->dead;
}

const CombatState* combat_state(const Game& game, FormId actor) {
  auto it = game.awareness.find(actor);
  return it == game.awareness.end() ? nullptr : &it->second;
}

std::optional<std::pair<FormId, TargetInfo>> preferred_target(const CombatState& state) {
  const std::pair<const FormId, TargetInfo>* best = nullptr;
  for (const auto& entry : state.targets) {
    if (entry.second.band != DetectionBand::Detected) continue;
    // Total order, so a NaN awareness sorts consistently; ties go to the later id.
    if (best == nullptr || std::strong_order(entry.second.value, best->second.value) >= 0) best = &entry;
  }
  if (best == nullptr) return std::nullopt;
  const auto result = [](const std::pair<const FormId, TargetInfo>& e) {
    return std::optional(std::pair<FormId, TargetInfo>(e.first, e.second));
  };
  if (!state.fighting) return result(*best);
  auto prev = state.targets.find(*state.fighting);
  if (prev == state.targets.end() || prev->second.band != DetectionBand::Detected) return result(*best);
  // The margin is inclusive: a previous target at 30 holds against a best at 80, but not against
  // one at 81.
  if (prev->second.value + 50.0 >= best->second.value) return result(*prev);
  if (!state.committed) return result(*best);
  // Without `at` there is nothing to measure from, so the committed choice stands.
  if (!state.at) return result(*prev);
  const float d_best = planar_distance(best->second.at, *state.at);
  const float d_prev = planar_distance(prev->second.at, *state.at);
  // Strictly less than half: with the previous target 1000 away, a best at 499 takes over and one
  // at 500 does not.
  return d_best < 0.5f * d_prev ? result(*best) : result(*prev);
}

std::optional<FormId> combat_target_of(const Game& game, FormId actor) {
  const CombatState* s = combat_state(game, actor);
  if (s == nullptr || s->state == AwarenessLevel::Normal || s->state == AwarenessLevel::Alert) return std::nullopt;
  // A forced target need not be detected or even listed in `targets`; being marked dead rules it
  // out.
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
  // The remembered foe counts here at any detection band, or through an alarm it owns.
  if (s->targets.contains(t)) return t;
  for (const CombatAlarm& a : s->alarms)
    if (a.owner == t) return t;
  return std::nullopt;
}

}  // namespace ziz::game
