#pragma once
// The AX variables: named lists of script values kept in the game, global
// or owned by one reference, and the nine "ax_" commands over them.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The answer of one of the nine names; none for any other name.
std::optional<script::ScriptValue> ax_variable_commands(Game& game, std::string_view name,
                                                        std::span<const script::ScriptValue> args);

}  // namespace ziz::game
