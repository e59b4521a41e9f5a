#pragma once
// Karma: the five karma levels, the player's bounded karma change and the
// karmic titles.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/game/ai/crime_settings.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

enum class KarmaLevel : std::uint8_t { VeryEvil = 0, Evil = 1, Neutral = 2, Good = 3, VeryGood = 4 };

// "Very Evil" ... "Very Good", as murder reasons name them.
std::string_view karma_level_name(KarmaLevel level);

// The level a karma value falls in; a value on a threshold lies away from
// Neutral.
KarmaLevel karma_level_of(const CrimeSettings& settings, double karma);

// An actor base's karma through its traits template; for a reference (or
// any other form) its Karma actor value, 0 when unreadable.
KarmaLevel karma_level(Game& game, FormId form);

// The victim's own NPC base's karma after the leveled pick alone, without
// template hops; the player and unresolved forms as `karma_level`.
KarmaLevel base_karma_level(Game& game, FormId actor);

// Moves the player's base Karma by `delta` within iKarmaMax and iKarmaMin
// and logs the change actually made, also when it is nothing.
void change_karma(Game& game, double delta, std::string reason);

// The non-empty text of sKarmicTitle<Word><level> for alignment 0 Good,
// 1 Neutral, 2 Evil: the two-digit level first, then the plain one.
std::optional<std::string> karmic_title(const sim::World& world, std::uint8_t alignment, std::uint64_t level);

}  // namespace ziz::game
