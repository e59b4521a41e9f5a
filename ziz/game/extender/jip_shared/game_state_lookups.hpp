#pragma once
// Game-state tests the JIP LN modules share: whether a calling reference is
// a reference, whether a reference stands in the loaded area, the menu
// tests of the character-generation and menu commands, and a sound's flags.

#include <cstdint>
#include <optional>
#include <set>

#include "ziz/game/extender/jip_shared/form_predicates.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A calling reference (tag 1) that is the player, a live reference or a
// placed one.
FormTest receiver_is_reference(std::uint32_t tag, FormId id, const Game& game);

// The player always; a reference without a known cell too. Else the
// loaded cells decide, or without them whether the reference shares the
// player's cell or exterior worldspace.
bool ref_in_loaded_area(const Game& game, FormId reference);

// The inventory (1002), the container (1008) or the barter menu (1053).
bool menu_open_any(const std::set<std::uint16_t>& open_menus);
// In character generation: the race, the name or the tag-skills menu.
bool menu_mode_input_flags(const Game& game);

// The flags of a sound (after clones): the extender's, else SNDD's, else
// SNDX's, else 0; none for a form that is no sound.
std::optional<std::uint32_t> sound_flags(const Game& game, FormId sound);
// Sets or clears one bit (0-31) as the sound's flags; false without change
// for another bit or a form that is no sound.
bool set_sound_flag(Game& game, FormId sound, std::uint32_t bit, bool on);

}  // namespace ziz::game
