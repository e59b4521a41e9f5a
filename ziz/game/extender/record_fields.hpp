#pragma once
// Record fields as script commands read them: the game's field edits first,
// then the plugin's decoded value.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The field (tag "DATA", path "speed"; an empty path names the whole
// subrecord) as a script value: a number, a reference for a form-id text
// "0x...", or a text; none for what the field edits and the plugin lack, and
// for values of other shapes. A clone reads its source's edits, except a
// projectile clone and the model of any clone.
std::optional<script::ScriptValue> get_form_field(const Game& game, FormId form, std::string_view tag,
                                                  std::string_view path);

}  // namespace ziz::game
