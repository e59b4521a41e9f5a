#pragma once
// Spells with an area: after the caller applies the spell to the reference
// it was cast on (the centre), the actors around it receive those of the
// spell's effects whose area reaches them.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// An actor reached, with the indexes of the effects that reach it, in the
// effect list's order.
struct AreaTarget {
  FormId actor = 0;
  std::vector<std::uint64_t> hits;
  friend bool operator==(const AreaTarget&, const AreaTarget&) = default;
};

// An actor reached, with the active effects made on it, in creation order.
struct AreaResult {
  FormId actor = 0;
  std::vector<std::uint32_t> effect_ids;
  friend bool operator==(const AreaResult&, const AreaResult&) = default;
};

// The actors other than the centre, present, alive, in the centre's cell
// (or worldspace) and within an area effect's radius, in ascending id
// order; unless the spell ignores sight, only those the centre and they
// see of each other as the detection records say.
std::vector<AreaTarget> area_effect_targets(const Game& game, FormId centre, FormId spell);

// Applies to each target exactly the effects that reach it.
std::vector<AreaResult> apply_area_effect(Game& game, FormId centre, FormId spell, FormId caster);

}  // namespace ziz::game
