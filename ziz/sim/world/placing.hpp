#pragma once
// References made during play: placed next to something, temporary copies of
// scene objects under an alias base, and item references dropped from an
// inventory. All take dynamic ids from the world's counter.

#include <optional>
#include <vector>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

SimResult<FormId> place_at(World& w, FormId base, std::optional<FormId> cell, Vec3 pos, Vec3 rot,
                           std::int32_t count);
SimResult<FormId> place_scene_copy(World& w, FormId alias, SceneSource source,
                                   std::optional<FormId> cell, Vec3 pos, Vec3 rot,
                                   std::int32_t count);
// New item references next to `dropper`, one per stack, in stack order. With
// `spread` each looks for free ground on three rings around the dropper.
SimResult<std::vector<FormId>> drop_stacks(World& w, FormId dropper, FormId item, ItemStacks stacks,
                                           bool spread);

}  // namespace ziz::sim
