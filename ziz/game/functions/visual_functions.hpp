#pragma once
// The visual requests shared with the console and the extender's commands.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/game/runs/texture_swaps.hpp"

namespace ziz::game {

struct Game;
struct ShaderVisuals;
using FormId = std::uint32_t;

// Empties the screen splatters and counts the clearing.
void clear_screen_splatters(Game& game);

// Stops a shader's visuals on a reference: its playing records and its
// pairings go, and the change counter moves even when nothing did.
void stop_shader_visuals(ShaderVisuals& visuals, FormId reference, FormId shader);

// Only StopMagicShaderVisuals ends an ordinary visual, and a script may start
// one every frame: past this many active visuals the oldest go first.
inline constexpr std::size_t SHADER_VISUAL_LIMIT = 65536;

}  // namespace ziz::game
