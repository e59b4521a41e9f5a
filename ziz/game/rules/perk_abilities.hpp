#pragma once
// Abilities that perks grant, kept in step with the actor's perks, and the
// item-weight rules of the player's perks.

#include <cstdint>
#include <utility>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whether the actor's perk abilities must be brought up to date before its
// values are read: the player, an actor with perks of its own, and the
// teammates (or former teammates holding a teammate perk's ability).
bool needs_effect_refresh(const Game& game, FormId actor);

// (perk, spell) for every ability the actor's perks grant, in perk order.
std::vector<std::pair<FormId, FormId>> perk_abilities(const Game& game, FormId actor);

// Takes off the perk abilities the actor no longer has (ending their
// effects, worn items' aside) and adds those it gained.
void refresh_perk_effects(Game& game, FormId actor);

// Recomputes the player's light-item and heavy-weapon weight rules from
// its perks (entry points 55 and 73), then refreshes its encumbrance.
void refresh_pack_rat_weights(Game& game);

}  // namespace ziz::game
