/*
 * Answers every block position query with no value, and leaves the game untouched when a model is
 * attached.
 */
#include "ziz/game/extender/nif_blocks/nif_models.hpp"

namespace ziz::game {

std::optional<std::array<float, 3>> nif_block_position(const Game&, FormId, std::string_view) {
  return std::nullopt;
}

void attach_model_to_block(Game&, FormId, std::optional<std::string_view>, std::string_view) {}

}  // namespace ziz::game
