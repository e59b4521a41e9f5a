#pragma once
// Lists inside records that scripts read and change piece by piece: the
// body parts of a body-part data record (BPTD), the grasses of a land
// texture (LTEX) and the model files of a creature (CREA). Each answers the
// game's changed copy when a command changed the list, else the record's.
//
// A body part is the run of subrecords from a BPTN, or from a BPNN that is
// not the first BPNN after a BPTN, to the next such start; its BPND names
// its part type. The edit overlay keeps a part's texts under
// "BPTD#<part type>/<tag>" and its BPND fields under "BPND#<part type>/<path>".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/esm/decode.hpp"
#include "ziz/snap/gamedata/plugin_records.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;
struct CreatureModel;
using FormId = std::uint32_t;

// The subrecords of the part with the part type; none without one.
std::optional<std::span<const std::pair<esm::Signature, esm::Value>>> body_part_fields(const snap::GameData& data,
                                                                                       FormId form,
                                                                                       std::int64_t part_type);
// A text subrecord of the part: the overlay's text, else the part's own;
// empty when the part has no text under a four-byte tag; none without the part.
std::optional<std::string> body_part_field(const Game& game, FormId form, std::int64_t part_type,
                                           std::string_view tag);
// The first BPND of the record with the part type, whichever part holds it.
const esm::Value* body_part_data(const snap::GameData& data, FormId form, std::int64_t part_type);
// A field of the part's BPND by dotted path: the overlay's value (a form as
// "0x" and eight upper-case hexadecimal digits, a number as a float, a
// non-finite number or an array as null), else a copy of the record's.
std::optional<esm::Value> body_part_data_field(const Game& game, FormId form, std::int64_t part_type,
                                               std::string_view path);

// The grasses of a land texture: the game's list, else the record's GNAM
// forms in record order.
std::vector<FormId> land_texture_grasses(const Game& game, FormId form);
// A creature's model files: the game's list, else the record's NIFZ texts
// (empty ones left out), all shown.
std::vector<CreatureModel> creature_model_list(const Game& game, FormId form);
// Whether a shown model of the creature is the file, ASCII case ignored.
bool creature_has_model(const Game& game, std::string_view model, FormId form);

}  // namespace ziz::game
