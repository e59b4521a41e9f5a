#pragma once
// Murder and the faction rally that a killing at peace sets off.

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// The members of the victim's rallying factions standing near it turn on
// the player; false when the victim has no such faction, is a teammate, or
// was killed in a fight by someone other than the player.
bool rally_faction_members(Game& game, FormId victim);

// The player killed the victim: the karma change of the kill (applied only
// with `apply_karma`), and, when it was murder, the player's standing as a
// murderer, the alarms of the victim's friends who saw it and the crime
// record. A victim already dead changes nothing and gives 0.
double crime_on_murder(Game& game, FormId victim, bool apply_karma);

}  // namespace ziz::game
