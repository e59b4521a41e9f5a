#pragma once
// Map markers as scripts changed them over the placed marker data: the
// effective flags (1 visible, 2 fast travel, 4 hidden), whether a marker can
// be travelled to, and the bits a script set explicitly.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint8_t MARKER_VISIBLE = 0x01, MARKER_TRAVEL = 0x02, MARKER_HIDDEN = 0x04;

// None for a reference without a placed record or without marker data;
// else the script's flags when set, else the placed ones.
std::optional<std::uint8_t> map_marker_flags(const Game& game, FormId reference);

bool map_marker_can_travel(const Game& game, FormId reference);

// Clears bits of the reference's explicit bits; an entry left empty goes.
void clear_marker_explicit_bits(Game& game, FormId reference, std::uint8_t bits);

}  // namespace ziz::game
