#pragma once
// The spell functions: giving and taking spells, casting a magic item on
// oneself, dispelling, and asking about the active effects on an actor.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Argument 1 as a magic item (a spell, enchantment or ingestible, a clone
// of one counting as one): the form rule, then "{} is not a spell,
// enchantment or ingestible". The answer is the argument's own id.
Result<FormId> magic_item_argument(const Game& game, CallArgs args);

// The usage count of the magic item's active effect on the actor, as
// GetSpellUsageNum reads it; 0 when there is none.
double spell_usage_count(const Game& game, FormId actor, FormId item);

FunctionFamily spell_functions();

}  // namespace ziz::game
