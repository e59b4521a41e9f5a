#pragma once
// The abilities among an actor's spells: while the actor is about (the
// player, or an enabled actor in a loaded cell) each ability it was given
// stands on it as active effects made for its spell list; elsewhere they
// are ended.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The equip type of abilities given as spells.
inline constexpr std::int64_t ABILITY_EQUIP_TYPE = 4;

// A spell whose equip type, after the clone rule, is that of abilities.
bool is_ability(const Game& game, FormId item);

struct ActiveEffect;
// Whether the entry stands on the actor for a spell of its spell list: made
// permanent by that list, not through a worn item.
bool is_spell_list_entry(const ActiveEffect& e, FormId actor);

// Applies each ability of the actor's spells that is neither dispelled nor
// already standing; for an actor not about, ends them instead and forgets
// which it dispelled.
void sync_ability_effects(Game& game, FormId actor);

// Applies the item as a spell of the actor's spell list.
void apply_spell_list_item(Game& game, FormId actor, FormId item);

}  // namespace ziz::game
