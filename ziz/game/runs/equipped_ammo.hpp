#pragma once
// The ammunition an actor uses with the weapon it has equipped.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct EquippedAmmo {
  FormId ammo = 0;
  std::int32_t count = 0;  // how many of it the actor carries
  friend bool operator==(const EquippedAmmo&, const EquippedAmmo&) = default;
};

// The weapon's ammunition ("NAM0": one ammunition or a form list of them):
// the first the actor carries at least one of, else the first named; none
// without an equipped weapon or when the weapon names no ammunition.
std::optional<EquippedAmmo> equipped_ammo_count(Game& game, FormId actor);
std::optional<FormId> equipped_ammo_form(Game& game, FormId actor);

}  // namespace ziz::game
