#pragma once
// The text codes of message texts: "&pcname;" and its kin, and game
// settings by name.

#include <string>
#include <string_view>

namespace ziz::game {

struct Game;

std::string expand_text_codes(const Game& game, std::string_view text);

}  // namespace ziz::game
