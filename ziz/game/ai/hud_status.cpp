/*
 * Copies the player's state out of the game into a PlayerHudStatus, so that later changes to the
 * game do not reach a snapshot already taken. Fields whose source entry is missing keep their
 * defaults.
 */
#include "ziz/game/ai/hud_status.hpp"

#include <algorithm>

#include "ziz/game/ai/combat.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/orders.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/queries.hpp"

namespace ziz::game {

namespace {

std::vector<FormId> equipped_items(const Game& game, FormId actor) {
  // std::unique drops equal neighbours only, so this relies on worn_items listing equal ids side
  // by side: 0x100, 0x101, 0x101 becomes 0x100, 0x101.
  std::vector<FormId> items = sim::worn_items(game.sim, actor).value_or(std::vector<FormId>{});
  // One entry per equipped stack: an item equipped in two stacks is one item.
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

}  // namespace

PlayerHudStatus player_hud_status(const Game& game) {
  PlayerHudStatus s;
  s.equipped = equipped_items(game, PLAYER_REF);
  s.in_menu = game.menu.has_value() || game.dialogue.has_value();
  // Keeps the low byte of the flags; higher bits are dropped.
  s.movement_disabled = static_cast<std::uint8_t>(player_controls_disabled(game) & 0xFF);
  if (auto it = game.movement_states.find(PLAYER_REF); it != game.movement_states.end())
    s.sneaking = it->second[Game::MOVE_SNEAK] != 0;
  s.in_combat = is_in_combat(game, PLAYER_REF);
  s.aiming = game.player_aiming != 0;
  if (const ActorEntry* e = actor_entry(game, PLAYER_REF)) s.weapon_out = e->weapon_out;
  s.first_person = game.first_person;
  return s;
}

}  // namespace ziz::game
