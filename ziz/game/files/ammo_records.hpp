#pragma once
// Ammunition effects as the game sees them: the ammunition's "RCIL" list
// and each ammo effect's "DATA" with the game's field edits laid over it.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct AmmoEffect {
  FormId form = 0;
  std::uint8_t type = 0;       // 4 the weapon condition mod
  std::uint8_t operation = 0;  // 0 add, 1 multiply, 2 subtract
  float value = 0;
  friend bool operator==(const AmmoEffect&, const AmmoEffect&) = default;
};

// The list a script made for the ammunition, else its "RCIL" entries
// (after the clone rule) that name a form.
std::vector<FormId> ammo_effect_list(const Game& game, FormId ammo);

// The ammo effects of an ammunition in list order; entries that are no
// "AMEF" record are left out.
std::vector<AmmoEffect> ammo_effects(const Game& game, FormId ammo);

}  // namespace ziz::game
