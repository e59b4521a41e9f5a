#pragma once
// The HUD and menu operations of script runs that game code calls.

#include <cstdint>
#include <string>

namespace ziz::game {

struct Game;

// Queues a corner notification: appended to the HUD's list when the game
// keeps one; the count of notifications grows, and the first of a new run
// ends two seconds of the game clock from now. Gives the new count.
std::uint64_t queue_hud_message(Game& game, std::string text, std::string icon, double seconds);

}  // namespace ziz::game
