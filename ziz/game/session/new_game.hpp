#pragma once
// Building a new game: the only way a game comes into being, for the
// conversion of a PC save as for loading a saved state.

#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

inline constexpr std::uint64_t RNG_SEED_XOR = 0x5C217000;
inline constexpr std::uint64_t ANIM_RNG_SEED_XOR = 0xA11F01D5;
inline constexpr FormId START_WEATHER = 0x00064609;

// Finishes the world with what follows from the game data (the effective
// bases of placed actors, the companion-control index global, the tweaks
// plugin's game-setting overrides), reads the tweaks and animation-extender
// INI files, seeds the random generators and gives every field its
// starting value. The game data
// is borrowed for the game's whole life; the world moves in. A caller that
// has found the world's placed actors already passes them; without them, or
// with the actors of another world data, they are found here.
Game new_game(const snap::GameData& data, sim::World world, const GameConfig& config,
              const sim::PlacedActors* placed_actors = nullptr);

}  // namespace ziz::game
