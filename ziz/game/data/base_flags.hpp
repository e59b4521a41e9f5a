#pragma once
// The game's overrides of actor bases' ACBS flags words.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
struct TemplateAnswer;
using FormId = std::uint32_t;

// Bits of a creature's ACBS flag word.
inline constexpr std::uint32_t GHOST_FLAG = 1u << 29;
inline constexpr std::uint32_t INVULNERABLE_FLAG = 1u << 31;

// The override held for the base, else the one held for the form it was
// cloned from; none when neither is overridden. Bit 0 is the female flag.
std::optional<std::uint32_t> actor_base_flags_override(const Game& game, FormId base);

// The game's override of the form's ACBS flag word, clones followed.
std::optional<std::uint32_t> base_flags_override(const Game& game, FormId form);

// The actor's base creature flag word: the game's override, else the record's.
bool creature_flag(const Game& game, FormId actor, std::uint32_t bit);
// The same for the creature record a template gave, `own` being the record's
// own flag; false when the source is no creature.
bool creature_flag(const Game& game, const TemplateAnswer& source, std::uint32_t bit, bool own);

}  // namespace ziz::game
