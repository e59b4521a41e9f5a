#pragma once
// Small record lookups that command modules share.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The mod slots a weapon defines, as bits 1, 2 and 4 for slots 1 to 3: the
// "WMI1/" to "WMI3/" field edits of the form, else of its clone source, else
// the mod items the source's weapon record names. An edited slot holding
// form 0 is empty even where the record fills it.
std::uint8_t weapon_mod_slots(const Game& game, FormId weapon);

}  // namespace ziz::game
