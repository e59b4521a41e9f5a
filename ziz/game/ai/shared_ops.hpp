#pragma once
// Small operations of the crime and combat code that other modules share:
// the pickpocket settings, the difficulty multipliers, greeting topics,
// sound flag copies and the empty card game.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/game/state/records.hpp"

namespace ziz::game {

struct Game;
struct InstanceOwner;
using FormId = std::uint32_t;

// From the game settings as they stand; callers keep it in the cache.
PickpocketSettings pickpocket_settings(const Game& game);

// What the difficulty level multiplies: damage dealt by the player, damage
// taken by the player, and kill experience.
struct DifficultyMultipliers {
  double hp_by_player = 1;
  double hp_to_player = 1;
  double xp = 1;
  friend bool operator==(const DifficultyMultipliers&, const DifficultyMultipliers&) = default;
};

// Level 5 is the game's custom difficulty; 0 to 4 read the fDiffMult
// settings of the level.
DifficultyMultipliers difficulty_multipliers(const Game& game, std::uint8_t level);

// The topic "HELLO", or a topic of a greeting kind.
bool is_greeting_like_topic(const Game& game, FormId topic);

void copy_sound_flags_override(Game& game, FormId from, FormId to);

// After a load, every actor holds exactly as many armed (live) units of an
// item as the planted list has entries for it; marks without an entry go.
void restore_planted_marks(Game& game);

// The ArmorClass (0 light, 1 medium, 2 heavy) of an item that is armour
// covering the upper body (biped bit 2), the world's edit of the base
// before the base data; none for any other item.
std::optional<std::uint8_t> upper_body_armor_class(const Game& game, FormId item);

// Who a message box was shown for: the script instance, else the unit.
std::string message_source_text(const std::optional<InstanceOwner>& source, std::string_view unit_name);

}  // namespace ziz::game
