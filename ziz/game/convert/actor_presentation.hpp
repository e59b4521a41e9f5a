#pragma once
// Shared operations on actors: the base health an actor has from its level
// and Endurance.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The base Health of the reference: for the player from its Endurance and
// level, for a creature its record's, for an NPC its record's raised by
// Endurance and (when the base says so) level; 100 without a base record.
double npc_base_health(Game& game, FormId reference);

}  // namespace ziz::game
