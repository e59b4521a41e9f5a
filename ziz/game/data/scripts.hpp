#pragma once
// Which script a form carries.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::snap {
struct GameData;
struct CompiledScript;
}  // namespace ziz::snap

namespace ziz::game {

using FormId = std::uint32_t;

// The script a base form names, when the game data's script table holds it.
std::optional<FormId> base_script(const snap::GameData& data, FormId base);

// The compiled script of a script form of the game data, or null.
const snap::CompiledScript* data_script(const snap::GameData& data, FormId script);

}  // namespace ziz::game

namespace ziz::game {

struct Game;

// The script a reference runs: its current base (live, then placed, then
// the player's), resolved through templates for actors, then the game's
// script overrides, then the base's own script.
std::optional<FormId> reference_script(const Game& game, FormId reference);

// The editor id of a form, else "0x" and eight upper-case hexadecimal digits.
std::string form_label(const snap::GameData& data, FormId form);

}  // namespace ziz::game
