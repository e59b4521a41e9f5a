/*
 * Puts actors into combat, takes them out and answers who fights whom. Three tables in Game carry
 * the state: awareness holds each actor's state, targets and alarms, fighting the actors now in
 * combat, and forced_combat the pairs set against each other. start_combat writes all three and
 * lets update_combat_state decide the resulting state; stop_combat clears the actor's own entries
 * again. The queries only read, mostly from awareness.
 */
#include "ziz/game/ai/combat.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/noncombatants.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/ai/relations.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/settings.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr FormId PLAYER = 0x14;

// Where the target stands: its live position, else where it was placed.
Vec3 position_of(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) return live->pos;
  if (game.sim.world_data != nullptr)
    if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref)) return placed->pos;
  return Vec3{};
}

}  // namespace

// Each setting falls back to the default already in the struct when the game has none.
CombatSettings combat_settings(const Game& game) {
  CombatSettings s;
  s.idle_min = setting_or(game, "fCombatDetectionDialogueIdleMinElapsedTime", s.idle_min);
  s.idle_max = setting_or(game, "fCombatDetectionDialogueIdleMaxElapsedTime", s.idle_max);
  s.lost_remove_time = setting_or(game, "fCombatTargetLostRemoveTime", s.lost_remove_time);
  s.lost_time = setting_or(game, "fCombatDetectionLostTime", s.lost_time);
  // fmax passes over a single NaN: 10 and NaN give 10. The limit is therefore NaN only when both
  // settings are.
  s.idle_limit = std::fmax(s.idle_min, s.idle_max);
  // Two settings that are not numbers would keep every detection line said
  // for good, and hold back its group from then on.
  if (std::isnan(s.idle_limit)) s.idle_limit = CombatSettings{}.idle_limit;
  return s;
}

// Filled on first use and then kept, so a setting changed later has no effect while the cache
// stands. The reference points into the game and lasts only as long as the cached value.
const CombatSettings& cached_combat_settings(Game& game) {
  if (!game.combat_settings_cache) game.combat_settings_cache = combat_settings(game);
  return *game.combat_settings_cache;
}

// Looks the pair up in a fixed table. A pair it lacks, such as Combat to Alert or a state to
// itself, gives nothing. The view returned points at a string literal, so it may be kept.
std::optional<std::string_view> transition_topic(const CombatTransition& t) {
  using L = AwarenessLevel;
  struct Line {
    L from, to;
    std::string_view topic;
  };
  static constexpr Line LINES[] = {
      {L::Normal, L::Alert, "NormalToAlert"}, {L::Normal, L::Combat, "NormalToCombat"},
      {L::Alert, L::Normal, "AlertToNormal"}, {L::Alert, L::Combat, "AlertToCombat"},
      {L::Combat, L::Normal, "CombatToNormal"}, {L::Combat, L::Lost, "CombatToLost"},
      {L::Lost, L::Normal, "LostToNormal"},   {L::Lost, L::Combat, "LostToCombat"},
  };
  for (const Line& l : LINES)
    if (l.from == t.from && l.to == t.to) return l.topic;
  return std::nullopt;
}

void start_combat(Game& game, FormId actor, FormId target) {
  if (actor == PLAYER || actor == target) return;
  if (marked_dead(game, actor) || marked_dead(game, target)) return;
  if (never_fights(game, actor) || game.combat_disabled.contains(actor)) return;
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && e->restrained) return;
  // The order in the pair matters: the actor comes first, and forget_actor_pairs finds it by that
  // member.
  game.forced_combat.insert({actor, target});
  const CombatSettings settings = cached_combat_settings(game);
  const Vec3 at = position_of(game, target);
  Awareness& s = game.awareness[actor];
  // Replaces what was known of the target, if anything, with a full detection at its present
  // position and time.
  s.targets.insert_or_assign(target, TargetInfo{DetectionBand::Detected, 100.0, at, game.time, std::nullopt});
  s.foes.insert(target);
  // Runs after the target and foe are entered, because the update works from this record and would
  // otherwise not see them.
  const std::optional<CombatTransition> change = update_combat_state(s, actor, game.time, settings, true);
  // The in-combat set follows the state.
  if (in_combat_state(s.state)) game.fighting.insert(actor);
  else game.fighting.erase(actor);
  // Without a change of state nothing is said, so a new target for an actor whose state stays the
  // same brings no line.
  if (!change) return;
  if (const std::optional<std::string_view> topic = transition_topic(*change))
    say_detection_topic(game, actor, target, *topic);
}

void forget_actor_pairs(Game& game, FormId actor) {
  std::erase_if(game.forced_combat, [&](const FormPair& p) { return p.first == actor; });
  // The friendly hits the actor took.
  std::erase_if(game.hit_log, [&](const auto& entry) { return entry.first.first == actor; });
  game.awareness.erase(actor);
}

// Clears only what is kept under this actor in awareness, so others that have it as a target keep
// it there. Leaving out the last erase would make is_in_combat still answer yes for it.
void stop_combat(Game& game, FormId actor) {
  forget_actor_pairs(game, actor);
  forget_combat_actor(game, actor);
  game.player.crime_enemies.erase(actor);
  game.player.crime_enemy_since.erase(actor);
  forget_trespass_warnings(game, actor);
  game.fighting.erase(actor);
}

std::vector<FormId> combat_group_members(const Game& game, FormId actor) {
  std::vector<FormId> members{actor};
  const std::set<FormId> foes = combat_foes_of(game, actor);
  // With no foes there is nothing to share, so the actor stands alone in its group.
  if (foes.empty()) return members;
  for (const auto& [m, s] : game.awareness) {
    if (m == actor || s.state == AwarenessLevel::Normal) continue;
    const std::int64_t relation = combat_relation(game, m, actor);
    if (relation != 2 && relation != 3) continue;
    // A foe counts whether it is a target or the owner of an alarm: if the actor targets X and a
    // friend only has an alarm owned by X, the friend joins the group.
    const bool shares_foe = std::ranges::any_of(s.targets, [&](const auto& t) { return foes.contains(t.first); }) ||
                            std::ranges::any_of(s.alarms, [&](const CombatAlarm& a) { return foes.contains(a.owner); });
    if (shares_foe) members.push_back(m);
  }
  return members;
}

// The set merges both sources, so a foe that is a target and also owns an alarm appears once. An
// actor without a combat state has no foes.
std::set<FormId> combat_foes_of(const Game& game, FormId actor) {
  std::set<FormId> foes;
  const CombatState* s = combat_state(game, actor);
  if (s == nullptr) return foes;
  for (const auto& [f, info] : s->targets) foes.insert(f);
  for (const CombatAlarm& a : s->alarms) foes.insert(a.owner);
  return foes;
}

// Looks at targets only; an alarm owned by the player does not count.
bool fights_player_side(const Game& game, FormId actor) {
  const CombatState* s = combat_state(game, actor);
  if (s == nullptr || s->state == AwarenessLevel::Normal) return false;
  for (const auto& [t, info] : s->targets)
    if (t == PLAYER || is_living_teammate(game, t)) return true;
  return false;
}

// start_combat turns the player away, so the player's answer is drawn from the others instead: one
// actor in the fighting set that fights or targets the player is enough.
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
