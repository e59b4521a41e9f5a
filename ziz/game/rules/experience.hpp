#pragma once
// The player's progression as other parts ask for it: the experience
// summary, the level cap, the perks a level-up offers, and the game clock in
// hours.

#include <cstdint>
#include <optional>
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

}  // namespace ziz::game
