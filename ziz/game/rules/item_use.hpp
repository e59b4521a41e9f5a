#pragma once
// Spells that stay on an actor: abilities, addictions and need stages.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Adds the spell to the actor's added spells and casts it on the actor;
// false, with nothing cast, when the actor already has it.
bool add_spell(Game& game, FormId actor, FormId spell);

}  // namespace ziz::game
