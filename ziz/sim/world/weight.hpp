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

// Whether the holder's weight rules make an item weightless: its kind is in
// the weightless set, or it is armour worn under the worn-armour rules (power
// armour by its own).
bool weightless_under(const World& w, const WeightRules& rules, FormId item, snap::ItemKind kind, bool worn);

SimResult<float> carry_weight(const World& w, FormId actor);
SimResult<double> inventory_weight(World& w, FormId ref);
SimResult<Encumbrance> encumbrance(World& w, FormId actor);

}  // namespace ziz::sim
