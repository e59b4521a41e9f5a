#pragma once
// Whether an actor may die: the essential flags of its base and reference,
// and the companions that hardcore play makes mortal.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Companions die in hardcore play: the tweaks plugin's bEssentialCompanions
// decides when bHardcoreTweaks is on, else the game's hardcore mode.
bool companions_mortal(const Game& game);

// A living teammate is mortal with mortal companions; otherwise the form
// edits' flag of the base, the essential flag of the base record that
// supplies the base data (its flag-word override first), then the
// reference's own flag.
bool is_essential(const Game& game, FormId actor);

// Whether the actor is spared death, as hits, damage and kill commands ask:
// a living teammate other than the player is mortal with mortal companions,
// else essential unless marked "killable" (then by is_essential); anyone
// else by is_essential.
bool effectively_essential(const Game& game, FormId actor);

}  // namespace ziz::game
