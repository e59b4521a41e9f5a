#pragma once
// Record fields by tag and dotted path, as the class, light, grass, water,
// climate and combat-style commands read and write them: the game's edit
// overlay under the id as given first, then the decoded record of the form
// a clone was made from. A path walks objects by member name and arrays by
// decimal index ("tag_skills.2"); a flags object ("value" with "set")
// reads as its value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/esm/decode.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A class trait's subrecord and field: 0-3 the tag skills, 4-10 the
// S.P.E.C.I.A.L. attributes; none for any other index.
std::optional<std::pair<std::string_view, std::string>> class_trait_key(std::uint64_t index);

// The decoded value at the path under the tag, in the record of the clone
// source; none when the record, the subrecord or a step is missing.
const esm::Value* game_data_value_at(const Game& game, FormId form, std::string_view tag, std::string_view path);

// A number: an overlay number as stored, else the record's number; 0 for
// anything else. An overlay entry of another kind does not hide the record.
double field_number(const Game& game, FormId form, std::string_view tag, std::string_view path);
// The whole subrecord as a text (a model path): an overlay text, else the
// record's text or its "model" member. A "0x" form text reads as empty.
std::string field_text(const Game& game, FormId form, std::string_view tag);
// The whole subrecord as a form: an overlay reference, else the record's
// "0x" text within 32 bits; 0 for none.
FormId field_form_ref(const Game& game, FormId form, std::string_view tag);

// Writes the overlay entry "tag/path" of the form as given.
void set_field_edit(Game& game, FormId form, std::string_view tag, std::string_view path, script::ScriptValue value);
// Sets or clears one bit (0-31) of the flags word DATA/path; a bit of 32 or
// more changes nothing.
void set_field_flag_bit(Game& game, FormId form, std::string_view path, std::uint32_t bit, bool on);
// Stores a climate trait (0-6) under TNAM in the units the record keeps:
// the sunrise and sunset times in tens of minutes, the volatility as a
// byte, the moons and the phase length packed into one byte. Nothing for
// a form that is no climate, another index, or a value that is not finite.
void set_climate_trait(Game& game, FormId form, std::uint64_t index, double value);

}  // namespace ziz::game
