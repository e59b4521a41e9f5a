#pragma once
// Sound requests. The game plays no audio: it records what was played, for
// scripts, extender commands and the rest of the game to ask about.

#include <cstdint>

namespace ziz::game {

struct Game;
struct SoundRequest;
using FormId = std::uint32_t;

// Records the sound and gives it the next instance id (written into the
// request).
void play_sound_event(Game& game, SoundRequest& request);

// Whether the reference broadcasts: its actor entry's setting, else the
// broadcast flag of its base's record.
bool broadcast_state(const Game& game, FormId reference);

}  // namespace ziz::game
