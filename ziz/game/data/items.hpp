#pragma once
// Item data of the game data, through the forms cloned at run time.

#include <cstdint>

namespace ziz::snap {
struct ItemData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The entry of the game data's item table for the form, or for the form a
// clone was made from; null when there is none.
const snap::ItemData* item_data(const Game& game, FormId form);

// The form a clone was made from (the clone rule of clones.hpp).
FormId instance_source(const Game& game, FormId form);

}  // namespace ziz::game
