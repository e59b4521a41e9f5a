#pragma once
// The type of a spell form.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint64_t SPELL_ABILITY = 4;
inline constexpr std::uint64_t SPELL_ADDICTION = 10;

// The spell record's type (4 ability, 10 addiction, ...) of a spell form,
// clones followed to their source; none for any other form. The cooked
// game data keeps a spell's type in its equip-type table.
std::optional<std::uint64_t> spell_type(const Game& game, FormId form);

inline constexpr std::uint64_t ENCHANTMENT_APPAREL = 3;

// The enchantment record's type (2 weapon, 3 apparel) of an enchantment
// form, clones followed; kept in the same table as a spell's type.
std::optional<std::uint64_t> enchantment_type(const Game& game, FormId form);

}  // namespace ziz::game
