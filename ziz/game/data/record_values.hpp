#pragma once
// Field values of the game data's plugin records, decoded on first use.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ziz/esm/decode.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

using FormId = std::uint32_t;

// The field at a dotted path of the form's first subrecord with `tag`; a
// flags value gives its raw number. Null when the form has no record, no
// such subrecord or no such field; arrays are never indexed.
const esm::Value* record_value(const snap::GameData& data, FormId form, std::string_view tag,
                               std::string_view path);

// Every subrecord value with `tag`, in record order.
std::vector<const esm::Value*> record_values(const snap::GameData& data, FormId form, std::string_view tag);

}  // namespace ziz::game
