#pragma once
// The player's record: notes, achievements, statistics, challenges, tag
// skills, casino standing, topics, reputation values, character
// generation, hardcore mode and power-armour training.

#include <cstdint>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

// The "PowerArmorMessage" box an untrained player gets on putting power
// armour on: raised unless the message machinery already holds it.
struct PowerArmorMessage {
  bool shown = false;
  FormId message = 0;  // 0 when the game data has no such message
  friend bool operator==(const PowerArmorMessage&, const PowerArmorMessage&) = default;
};
PowerArmorMessage power_armor_message(Game& game);

FunctionFamily player_record_functions();

}  // namespace ziz::game
