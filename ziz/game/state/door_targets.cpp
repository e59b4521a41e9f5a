/*
 * Chooses the door that stands for an interior target, trying the given candidates before the
 * search over door links.
 */
#include "ziz/game/state/door_targets.hpp"

namespace ziz::game {

bool ref_kind_or_live(const sim::World& world, FormId ref) { return ref_is_live(world, ref); }

std::optional<FormId> choose_target_ref(const sim::World& world, const DoorLinks& links,
                                        std::span<const FormId> candidates, FormId cell, bool allow) {
  std::optional<FormId> first;
  for (FormId c : candidates)
    if (ref_kind_or_live(world, c)) {
      first = c;
      break;
    }
  if (!first) return first_door_toward_cell(links, world, std::nullopt, cell, allow);
  // A locked candidate is still returned when no candidate is open; the link search is not tried
  // then.
  if (!allow)
    for (FormId c : candidates)
      if (door_open_unlocked(world, c)) return c;
  return first;
}

}  // namespace ziz::game
