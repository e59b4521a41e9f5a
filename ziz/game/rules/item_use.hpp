#pragma once
// Using an aid item, and spells that stay on an actor: abilities,
// addictions and need stages.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// What one use of an aid item did.
struct ItemUse {
  double skill_factor = 1;     // the magnitude factor from Medicine and Survival
  double duration_factor = 1;  // chems: entry point 25
  double radiation_factor = 1;  // entry point 44
  double health_factor = 1;     // entry point 12
  bool monitored = false;       // the item's usage is watched for addiction
  double usage = 0;
  std::vector<std::uint32_t> started_effects;
  std::vector<std::pair<FormId, std::uint8_t>> perks_noted;  // perk, entry point
  double addiction_chance = 0;
  std::uint8_t addiction = 2;  // 0 not addicted by this use, 1 addicted, 2 no roll
};

// The item (already taken from the user) takes effect on its user: its
// effects scaled by the user's skills and perks, the player's consumption
// statistics and item challenges, and perhaps an addiction.
ItemUse on_item_used(Game& game, FormId user, FormId item, std::optional<std::uint16_t> body_part);

// Adds the spell to the actor's added spells and applies it for good, as
// the effects of its spell list (no caster); false, with nothing applied,
// when the actor already has it.
bool add_spell(Game& game, FormId actor, FormId spell);

}  // namespace ziz::game
