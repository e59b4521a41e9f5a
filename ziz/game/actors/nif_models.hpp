#pragma once
// The NIF models of references as the game state stands for them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Queues a model to be attached to the reference's loaded model at the
// named block (no name: the first root block), in the game's block tree.
// The game loads no models, so no reference has one and nothing is queued.
void attach_model_to_block(Game& game, FormId reference, std::optional<std::string_view> block,
                           std::string_view model_path);

// The world position of the named block of the reference's loaded model,
// through its parents and the reference's placement.
std::optional<std::array<float, 3>> nif_block_position(Game& game, FormId reference, std::string_view block);

}  // namespace ziz::game
