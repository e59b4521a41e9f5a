#pragma once
// The player's followers and teammates as the combat code sees them.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// Where the player was before a move: `kind` 2 brings only teammates; 1
// says `cell` is known.
struct FollowOrigin {
  std::uint32_t kind = 2;
  FormId cell = 0;
  float x = 0;
  float y = 0;
};

// After the player moved: his teammates, then the actors that follow him
// from near where he was, are set in a row beside him; the actors moved,
// in row order.
std::vector<FormId> bring_followers(Game& game, const FollowOrigin& origin);

// The worldspace of the reference's exterior cell, else its cell; none
// when its cell is not known.
std::optional<FormId> reference_space(const Game& game, FormId ref);

// The value of the reference's script variable of that name (letters
// compared without case); a reference variable gives its id.
std::optional<double> script_var_of(const Game& game, FormId ref, std::string_view name);

// A living teammate whose FollowerSwitchAggressive is 0.
bool follower_is_passive(const Game& game, FormId actor);

// A living teammate that follows the player while the player sneaks.
bool follower_sneaks_with_player(const Game& game, FormId actor);

// A follower brought to another space forgets the foes it left there, and
// stops fighting when none is left.
void forget_foes_in_other_space(Game& game, FormId follower);

}  // namespace ziz::game
