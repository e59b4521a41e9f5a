#pragma once
// Small tests on forms and actors that the gap-filler commands share with
// the JIP LN and JohnnyGuitar modules.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// An ingestible with at least one effect whose every base effect is a known
// magic effect carrying both poison bits (values 1 and 4) of its flag word.
bool ingestible_is_poison(const Game& game, FormId item);

}  // namespace ziz::game
