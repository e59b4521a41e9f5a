#pragma once
// The script functions over factions, the player's enmity with factions and
// dispositions.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

FunctionFamily faction_functions();

// The player stops being the faction's enemy, by crime and by script alike.
void clear_player_enmity(Game& game, FormId faction);

// SetAlly (ally) or SetEnemy: A's stored reaction toward B by `a_set`, B's
// toward A by `b_set`; the pair's reactions of the session go, so these hold.
void set_ally_or_enemy(Game& game, FormId a, FormId b, bool ally, bool a_set, bool b_set);

// The actor's disposition toward the target: set by a script, else from the
// base disposition and the target's Charisma, 0..100.
double disposition(Game& game, FormId actor, FormId target);

}  // namespace ziz::game
