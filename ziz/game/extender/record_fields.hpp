#pragma once
// One field of a form's record as the extender's record-field commands and
// the game rules read it: the game's edit overlay first, then the edits of
// the form a clone was made from, then the game data's record.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The field at `tag` and `path` (empty for the whole subrecord). A clone
// inherits its source's edits, except a projectile clone and the model of
// any clone. From the record: a number (as the script float it stands for),
// a "0x" text as the reference it names, another text as it is; anything
// else, and no value, gives none.
std::optional<script::ScriptValue> get_form_field(const Game& game, FormId form, std::string_view tag,
                                                  std::string_view path);

}  // namespace ziz::game

namespace ziz::game {

// Stores an armour's general-flags byte as the field edit
// "BMDT/general_flags" and keeps the game's power-armour set (bit 0x20) and
// playable map (bit 0x40 clear) in step with it.
void set_armor_general_flags(Game& game, FormId armor, std::uint8_t flags);

}  // namespace ziz::game
