/*
 * Decides whether one saved reference may stay in a save, by looking its base up in the game's
 * three records of cloned bases and the reference among the saved ones.
 */
#include "ziz/game/session/save_refs.hpp"

#include "ziz/game/state/game.hpp"

namespace ziz::game {

bool is_temporary_clone_base(const Game& game, FormId base) {
  return game.instance_parents.contains(base) || game.sim.scene_copies.contains(base) ||
         game.retired_scene_bases.contains(base);
}

bool has_temporary_clone_bases(const Game& game) {
  return !game.instance_parents.empty() || !game.sim.scene_copies.empty() || !game.retired_scene_bases.empty();
}

SaveRefAnswer save_ref_lookup(const Game& game, const sim::SavedRefs& refs,
                              const std::map<FormId, SceneDescriptor>& retired_scene_bases, FormId reference, FormId base) {
  if (!is_temporary_clone_base(game, base)) return SaveRefAnswer::Keep;
  // Asked before the retired map, so a retired base still refuses while the reference is live.
  if (refs.contains(reference)) return SaveRefAnswer::Refuse;
  return retired_scene_bases.contains(base) ? SaveRefAnswer::Keep : SaveRefAnswer::Refuse;
}

}  // namespace ziz::game
