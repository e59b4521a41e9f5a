#pragma once
// Actor values: where the numbers of an actor's 16-bit actor-value codes
// live, how the base, permanent and current value of a code follow from
// what is stored, and the operations every module uses to change them.
//
// The world keeps the seven attributes by lower-case name (their permanent
// value); the actor's entry keeps, per code, an explicit base, the
// permanent modifier, the damage and the temporary modifier. The current
// value is base + permanent + temporary − damage; the player's XP is the
// game's experience.
//
// Actor values without a stored base of their own: the SPECIAL attributes
// and skills of a base record, Health, and the statistics derived from the
// attributes and the fAVD game settings; with the damage resistance of an
// actor's abilities, the override of a base's flag word, and dive breath.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/base/actor_values.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/base_flags.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The names under which the world keeps the attributes, codes 5 to 11.
inline constexpr std::array<std::string_view, 7> SPECIAL_NAMES{
    "strength", "perception", "endurance", "charisma", "intelligence", "agility", "luck"};

// The base value of an actor value that has no stored base; a world error
// while looking an attribute up is its text.
Result<double> derived_actor_value(Game& game, FormId ref, std::uint16_t code);

// A skill (32 to 45) from its governing attribute and Luck.
double skill_bonus(Game& game, FormId ref, std::uint16_t skill);

// What the player's skill gains from being a tag skill: fAVDTagSkillBonus
// when it is one, else 0.
double tag_skill_bonus(const Game& game, std::uint16_t skill);

// The sum of the value changes of the reference's abilities on the code.
double effect_damage_resistance(const Game& game, FormId ref, std::uint16_t code);

// Seconds under water before drowning, from Endurance.
float max_dive_breath(Game& game, FormId actor);

namespace av {
inline constexpr std::uint16_t STRENGTH = 5;
inline constexpr std::uint16_t LUCK = 11;
inline constexpr std::uint16_t ACTION_POINTS = 12;
inline constexpr std::uint16_t CARRY_WEIGHT = 13;
inline constexpr std::uint16_t HEALTH = 16;
inline constexpr std::uint16_t FATIGUE = 22;
inline constexpr std::uint16_t XP = 24;
inline constexpr std::uint16_t PERCEPTION_CONDITION = 25;
inline constexpr std::uint16_t BRAIN_CONDITION = 31;
inline constexpr std::uint16_t BARTER = 32;
inline constexpr std::uint16_t UNARMED = 45;
inline constexpr std::uint16_t RAD_LEVEL = 54;
inline constexpr std::uint16_t DEHYDRATION = 73;
inline constexpr std::uint16_t SLEEP_DEPRIVATION = 75;

constexpr bool is_attribute(std::uint16_t code) { return code >= STRENGTH && code <= LUCK; }
constexpr bool is_skill(std::uint16_t code) { return code >= BARTER && code <= UNARMED; }
// The six limbs (no brain).
constexpr bool is_limb(std::uint16_t code) { return code >= PERCEPTION_CONDITION && code <= 30; }
// The limbs and the brain.
constexpr bool is_condition(std::uint16_t code) {
  return code >= PERCEPTION_CONDITION && code <= BRAIN_CONDITION;
}
// Radiation and the three hardcore needs.
constexpr bool is_need(std::uint16_t code) { return code == RAD_LEVEL || (code >= DEHYDRATION && code <= SLEEP_DEPRIVATION); }
}  // namespace av

// The codes by the names the rules' modules spell them.
inline constexpr std::uint16_t AV_STRENGTH = av::STRENGTH;
inline constexpr std::uint16_t AV_LUCK = av::LUCK;
inline constexpr std::uint16_t AV_CARRY_WEIGHT = av::CARRY_WEIGHT;
inline constexpr std::uint16_t AV_HEALTH = av::HEALTH;
inline constexpr std::uint16_t AV_XP = av::XP;
inline constexpr std::uint16_t AV_RAD_LEVEL = av::RAD_LEVEL;

// ---- reading ------------------------------------------------------------------------

// The current value; fails only when the base does.
Result<double> actor_value(Game& game, FormId ref, std::uint16_t code);
// The base: the world's attribute less the permanent modifier, else the
// entry's explicit base, else the value derived from the actor's records.
Result<double> base_actor_value(Game& game, FormId ref, std::uint16_t code);

struct BaseParts {
  double base = 0;
  double permanent = 0;
  double damage = 0;
};
Result<BaseParts> base_actor_value_opt(Game& game, FormId ref, std::uint16_t code);

// Base + permanent modifier.
Result<double> permanent_value(Game& game, FormId ref, std::uint16_t code);
// The same, 0 when the base fails.
double actor_value_current_or_stored(Game& game, FormId ref, std::uint16_t code);
// The current value, attributes clamped to 1..10 and skills to 0..100; 0
// when the read fails.
double clamped_actor_value(Game& game, FormId ref, std::uint16_t code);

// The stored damage and temporary modifier, 0 when absent.
double damage_of(const Game& game, FormId ref, std::uint16_t code);
double temporary_of(const Game& game, FormId ref, std::uint16_t code);
double permanent_of(const Game& game, FormId ref, std::uint16_t code);

// ---- changing ------------------------------------------------------------------------
// Each records the actor as changed before it touches its entry, and for
// the player runs the actor-value change handlers when the value moved.

Result<void> set_actor_value_base(Game& game, FormId ref, std::uint16_t code, double value);
Result<void> mod_actor_value_base(Game& game, FormId ref, std::uint16_t code, double delta);
// Permanent modifier += delta.
Result<void> force_actor_value(Game& game, FormId ref, std::uint16_t code, double delta);
// Stores `damage` as the damage (callers pass the accumulated amount); 0 or
// less removes it.
void damage_actor_value(Game& game, FormId ref, std::uint16_t code, double damage);
// Temporary modifier += delta.
void set_actor_value_player_aware(Game& game, FormId ref, std::uint16_t code, double delta);
// Moves the base of a need by `delta`, never below a value of 0.
Result<void> adjust_need_value(Game& game, FormId ref, std::uint16_t code, double delta);

// Keeps the world's carry-weight bonus in step after Strength or Carry
// Weight changed; reports nothing.
void refresh_encumbrance(Game& game, FormId ref, std::uint16_t code);

// Whether a change through the setters above runs nothing beyond the value
// itself: no change handler of the player, no carry-weight bonus (whose perk
// conditions may read anything). What it reads besides the actor's records
// and values is at most the permanent abilities in force (Damage
// Resistance). Kept beside the setters so that it follows them.
bool value_change_is_contained(const Game& game, FormId ref, std::uint16_t code);

// Adds `amount` (0 for a negative or NaN amount) to the stored damage, and
// for Fatigue lets the actor react.
void add_actor_value_damage(Game& game, FormId actor, std::uint16_t code, double amount);

// ---- names -------------------------------------------------------------------------

// A code from a number (0..65535, optional "+") or a name: the aliases,
// then the display names.
Result<std::uint16_t> parse_actor_value(const Game& game, std::string_view text);
// The same, for a text a script passed: the name's characters are paid from
// the running script's steps first, and a run that cannot pay them gets the
// failure a name of no actor value gets.
Result<std::uint16_t> parse_paid_actor_value(Game& game, std::string_view text);
// The code whose display name folds to the same text; aliases not tried.
std::optional<std::uint16_t> actor_value_by_name(std::string_view name);
// Drops white space and '_', lower-cases the rest.
std::string normalize_value_name(std::string_view text);

}  // namespace ziz::game
