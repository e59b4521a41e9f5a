#pragma once
// The game rules the ShowOff commands share: level-up skill points,
// crippled limbs, invisibility to the player, barter prices, an inventory
// stack's condition and a weapon's animation type and scope.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ziz::sim {
struct RefState;
}

namespace ziz::game {

struct Game;
struct CommandContext;
using FormId = std::uint32_t;

// Head, torso, left and right arm, left and right leg, brain.
inline constexpr std::array<std::string_view, 7> LIMB_CONDITIONS{
    "PerceptionCondition",   "EnduranceCondition",     "LeftAttackCondition", "RightAttackCondition",
    "LeftMobilityCondition", "RightMobilityCondition", "BrainCondition"};

// Whether the player may fast travel now: not switched off, not in a cell
// that forbids it, not in the air, in combat, near a hostile actor or over
// encumbered without the perk that allows it.
bool can_fast_travel(Game& game, const CommandContext& context);
// Kind 1 names a cell: an interior allows fast travel only with its DATA
// bit 2; an exterior forbids it by that bit or by its worldspace's bit 1.
bool fast_travel_blocked_in_cell(const Game& game, std::uint8_t kind, FormId cell, bool exterior,
                                 std::optional<FormId> worldspace);

// The skill points a level-up at `level` gives the player, perks included.
std::int32_t level_up_skill_points(Game& game, std::int32_t level);
// A limb is crippled when its condition is at most the threshold.
std::array<bool, 7> crippled_limbs(Game& game, FormId actor, double threshold);
// The codes of "Invisibility" and "Chameleon" in the game's actor-value
// table, in that order; absent for a name the table does not know. A command
// that tests many actors looks them up once.
using HidingCodes = std::array<std::optional<std::uint16_t>, 2>;
HidingCodes hiding_actor_value_codes(const Game& game);
// Invisible or a chameleon, and no perk lets the player see through it.
bool is_invisible_to_player(Game& game, FormId actor, const HidingCodes& codes);
// Whether the actor's Invisibility or Chameleon value is above 0.
bool hidden_by_actor_values(Game& game, FormId actor, const HidingCodes& codes);
// Side 0 buying, 1 selling; from the player's Barter skill.
double barter_price_factor(Game& game, std::uint8_t side);

struct StackCondition {
  bool has_health = false;
  float health = 0;
  std::uint8_t mods = 0;  // installed weapon mod slots
  friend bool operator==(const StackCondition&, const StackCondition&) = default;
};
// The first stack of the item in the owner's inventory that holds units.
std::optional<StackCondition> inventory_stack_condition(FormId item, const sim::RefState& owner);

std::optional<double> weapon_animation_type(const Game& game, FormId weapon);
bool scope_has_night_vision(const Game& game, FormId weapon);
// The id as eight upper-case hex digits, the one argument of a console command.
std::vector<std::string> form_id_text_args(FormId form);

// The explosion reference's entry: absent without one; else its source, if any.
std::optional<std::optional<FormId>> explosion_ref_source(const Game& game, FormId reference);
std::optional<float> explosion_ref_radius(const Game& game, FormId reference);
struct ExplosionRef;
ExplosionRef* explosion_ref_entry(Game& game, FormId reference);

}  // namespace ziz::game
