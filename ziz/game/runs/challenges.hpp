#pragma once
// Challenges and the player's miscellaneous statistics: progress towards a
// challenge's threshold, its completion, the statistics that feed the
// statistic challenges, and whether an attacker earns a victim. The
// form-event handlers that fire on deaths, quest and challenge completions
// are the script runs'.

#include <cstdint>
#include <optional>
#include <vector>

#include "ziz/game/runs/form_events.hpp"

namespace ziz::snap {
struct GameData;
struct ChallengeData;
}  // namespace ziz::snap

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Challenge kinds the game advances.
inline constexpr std::int64_t CHALLENGE_KILL_ACTOR = 0;
inline constexpr std::int64_t CHALLENGE_KILL_FORM = 1;
inline constexpr std::int64_t CHALLENGE_KILL_TYPE = 2;
inline constexpr std::int64_t CHALLENGE_HIT = 3;
inline constexpr std::int64_t CHALLENGE_USE_ITEM = 5;
inline constexpr std::int64_t CHALLENGE_ACQUIRE_ITEM = 6;
inline constexpr std::int64_t CHALLENGE_DAMAGE = 8;
inline constexpr std::int64_t CHALLENGE_USE_LISTED_ITEM = 9;
inline constexpr std::int64_t CHALLENGE_ACQUIRE_LISTED_ITEM = 10;
inline constexpr std::int64_t CHALLENGE_MISC_STAT = 11;

inline constexpr std::uint32_t CHALLENGE_LOCKED = 0x1;
inline constexpr std::uint32_t CHALLENGE_RECURRING = 0x2;

// Statistics the rules count.
inline constexpr std::uint16_t STAT_CHALLENGES_COMPLETED = 27;

// The actor-value code of the unarmed skill, the skill of no weapon.
inline constexpr std::uint16_t UNARMED_SKILL = 45;

// The challenges of the kind with their records as scripts edited them,
// ascending by id.
struct KindChallenge {
  FormId id = 0;
  const snap::ChallengeData* record = nullptr;
};
std::vector<KindChallenge> challenge_records_of_kind(const Game& game, std::int64_t kind);

// Whether the weapon (none: bare hands) meets the challenge's weapon skill,
// weapon type and weapon list (as the game holds the list); the skill only
// when `skill_test` asks.
bool challenge_matches(const Game& game, const snap::ChallengeData& challenge,
                       std::optional<FormId> weapon, bool skill_test);

// Adds progress and completes the challenge at its threshold; an id the game
// data has no challenge for is ignored.
void advance_challenge(Game& game, FormId challenge, double amount);

// Advances every statistic challenge of the statistic.
void add_challenge_progress(Game& game, std::uint16_t statistic, double amount);

// Adds to the statistic, then advances its challenges.
void add_misc_stat(Game& game, std::uint16_t statistic, double amount);

// The player knocked the actor back.
void advance_knockdown_challenges(Game& game, FormId actor);

// Whether the victim fights the attacker, or the attacker hit it within the
// last 10 seconds of the game clock.
bool attacker_credited(const Game& game, FormId attacker, FormId victim);

}  // namespace ziz::game
