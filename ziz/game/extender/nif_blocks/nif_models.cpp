#include "ziz/game/extender/nif_blocks/nif_models.hpp"

namespace ziz::game {

void attach_model_to_block(Game&, FormId, std::optional<std::string_view>, std::string_view) {}

}  // namespace ziz::game
