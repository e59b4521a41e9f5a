#pragma once
// What the JohnnyGuitar command modules share: the getters' answer for a
// call without a receiver, and the sound-form test that looks through
// temporary clones.

#include <cstdint>
#include <string>
#include <string_view>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// "{name} called on no reference", the lower-cased command name in place.
std::string no_reference_error(std::string_view lower_name);

// Whether the form's clone source is a SOUN record.
bool is_sound_form(const Game& game, FormId form);

}  // namespace ziz::game
