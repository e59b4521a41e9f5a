#pragma once
// What a consumed item does to its user's statistics besides its magic:
// reading a skill book raises the skill it teaches.

#include <cstdint>
#include <optional>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// One reading of a skill book.
struct BookReading {
  std::vector<FormId> perks;  // that changed the bonus
  double bonus = 0;           // after the perks
  double points = 0;          // added to the skill
  std::optional<double> before;
  std::optional<double> after;
  FormId book = 0;
  std::uint16_t skill = 0;  // actor-value code
  friend bool operator==(const BookReading&, const BookReading&) = default;
};

// The reading of a consumed item: a BOOK whose flags have bit 0 set raises
// the skill it teaches by the game setting fBookPerkBonus (3 when missing)
// as the reader's perks change it, truncated and never past a skill of 100
// counting the base and the permanent modifier. The player's books-read
// statistic grows with every reading, and the reading is recorded. None,
// with nothing changed, for an item that teaches no skill.
std::optional<BookReading> equip_stat_effects(Game& game, FormId actor, FormId item);

}  // namespace ziz::game
