#pragma once
// The game's actor values: the 77 codes with names, the editor's aliases and
// the attribute names under which the world keeps S.P.E.C.I.A.L. The script
// compiler, the save readers and the game library all read this one table.

#include <array>
#include <cstdint>
#include <string_view>

namespace ziz {

inline constexpr std::size_t ACTOR_VALUE_COUNT = 77;

// Display names by code.
inline constexpr std::array<std::string_view, ACTOR_VALUE_COUNT> ACTOR_VALUE_NAMES{
    "Aggression", "Confidence", "Energy", "Responsibility", "Mood", "Strength", "Perception", "Endurance",
    "Charisma", "Intelligence", "Agility", "Luck", "Action Points", "Carry Weight", "Critical Chance",
    "Heal Rate", "Health", "Melee Damage", "Damage Resistance", "Poison Resistance", "Rad Resistance",
    "Speed Multiplier", "Fatigue", "Karma", "XP", "Perception Condition", "Endurance Condition",
    "Left Attack Condition", "Right Attack Condition", "Left Mobility Condition", "Right Mobility Condition",
    "Brain Condition", "Barter", "Big Guns", "Energy Weapons", "Explosives", "Lockpick", "Medicine",
    "Melee Weapons", "Repair", "Science", "Guns", "Sneak", "Speech", "Survival", "Unarmed", "Inventory Weight",
    "Paralysis", "Invisibility", "Chameleon", "Night Eye", "Turbo", "Fire Resistance", "Water Breathing",
    "Rad Level", "Bloody Mess", "Unarmed Damage", "Assistance", "Electric Resistance", "Frost Resistance",
    "Energy Resistance", "EMP Resistance", "Variable01", "Variable02", "Variable03", "Variable04", "Variable05",
    "Variable06", "Variable07", "Variable08", "Variable09", "Variable10", "Ignore Crippled Limbs", "Dehydration",
    "Hunger", "Sleep Deprivation", "Damage Threshold",
};

struct ActorValueAlias {
  std::string_view name;
  std::uint16_t code;
};

// Further names of some codes, which name lookups try before the display names.
inline constexpr std::array<ActorValueAlias, 8> ACTOR_VALUE_ALIASES{{
    {"CritChance", 14}, {"PoisonResist", 19}, {"DetectLifeRange", 51}, {"FireResist", 52},
    {"ElectricResist", 58}, {"FrostResist", 59}, {"EnergyResist", 60}, {"EMPResist", 61},
}};

// The attributes (codes 5 to 11) by code − 5, as the world names them.
inline constexpr std::array<std::string_view, 7> SPECIAL_VALUE_NAMES{
    "strength", "perception", "endurance", "charisma", "intelligence", "agility", "luck"};

// The display name of a code, empty for a code without one.
constexpr std::string_view actor_value_name(std::uint16_t code) {
  return code < ACTOR_VALUE_COUNT ? ACTOR_VALUE_NAMES[code] : std::string_view();
}

}  // namespace ziz
