#pragma once
// The player's standing with the game's reputations (REPU records): two
// non-negative scores each, infamy (axis 0) and fame (axis 1), kept in the
// player record. The script functions over them, and what crimes and the
// player's equip blocks do to them.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "ziz/game/functions/registry.hpp"
#include "ziz/game/state/saved_player.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint8_t INFAMY = 0;
inline constexpr std::uint8_t FAME = 1;

// The first argument as a reputation: a form in the reputation maxima, or
// typed "REPU".
Result<FormId> arg_reputation(const Game& game, CallArgs args);
// The second argument as an axis; any other value stops the running script.
Result<std::uint8_t> arg_reputation_axis(Game& game, CallArgs args);

// Adds `amount`: an increase stops at the reputation's maximum (none when it
// has none), a decrease at 0.
void change_reputation(Game& game, FormId reputation, std::uint8_t axis, double amount);
// Stores the score and records the change, also an unchanged one.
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

// What one of the player's equip or unequip blocks did to the scores, added
// to the record of hidden changes; `before` is the scores before the block.
void note_hidden_reputation_change(Game& game, const std::map<FormId, FloatPair>& before);

// The commands that run without a calling reference.
bool is_referenceless_command(std::string_view name);

// RemoveReputationExact reputation, axis, amount: the command call's own.
CallResult remove_reputation_exact(Game& game, CallArgs args);

FunctionFamily reputation_functions();

}  // namespace ziz::game
