#pragma once
// Item data of the game data, through the forms instanced at run time.

#include <cstdint>

namespace ziz::snap {
struct ItemData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The entry of the game data's item table for the form, or for the form an
// instanced clone was made from; null when there is none.
const snap::ItemData* item_data(const Game& game, FormId form);

// The form a run-time instance or clone was made from, followed to its end
// (within the map's size, so a loop of entries ends).
FormId instance_source(const Game& game, FormId form);

}  // namespace ziz::game

namespace ziz::snap {
struct IngestibleData;
}

namespace ziz::game {

// The ingestible data of a form (through its instance source) whose record
// is an ingestible; null otherwise.
const snap::IngestibleData* ingestible_data(const Game& game, FormId form);

}  // namespace ziz::game
