#pragma once
// Experience given to the player, and the picture of the player's inventory
// that the item functions take before and after a change.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// One summary line: stacks of one item whose attributes other than the
// count agree, the equipped flag not counted.
struct InventorySummaryEntry {
  std::optional<float> condition;
  std::optional<FormId> owner;
  std::optional<std::uint32_t> magazine;
  bool equipped = false;  // never set in a summary
  bool live = false;
  std::uint8_t mods = 0;
  FormId item = 0;
  std::int32_t count = 0;
  friend bool operator==(const InventorySummaryEntry&, const InventorySummaryEntry&) = default;
};

// The player's inventory by item, then stack order; lines that add up to
// nothing are left out.
std::vector<InventorySummaryEntry> player_inventory_summary(const Game& game);

}  // namespace ziz::game
