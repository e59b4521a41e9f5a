#pragma once
// The references around a place, as the extender's reference walks list
// them: the cells of a worldspace grid within a square around a centre
// cell, and their references filtered by form type and by whether taken
// references count. Both only read the world.

#include <cstdint>
#include <vector>

namespace ziz::snap {
struct WorldData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Form-type codes of the reference walks beside the game's own numbers.
inline constexpr std::uint64_t TYPE_CODE_ANY = 0;
inline constexpr std::uint64_t TYPE_CODE_ACTORS = 200;
inline constexpr std::uint64_t TYPE_CODE_ITEMS = 201;

// The centre cell first, then the other grid cells within `depth` (held to
// 0..8) in (x, y) order; an interior cell, or one not on its grid, alone.
std::vector<FormId> cells_around(const snap::WorldData& world, FormId centre, std::int64_t depth);

// Code 0 any reference; 200 an actor base (NPC_, CREA) or the player; 201 an
// item base; else the base whose record type has that form-type number.
bool ref_matches_type_code(const Game& game, FormId reference, std::uint64_t code);

// The references of the supplied cell (or, without one, of the player's)
// and of its grid neighbours within `depth`, each cell's in ascending id
// order. Outside the player's loaded area (depth 2 around his cell) only
// persistent references count; the player never does; taken references
// only when asked for.
std::vector<FormId> collect_refs(const Game& game, bool has_cell, FormId cell, std::uint64_t type_code,
                                 std::int64_t depth, bool include_taken);

}  // namespace ziz::game
