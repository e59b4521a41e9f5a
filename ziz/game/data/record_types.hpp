#pragma once
// The record type of a form as the game data lists it: by the id as given,
// no reference taken to its base and no clone followed.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

using FormId = std::uint32_t;

// The four-character type, or none when the game data does not list the id.
std::optional<std::string> record_type(const snap::GameData& data, FormId id);

}  // namespace ziz::game
