#pragma once
// The table of combat states: the actors' foes, their combat targets and
// the settings the detection update runs with.

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "ziz/game/runs/combat_targets.hpp"
#include "ziz/game/state/records.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The states of an actor in combat: Combat, and Lost while it looks for a
// foe it lost sight of.
inline bool in_combat_state(AwarenessLevel state) {
  return state == AwarenessLevel::Combat || state == AwarenessLevel::Lost;
}

// A change of an actor's combat state.
struct CombatTransition {
  AwarenessLevel from = AwarenessLevel::Normal;
  AwarenessLevel to = AwarenessLevel::Normal;
  friend bool operator==(const CombatTransition&, const CombatTransition&) = default;
};

// The combat settings from the game settings as they stand now.
CombatSettings combat_settings(const Game& game);
// The settings the game read when combat first started, reading them then.
const CombatSettings& cached_combat_settings(Game& game);

// The detection topic an actor says on a change of its combat state; none
// for a change that has no line.
std::optional<std::string_view> transition_topic(const CombatTransition& t);

// Puts the actor into combat against the target, as StartCombat does: the
// target becomes a detected foe and the detection update runs once. Nothing
// happens for the player, a dead, restrained or peaceful actor, or a dead
// target.
void start_combat(Game& game, FormId actor, FormId target);

// Takes the actor out of combat: its hostile pairs, friendly hits, crime
// alarm and combat state are forgotten.
void stop_combat(Game& game, FormId actor);

// The part of that which forgets the actor's own pairs: the forced hostile
// pairs and friendly hits where it comes first, and its awareness. Pairs
// where it is the other member stay.
void forget_actor_pairs(Game& game, FormId actor);

// The actor, then every other actor past Normal that is its ally or friend
// and fights one of its foes, in id order.
std::vector<FormId> combat_group_members(const Game& game, FormId actor);

// Every foe the actor knows: its targets and the owners of its alarms.
std::set<FormId> combat_foes_of(const Game& game, FormId actor);

// Whether the actor, past Normal, has the player or a living teammate
// among its targets.
bool fights_player_side(const Game& game, FormId actor);

// The test IsInCombat makes. The player: some actor in combat fights the
// player or has the player among its detection targets. Another actor: it
// is in combat.
bool is_in_combat(const Game& game, FormId actor);

}  // namespace ziz::game
