#pragma once
// Small operations on the game state that script functions and extender
// command modules share.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ziz/esm/decode.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Counts a message shown; the first one counted sets the display deadline
// two seconds ahead. Answers the new count.
std::uint64_t count_shown_message(Game& game, std::string text, std::string icon, double seconds);

// The actors in combat with the player that the compass shows as hostile,
// with their distance to the player, nearest first (equal distances by id).
std::vector<std::pair<FormId, float>> compass_hostiles(const Game& game);

// A weather clone takes its source's text edit and weather trait
// overrides (family 1, indexes 0 to 12).
void copy_weather_edits(Game& game, FormId source, FormId clone);

// The decoded first subrecord with the tag (its four bytes in file order,
// the first in the low byte) of the authored form a clone chain leads to.
const esm::Value* clone_chain_subrecord(const Game& game, FormId form, std::uint32_t tag);

}  // namespace ziz::game
