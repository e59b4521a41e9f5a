#pragma once
// What a kill pays: the experience a victim is worth, how it is shared
// between the host player and the co-op guests, the recent hits by players
// that the sharing and the reward's health threshold rely on, and the level
// of an actor.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The player's level, an actor's own override, or its base's level (which
// may follow the player's).
double actor_level(const Game& game, FormId actor);

// The experience the victim is worth to the host player: its row of the
// iXPLevelKill/iXPRewardKill settings by level, times the difficulty's
// experience multiplier; 0 when players did less than the health threshold
// of its damage.
double kill_xp_reward(const Game& game, FormId victim);

// Pays the kill: the host's share through the player's experience, the
// guests' shares as co-op reward records. Answers the host's experience.
// The victim's recent hits are settled either way.
double award_kill_experience(Game& game, FormId victim, std::optional<FormId> killer);

// Sums a player's (or co-op guest's) damage to the victim; other attackers
// are not kept.
void record_recent_hit(Game& game, FormId victim, FormId attacker, double damage);

}  // namespace ziz::game
