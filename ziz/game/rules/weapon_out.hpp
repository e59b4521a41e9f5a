#pragma once
// Whether an actor has its weapon out: its own flag while that is fresh,
// else what its combat state, package, race and alert say.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The player's flag always; another actor's flag for one second of game
// time after it was set, then the derived answer.
bool weapon_out_state(const Game& game, FormId actor);

// The weapon is out for an actor that is alerted, in a package that draws
// it, marked drawn by a script, recently facing the player or carrying out a
// weapon-use order; it stays in for one that flees, whose package puts it
// away, or a child that fights, is alerted or faces the player.
bool derived_weapon_out(const Game& game, FormId actor);

}  // namespace ziz::game
