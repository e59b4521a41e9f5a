/*
 * Hands the game's own block tree and world to the block edit and transform code, where a position
 * comes back only if the model, the block and the reference are all found.
 */
#include "ziz/game/actors/nif_models.hpp"

#include "ziz/game/actors/nif_edits.hpp"
#include "ziz/game/actors/nif_transforms.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<std::array<float, 3>> nif_block_position(Game& game, FormId reference, std::string_view block) {
  const auto t = nif_block_ref(game.nif_blocks, game.sim, reference, block, true, 0);
  if (!t) return std::nullopt;
  return t->translation;
}

void attach_model_to_block(Game& game, FormId reference, std::optional<std::string_view> block,
                           std::string_view model_path) {
  attach_form_model(game.nif_blocks, reference, block, model_path);
}

}  // namespace ziz::game
