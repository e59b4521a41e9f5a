#pragma once
// Which script a form carries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/game/state/saved_records.hpp"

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

// Stores a value into the owner's instance of `script`, the instance made
// when the owner has none. A variable the script declares as an integer
// takes the number truncated (a reference its id; outside the 32-bit range
// -2147483648); a declared float or reference variable and an added one
// (index bit 0x8000) take the value as it is. A variable neither declared
// nor added is noted as an event naming `label` and stored all the same,
// truncated when `as_integer` is set.
void set_script_var(Game& game, const InstanceOwner& owner, FormId script, std::uint16_t index,
                    ScriptVarValue value, std::string_view label, bool as_integer);

}  // namespace ziz::game
