#pragma once
// Combat facts of actors.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The actor's current combat target, as its awareness holds it.
std::optional<FormId> combat_target_of(const Game& game, FormId actor);

// The test IsInCombat makes. The player: some actor in combat fights the
// player or has the player among its detection targets. Another actor: it
// is in combat.
bool is_in_combat(const Game& game, FormId actor);

}  // namespace ziz::game
