#pragma once
// One moment of the player's situation, taken before a HUD bar's visibility
// is decided, so that every condition of the bar reads the same moment.

#include <cstdint>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct PlayerHudStatus {
  std::vector<FormId> equipped;        // the player's equipped items, ascending
  bool in_menu = false;                // a menu is open or a dialogue is under way
  std::uint8_t movement_disabled = 0;  // the disabled-controls byte of movement
  bool sneaking = false;
  bool in_combat = false;
  bool aiming = false;                 // the player aims: the flag that spares him the unaimed spread
  bool weapon_out = false;
  bool first_person = false;
  friend bool operator==(const PlayerHudStatus&, const PlayerHudStatus&) = default;
};

PlayerHudStatus player_hud_status(const Game& game);

}  // namespace ziz::game
