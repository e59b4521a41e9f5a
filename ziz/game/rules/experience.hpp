#pragma once
// The player's progression as other parts ask for it: the experience
// summary, the level cap, the perks a level-up offers, the game clock in
// hours, and the experience given to the player.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct XpSettings {
  double experience = 0;
  double level_start = 0;  // experience at which the current level was reached
  double next_level = 0;   // experience needed for the next level
  std::int32_t level = 0;
  std::uint32_t level_cap = 0;
  friend bool operator==(const XpSettings&, const XpSettings&) = default;
};

XpSettings xp_settings(const Game& game);

// The tweaks' own cap, else iMaxCharacterLevel raised by 5 for each story
// add-on in the load order.
std::uint32_t max_character_level(const Game& game);

struct PerkOffer {
  std::vector<FormId> perks;  // in display order
  std::vector<bool> eligible;
  std::optional<FormId> choice;
  std::uint64_t taken = 0;
  std::uint64_t picks = 1;
  friend bool operator==(const PerkOffer&, const PerkOffer&) = default;
};

// The perks a level-up at `level` offers, the ones the player may take now
// first, then by minimum level, name and id.
PerkOffer offered_perks(Game& game, std::int32_t level);

// GameDaysPassed in hours; 0 without it.
double game_hours_passed(const Game& game);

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
