#pragma once
// Whether one actor would attack another, and why.

#include <cstdint>

#include "ziz/game/ai/noncombatants.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Why the attacker would attack the target; 0 for no reason.
enum class AttackReason : std::uint64_t {
  None = 0,
  Hostile = 1,           // forced into combat with the target
  Attacked = 2,          // the target attacked it
  TeammateOfFoe = 3,     // the target is a teammate of a player it would attack
  TeammateDefends = 4,   // a teammate against someone who would attack the player
  PassiveDefends = 5,    // a passive teammate against someone fighting the player's side
  CrimeEnemy = 6,        // alarmed by the player's crimes
  FactionEnemy = 7,      // alarmed through its factions only
  Aggression = 8,        // its Aggression and the faction relation call for it
};

// The two actors a question was asked for, with their Aggression: the
// nested questions about the player keep using these values.
struct AggressionContext {
  FormId attacker = 0;
  FormId target = 0;
  std::int64_t attacker_aggression = 0;
  std::int64_t target_aggression = 0;
};

// Aggression (actor value 0) truncated toward zero; 0 when unreadable or NaN.
std::int64_t actor_aggression(Game& game, FormId actor);

AttackReason attack_reason(Game& game, FormId attacker, FormId target, const AggressionContext& context);

bool should_attack(Game& game, FormId attacker, FormId target);

// The same, but a ghost target is never attacked.
bool should_attack_unless_ghost(Game& game, FormId attacker, FormId target);

}  // namespace ziz::game
