#pragma once
// Texture swaps: SwapTexture's key and path for a texture block, and the
// swap the game keeps for a form.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The texture key (trimmed, without leading "#", lower case) and the new
// path (trimmed, "\" between its parts, lower case, under "textures\" and
// ending in ".dds") of a texture swap.
std::pair<std::string, std::string> texture_swap_pair(std::string_view texture, std::string_view new_texture);

// SwapTexture on a form: the block's texture becomes the new one (both
// made by `texture_swap_pair`), replacing an earlier swap of that block.
void swap_texture_of(Game& game, FormId form, std::string_view texture, std::string_view new_texture);

}  // namespace ziz::game
