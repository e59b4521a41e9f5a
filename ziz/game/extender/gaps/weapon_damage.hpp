#pragma once
// A weapon's damage in an actor's hands, as GetCalculatedWeaponDamage and
// GetCalculatedWeaponDPS compute it, and the change of an item's object
// effect with the refresh of the apparel's wearers it causes.

#include <cstdint>
#include <optional>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whose hands, which weapon (0 for none), and the weapon's stack data.
struct WeaponCalcTarget {
  FormId actor = 0;
  FormId weapon = 0;
  std::optional<float> condition;
  std::uint8_t mods = 0;  // bits 0..2: weapon mod slots 1..3 installed
  friend bool operator==(const WeaponCalcTarget&, const WeaponCalcTarget&) = default;
};

// From the weapon argument when it names a form (an inventory reference, a
// weapon form, a placed weapon), else from the receiver (an inventory
// reference, a placed weapon, else the actor with its equipped weapon).
WeaponCalcTarget weapon_calc_target(Game& game, std::optional<FormId> receiver, const script::ScriptValue* weapon);

// What the installed weapon mods add: damage, and factors on the fire rate
// and on the projectiles.
struct WeaponModFactors {
  double added_damage = 0;
  double fire_rate = 1;
  double projectiles = 1;
  friend bool operator==(const WeaponModFactors&, const WeaponModFactors&) = default;
};
WeaponModFactors weapon_mod_factors(const Game& game, FormId weapon, std::uint8_t mods);

// The skill-scaled damage and the per-shot damage after the perks.
struct WeaponDamage {
  double scaled = 0;
  double per_shot = 0;
  friend bool operator==(const WeaponDamage&, const WeaponDamage&) = default;
};
WeaponDamage weapon_damage(Game& game, const WeaponCalcTarget& target);

// Sets (or with none clears) the object effect of a weapon, explosion or
// armour; an effect of the wrong enchantment kind changes nothing. The
// wearers of an armour whose enchantment changed take the new one.
void set_object_effect(Game& game, FormId form, std::optional<FormId> effect);

}  // namespace ziz::game
