#pragma once
// The key under which the game keeps records about a script unit.

#include <cstdint>
#include <string>
#include <string_view>

#include "ziz/script/unit.hpp"

namespace ziz::script {

// "<name>|<owner>", nothing escaped.
std::string unit_key(const UnitHeader& unit);

}  // namespace ziz::script
