#pragma once
// `ref_mut` for a caller that has already found the reference's placed
// record: a first touch then copies it without searching "game.snap"'s
// placed references again. `placed` must be the record of `id` there.

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

SimResult<RefState*> ref_mut_placed(World& w, FormId id, const snap::PlacedRef& placed);
// The same for `home.id`, its hash in the live states' index worked out
// already (for the look-ahead that brought its slot in).
SimResult<RefState*> ref_mut_placed(World& w, const LiveRefs::Home& home, const snap::PlacedRef& placed);
// The base a placed reference's first live state takes: the effective base
// the world keeps for a placed leveled or templated actor, else the base of
// its placed record.
FormId placed_base(const World& w, FormId id, const snap::PlacedRef& placed);

}  // namespace ziz::sim
