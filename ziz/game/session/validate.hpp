#pragma once
// Checks of a saved game state: by itself before every load and after every
// save, and its retired scene bases against a game. Both only read and give
// the first failure's message.

#include <cstdint>
#include <optional>

#include "ziz/base/result.hpp"
#include "ziz/game/state/snapshot.hpp"

namespace ziz::game {

struct Game;

// Cloned bases take their identity from a sequence number n in one of two
// alias ranges: 0x00FE0000 + n (n to 0x1FFFF) or 0xFE000000 + n (n to 0x1FFFFF).
inline constexpr std::uint32_t CLONE_SEQUENCE_MAX = 0x1FFFFF;
std::optional<std::uint32_t> clone_sequence_number(FormId alias);

// The format, the retired scene provenance against the saved world, the
// world state, the co-op slots and the random position.
Result<void> validate_snapshot(const GameSnapshot& snapshot);
// The same, but for the numbers of the reference states, for a snapshot a
// save checked whole as it took it and whose states nothing has touched
// since: they are most of a game's state, and their walk most of the check.
Result<void> validate_snapshot_but_states(const GameSnapshot& snapshot);

// The retired scene bases against the game data, the simulation data, the
// game's clones and script overrides and the world's scene descriptors.
Result<void> check_retired_scene_bases(const Game& game, const GameSnapshot& snapshot);

}  // namespace ziz::game
