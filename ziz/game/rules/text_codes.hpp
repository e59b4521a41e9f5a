#pragma once
// Text codes of message texts: "&pcname;" and the other player codes, and
// "&<setting>;" for the value of a game setting.

#include <string>
#include <string_view>

namespace ziz::game {

struct Game;

// The text with every code it can resolve replaced; the others stay as
// written.
std::string expand_text_codes(const Game& game, std::string_view text);

}  // namespace ziz::game
