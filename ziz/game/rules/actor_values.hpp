#pragma once
// Actor values without a stored base of their own: the SPECIAL attributes
// and skills of a base record, Health, and the statistics derived from the
// attributes and the fAVD game settings; with the damage resistance of an
// actor's abilities, the override of a base's flag word, and dive breath.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace ziz::game
