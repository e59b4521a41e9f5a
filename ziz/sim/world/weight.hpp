#pragma once
// Carrying capacity from Strength and two settings, and the weight an
// inventory holds under its holder's carrying rules.

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

struct Encumbrance {
  double weight = 0;
  double capacity = 0;
  bool over = false;
  friend bool operator==(const Encumbrance&, const Encumbrance&) = default;
};

SimResult<float> carry_weight(const World& w, FormId actor);
SimResult<double> inventory_weight(World& w, FormId ref);
SimResult<Encumbrance> encumbrance(World& w, FormId actor);

}  // namespace ziz::sim
