#pragma once
// Forms cloned at run time and where they come from.

#include <cstdint>
#include <optional>

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Follows the temporary-clone map from `clone` to its source (at most as
// many steps as the map has entries) and tells whether the game data
// defines the form reached as a combat style.
bool combat_style_source(const Game& game, FormId clone);

// Whether the game data's record of the form is an EYES record; no form
// gives false, and clones are not followed.
bool is_eyes_record(const snap::GameData& data, std::optional<FormId> form);

}  // namespace ziz::game
