#pragma once
// The JohnnyGuitar handlers of the player's perk changes and of quests
// starting and stopping.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Runs the perk handlers of the kind whose filter admits the perk. Kind 0
// passes the perk alone; any other kind the perk and the two rank values.
void run_perk_event_handlers(Game& game, FormId perk, std::uint8_t kind, std::uint8_t first, std::uint8_t second);

// Runs the quest handlers of the kind (1 started, 0 stopped) whose filter
// admits the quest.
void run_quest_event_handlers(Game& game, FormId quest, std::uint8_t kind);

}  // namespace ziz::game
