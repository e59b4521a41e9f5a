#pragma once
// Experience given to the player.

#include <cstdint>
#include <string_view>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Why experience is given, as the log names it.
enum class XpReason : std::uint8_t {
  Kill = 0,
  PickedLock = 1,
  HackedTerminal = 2,
  DisarmedMine = 3,
  SpeechChallenge = 4,
  PlaceFound = 5,
  Script = 6,
  Repair = 7,
  PocketPicked = 8,
};
std::string_view xp_reason_text(XpReason reason);

// A positive amount passes the player's experience perks (entry point 9)
// and the game's experience multiplier, not below 0, rounded to three
// decimals and then cut to a whole number; a negative amount is cut to a
// whole number and taken as it is. Answers what was added.
double award_xp(Game& game, XpReason reason, double amount);

}  // namespace ziz::game
