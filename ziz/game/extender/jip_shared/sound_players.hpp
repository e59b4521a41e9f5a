#pragma once
// Stopping the players of a sound, as StopSound does: each player that is
// not stopped yet takes the stop mark, and one stop request is logged.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The stop requests kept, oldest dropped first.
inline constexpr std::size_t SOUND_STOP_LOG_LIMIT = 256;

// Every player of the sound without a stop mark gets `stop_stamp`; when one
// did, the request (sound, the sound counter) is logged once.
void stop_sound_players(Game& game, FormId sound, std::uint64_t stop_stamp);

}  // namespace ziz::game
