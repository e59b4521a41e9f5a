#pragma once
// The visual requests shared with the console and the extender's commands.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ziz::game {

struct Game;
struct ShaderVisuals;
using FormId = std::uint32_t;

// Empties the screen splatters and counts the clearing.
void clear_screen_splatters(Game& game);

// Stops a shader's visuals on a reference: its playing records and its
// pairings go, and the change counter moves even when nothing did.
void stop_shader_visuals(ShaderVisuals& visuals, FormId reference, FormId shader);

// The texture key (trimmed, without leading "#", lower case) and the new
// path (trimmed, "\" between its parts, lower case, under "textures\" and
// ending in ".dds") of a texture swap.
std::pair<std::string, std::string> texture_swap_pair(std::string_view texture, std::string_view new_texture);

// SwapTexture on a form: the block's texture becomes the new one (both
// made by `texture_swap_pair`), replacing an earlier swap of that block.
void swap_texture_of(Game& game, FormId form, std::string_view texture, std::string_view new_texture);

}  // namespace ziz::game
