#pragma once
// Small lookups of the interpreter: the compiled operator tokens and the key
// under which the game keeps records about a script unit.

#include <cstdint>
#include <string>
#include <string_view>

#include "ziz/script/unit.hpp"

namespace ziz::script {

// The `Op` code of a compiled expression's operator token, or 255.
std::uint8_t token_op_code(std::string_view token);

// "<name>|<owner>", nothing escaped.
std::string unit_key(const UnitHeader& unit);

}  // namespace ziz::script
