#pragma once
// Actor values of references: where the base, the modifiers and the damage
// of each are stored, and the operations that change them. A value is
// base + permanent modifier + temporary modifier - damage; the player's XP
// (code 24) is the game's experience.

#include <cstdint>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint16_t AV_STRENGTH = 5;
inline constexpr std::uint16_t AV_LUCK = 11;
inline constexpr std::uint16_t AV_CARRY_WEIGHT = 13;
inline constexpr std::uint16_t AV_HEALTH = 16;
inline constexpr std::uint16_t AV_XP = 24;
inline constexpr std::uint16_t AV_RAD_LEVEL = 54;

// The base value: a SPECIAL attribute the world keeps for a live reference,
// else an explicit base of the actor's entry, else the derived value.
Result<double> base_actor_value(Game& game, FormId ref, std::uint16_t code);

// The current value.
Result<double> actor_value(Game& game, FormId ref, std::uint16_t code);

// Base plus permanent modifier; 0 when the base cannot be read.
double actor_value_current_or_stored(Game& game, FormId ref, std::uint16_t code);

// The stored damage becomes `damage` (removed when not above 0).
void damage_actor_value(Game& game, FormId ref, std::uint16_t code, double damage);

Result<void> set_actor_value_base(Game& game, FormId ref, std::uint16_t code, double value);
Result<void> mod_actor_value_base(Game& game, FormId ref, std::uint16_t code, double delta);
// The permanent modifier moves by `delta`.
Result<void> force_actor_value(Game& game, FormId ref, std::uint16_t code, double delta);
// The temporary modifier moves by `delta`.
void set_actor_value_player_aware(Game& game, FormId ref, std::uint16_t code, double delta);

// After Strength or Carry Weight changed: the world's carry bonus of the
// reference follows its Carry Weight (with the player's perks).
void refresh_encumbrance(Game& game, FormId ref, std::uint16_t code);

}  // namespace ziz::game
