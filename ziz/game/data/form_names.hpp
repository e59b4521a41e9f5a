#pragma once
// A form's or reference's name as scripts print it.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A form's or reference's name as scripts print it: the player's name for
// the player, a name given at run time, the record's name, else the name of
// the reference's base; none when it has none.
std::optional<std::string> form_name(const Game& game, FormId id);

}  // namespace ziz::game
