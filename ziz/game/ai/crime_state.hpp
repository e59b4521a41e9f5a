#pragma once
// What the game remembers of the player's crimes: the actors alarmed
// against him, the factions his crimes turned hostile, and how both run out.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;
enum class CrimeKind : std::uint8_t;

// Alarms the actor against the player, stamped with today's GameDaysPassed;
// true when it was not alarmed before, and then it says the crime's line.
bool raise_crime_alarm(Game& game, FormId actor, CrimeKind kind);

// The reputation changes a crime of the kind against the actor causes when
// witnessed, each logged as it was made.
void log_crime_reputation(Game& game, CrimeKind kind, FormId actor, bool witnessed);

// Makes the faction hostile to the player by a crime; a faction new to the
// enemies is logged and the cached relations are dropped.
void make_faction_crime_enemy(Game& game, FormId faction);

// Turns hostile each candidate faction that is none of the player's, not
// hostile yet, and allied to the player's side with a witness among its
// members.
void mark_enemy_factions(Game& game, const std::vector<FormId>& candidates, const std::vector<FormId>& witnesses);

// Lets crime-made faction enmities (after 0.0075 days) and actors' alarms
// (after the cool-down days) run out; true when anything ran out. Nothing
// runs out without the GameDaysPassed global, or while it holds no finite
// number; an alarm raised then is stamped day 0.
bool expire_crime_alarms(Game& game);

// Forgets the trespass warnings given to the actor, in both warning maps.
void forget_trespass_warnings(Game& game, FormId actor);

// Whether the actor is alarmed against the player, by its own alarm or by
// a hostile faction that no other faction of its outweighs.
bool is_alarmed(const Game& game, FormId actor);

// The witnesses that count for a crime now: the actors that saw the player
// within the last second, then the fixed witnesses.
std::vector<FormId> crime_witnesses(const Game& game);

// The actors that saw the player within the last second but ignore crime.
std::vector<FormId> crime_ignorers(const Game& game);

// The player's cannibalism: every witness is alarmed silently, and the
// assault is logged when anyone saw it.
void alarm_witnesses(Game& game, FormId victim);

}  // namespace ziz::game
