#pragma once
// A script instance's variables by what its script declares: a variable's
// name, and a store converted by the declared kind. Both find the script's
// compiled form through the run dispatch, which compiles a script made
// while the game runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

// The declared name of a script's variable (a script of the game data or
// one compiled while the game runs); for an index with bit 15 set and no
// declaration, the name added at run time at (index & 0x7FFF).
std::optional<std::string> script_var_name(const Game& game, FormId script, std::uint16_t index);

// Stores a script variable of `owner`'s instance, the instance made on
// first use with `script`. A script's declaration of the index decides the
// conversion: the integer kind truncates to a 32-bit integer, any other
// kind, and a variable added at run time, store the value as it is. A
// variable the script neither declares nor added is reported (one
// undeclared-variable event with the owner's source text, the index and
// `label`) and stored, converted only when `as_integer` is set. Without a
// script nothing is looked up and `as_integer` alone decides.
void set_script_var(Game& game, const InstanceOwner& owner, std::optional<FormId> script, std::uint16_t index,
                    ScriptVarValue value, std::string_view label, bool as_integer);

}  // namespace ziz::game
