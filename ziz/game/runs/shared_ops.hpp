#pragma once
// Small operations on the game state that script functions and extender
// command modules share.

#include <cstdint>
#include <string>

namespace ziz::game {

struct Game;

// Counts a message shown; the first one counted sets the display deadline
// two seconds ahead. Answers the new count.
std::uint64_t count_shown_message(Game& game, std::string text, std::string icon, double seconds);

}  // namespace ziz::game
