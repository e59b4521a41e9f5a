#pragma once
// The ammunition an actor uses with the weapon it has equipped.

#include <cstdint>
#include <optional>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct EquippedAmmo {
  FormId ammo = 0;
  std::int32_t count = 0;  // how many of it the actor carries
  friend bool operator==(const EquippedAmmo&, const EquippedAmmo&) = default;
};

// The weapon's ammunition types: its "NAM0" form, or the members of the
// form list NAM0 names, in list order; none when NAM0 names nothing.
std::vector<FormId> weapon_ammo_types(const Game& game, FormId weapon);

// The weapon's ammunition ("NAM0": one ammunition or a form list of them):
// the first the actor carries at least one of, else the first named; none
// without an equipped weapon or when the weapon names no ammunition.
std::optional<EquippedAmmo> equipped_ammo_count(Game& game, FormId actor);
std::optional<FormId> equipped_ammo_form(Game& game, FormId actor);

}  // namespace ziz::game
