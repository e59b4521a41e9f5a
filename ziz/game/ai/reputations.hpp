#pragma once
// The player's standing with the game's reputations (REPU records): two
// non-negative scores each, infamy (axis 0) and fame (axis 1), kept in the
// player record, and what crimes do to them. A change is recorded as a game
// event.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint8_t INFAMY = 0;
inline constexpr std::uint8_t FAME = 1;

// The reputation's maximum score; 0 for one without.
double reputation_maximum(const Game& game, FormId reputation);

// Adds `amount`: an increase stops at the reputation's maximum (none when it
// has none), a decrease at 0.
void change_reputation(Game& game, FormId reputation, std::uint8_t axis, double amount);
// Stores the score and records the change, also an unchanged one; a score
// the save cannot write (not finite) is neither stored nor recorded.
void set_reputation(Game& game, FormId reputation, std::uint8_t axis, double value);
double reputation_score(const Game& game, FormId reputation, std::uint8_t axis);

// The reputations a subject stands for: its own when it is one faction's,
// else those of its factions. Ascending, without duplicates.
std::vector<FormId> reputations_of(const Game& game, FormId subject);

struct InfamyChange {
  double before = 0;
  FormId reputation = 0;
  double after = 0;
  friend bool operator==(const InfamyChange&, const InfamyChange&) = default;
};
// A witnessed theft (kind 0) or murder (kind 4) raises the infamy of every
// reputation of the victim.
std::vector<InfamyChange> crime_reputation_change(Game& game, std::uint8_t crime_kind, FormId subject, bool witnessed);

}  // namespace ziz::game
