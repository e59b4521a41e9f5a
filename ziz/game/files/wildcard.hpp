#pragma once
// File-name patterns of the folder listings: '?' one byte, '*' any run of
// bytes, every other byte itself. Bytes, not characters.

#include <string_view>

namespace ziz::game {

// Whether the whole name matches the whole pattern. Time grows with the
// product of the two lengths at worst, never exponentially.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace ziz::game
