#pragma once
// Knocking an actor over at its health floor, as the hit and damage paths
// ask for it.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Kind 0 knocks the actor out at its health floor; the answer is whether
// the actor went down now.
bool knock_over_actor(Game& game, FormId actor, std::uint8_t kind, std::optional<FormId> attacker);

}  // namespace ziz::game
