#pragma once
// Murder and the faction rally that a killing at peace sets off.

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// The members of the victim's rallying factions standing near it turn on
// the player; false when the victim has no such faction, is a teammate, or
// was killed in a fight by someone other than the player.
bool rally_faction_members(Game& game, FormId victim);

}  // namespace ziz::game
