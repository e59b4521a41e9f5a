#pragma once
// AddPerk, RemovePerk and HasPerk: the player's perks through the perk
// rules, its teammates' perks, and the rank counters of other actors.

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

struct Game;

// Whether a change of the player's perks or spells in a co-op guest's game
// belongs to the story: the story counter at 0, and a script's change or,
// with the story byte set, the console's too.
bool coop_story_holds(const Game& game, const ScriptCall& call);

FunctionFamily perk_functions();

}  // namespace ziz::game
