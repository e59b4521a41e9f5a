#pragma once
// Texts that reach the game as bytes of its code page or as UTF-8.

#include <string>
#include <string_view>

namespace ziz {

// The bytes as they stand when they are UTF-8, else each byte read as
// windows-1252 (the five unassigned bytes as U+FFFD): the one reading of a
// text that may be either, as the saved game and its JSON file keep only
// UTF-8.
std::string game_bytes_as_utf8(std::string_view bytes);

}  // namespace ziz
