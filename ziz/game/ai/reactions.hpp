#pragma once
// Combat reaction lines: what an actor that stops fighting forgets, and
// the dialogue infos said by a speaker with how often each was said.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The actor stops fighting: it no longer flees.
void forget_combat_actor(Game& game, FormId actor);

// Records that `speaker` (0 for none) said `info`; a pair recorded for the
// first time raises the info's count of speakers and answers true.
bool record_said_info(Game& game, FormId speaker, FormId info);

}  // namespace ziz::game
