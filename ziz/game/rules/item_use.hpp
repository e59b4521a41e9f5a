#pragma once
// Spells that stay on an actor: abilities, addictions and need stages.

#include <cstdint>
#include <vector>

#include "ziz/base/result.hpp"
#include "ziz/game/runs/magic_items.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Adds the spell to the actor's added spells and casts it on the actor;
// false, with nothing cast, when the actor already has it.
bool add_spell(Game& game, FormId actor, FormId spell);

// An item used by the actor: its effects applied to the actor, who casts
// them. The flags are the caller's use flags.
Result<std::vector<AppliedEffect>> on_item_used(Game& game, FormId actor, FormId item, std::uint32_t flags);

}  // namespace ziz::game
