#pragma once
// What an actor wears out of what it carries, rebuilding an inventory from
// its base, and forgetting the live state of a cell's respawning containers.

#include <optional>
#include <vector>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// The base whose contents a reference carries: a recorded source, else its own base.
FormId inventory_source(const World& w, FormId ref, FormId own_base);

// Armour by damage threshold, then armour rating, slots taken once each, then
// the best weapon. None for a base that is not an actor.
std::optional<std::vector<FormId>> choose_outfit(const World& w, FormId base, const Inventory& inv);
bool outfit_inventory(const World& w, FormId base, Inventory* inv);
SimResult<bool> ensure_outfitted(World& w, FormId ref);
SimResult<bool> reset_inventory(World& w, FormId ref);
std::vector<FormId> reset_cell(World& w, FormId cell);

}  // namespace ziz::sim
