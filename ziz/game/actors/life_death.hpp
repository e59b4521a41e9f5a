#pragma once
// Life and death of actors as scripts see them: killing, resurrecting, the
// dead counts and times, the essential flags, and the unconscious,
// restrained and ghost states; and the console's killing of every actor
// around the player.

#include <cstdint>
#include <optional>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct KillAllCounts {
  std::uint32_t killed = 0;
  std::uint32_t knocked_out = 0;
  friend bool operator==(const KillAllCounts&, const KillAllCounts&) = default;
};

// Kills every living, enabled actor of the loaded cells but the player,
// knocking out those a kill spares.
KillAllCounts kill_all_actors(Game& game, std::optional<FormId> killer);

FunctionFamily life_death_functions();

}  // namespace ziz::game
