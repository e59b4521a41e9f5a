#pragma once
// NPCs whose weapons take mods, for the tests of the NPC weapon-mod roll and
// of the paths that make it: the settler's base carries the sample pistol,
// whose record names mods for its first and third slot and lets an actor
// take it in hand when outfitted.

#include <cstdint>
#include <variant>

#include "testing/actors_fixture.hpp"
#include "ziz/game/rules/weapon_mods.hpp"

namespace ziz::testing {

inline constexpr std::uint8_t PISTOL_MOD_SLOTS = 0x5;

inline void arm_settler_with_moddable_pistol(ActorParts& parts) {
  snap::WeaponData weapon;
  weapon.mod_forms = {0x7500, std::nullopt, 0x7502};
  snap::BaseItem& item = std::get<snap::BaseItem>(parts.sim.bases.at(sample::PISTOL).data);
  item.weapon = weapon;
  item.flag_c = true;
  snap::InventoryEntry pistol;
  pistol.item = sample::PISTOL;
  pistol.count = 1;
  std::get<snap::BaseActor>(parts.sim.bases.at(actors_sample::SETTLER).data).inventory.push_back(pistol);
}

// The first world seed from which the actor's pistol rolls some mods.
inline std::uint64_t seed_giving_mods(std::uint32_t actor, std::uint32_t rolls, std::int32_t level) {
  std::uint64_t seed = 0;
  while (game::weapon_mod_roll(seed, actor, sample::PISTOL, rolls, level, PISTOL_MOD_SLOTS) == 0) ++seed;
  return seed;
}

}  // namespace ziz::testing
