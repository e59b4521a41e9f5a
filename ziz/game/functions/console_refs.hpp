#pragma once
// The texts by which console commands name a form or a reference: editor
// ids, hexadecimal ids, the player, and the "scripted:", "placed:" and
// "created:" forms of placed and created references.

#include <string_view>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

Result<FormId> resolve_console_ref(const Game& game, std::string_view text);

// `resolve_console_ref`, else one to eight hexadecimal digits after an
// optional "0x": the console's reading of a form argument.
Result<FormId> console_form_text(const Game& game, std::string_view text);

}  // namespace ziz::game
