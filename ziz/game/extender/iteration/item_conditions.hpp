#pragma once
// Whether an ingestible is a poison as the item commands judge it: it has
// effects, and every one of their base effects is hostile and detrimental.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The base-effect flag bits a poison's effects all carry.
inline constexpr std::uint32_t POISON_EFFECT_FLAGS = 0x05;

// An ingestible of the game data whose effects, as scripts left them, are
// not empty and all name a base effect with both poison bits set.
bool conditions_hold(const Game& game, FormId form);

}  // namespace ziz::game
