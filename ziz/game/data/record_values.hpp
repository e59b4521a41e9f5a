#pragma once
// Field values of the game data's plugin records, decoded on first use and
// then kept for the game data's life. Readers answer references into the
// decoded list, never copies; a missing record, tag or key gives nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/esm/decode.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

using FormId = std::uint32_t;

// The field at a dotted path of the form's first subrecord with `tag`; a
// flags value gives its raw number. Null when the form has no record, no
// such subrecord or no such field; arrays are never indexed. A tag that is
// not four bytes long gives null without decoding.
const esm::Value* record_value(const snap::GameData& data, FormId form, std::string_view tag,
                               std::string_view path);

// A decoded field as a number: an enumerated or flag field decoded with its
// names ({"value", "set"}) stands for its value; no value or any value that
// is no number is 0.
double decoded_number(const esm::Value* v);

// Every subrecord value with `tag`, in record order.
std::vector<const esm::Value*> record_values(const snap::GameData& data, FormId form, std::string_view tag);

// A faction's rank titles, one (male, female) pair per rank in record order.
std::vector<std::pair<std::string, std::string>> faction_rank_titles(const snap::GameData& data, FormId form);

// The name of the first body part of a body-part record whose part type is
// `part_type`; none when no part has it.
std::optional<std::string> record_body_part_name(const snap::GameData& data, FormId form, std::int64_t part_type);

}  // namespace ziz::game
