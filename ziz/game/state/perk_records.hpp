#pragma once
// The perk record of an id: the game's own copy (edited or made during
// play) first, else the game data's.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ziz::snap {
struct PerkData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Null when neither the game nor the game data has the perk.
const snap::PerkData* perk_record(const Game& game, FormId perk);
// The game's own copy, made from the game data's perk on the first edit;
// null for a perk neither has.
snap::PerkData* perk_record_mut(Game& game, FormId perk);

// How many ranks a perk has: its rank count, a count of 0 counting as one.
std::uint8_t perk_rank_count(const snap::PerkData& perk);
// The same for the perk of an id (the game's copy first); one for a perk
// neither the game nor the game data has.
std::uint8_t perk_rank_count(const Game& game, FormId perk);

// The stored position of the entry at `index` when the perk's entries are
// ordered by rank, then priority, then kind (quest, ability, entry point),
// then stored position. The index is cut toward zero, NaN 0; none past
// either end.
std::optional<std::size_t> perk_rank_index(const snap::PerkData& perk, double index);

}  // namespace ziz::game
