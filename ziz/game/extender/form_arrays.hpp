#pragma once
// Extender commands that answer with a list of forms answer with a new
// array of them.

#include <cstdint>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A new list array: element i is the reference to ids[i], under the key i.
script::ScriptValue array_from_forms(Game& game, std::vector<FormId> ids);

}  // namespace ziz::game
