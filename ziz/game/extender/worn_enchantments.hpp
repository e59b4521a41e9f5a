#pragma once
// The enchanted apparel an actor wears, as the refresh of its worn-item
// effects and the extender's iteration commands read it.

#include <cstdint>
#include <utility>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// (item, enchantment) of each worn armour piece whose object effect is an
// apparel enchantment with effects; ascending, each pair once. Nothing for
// an actor without a live state.
std::vector<std::pair<FormId, FormId>> worn_apparel_enchantments(const Game& game, FormId actor);

}  // namespace ziz::game
