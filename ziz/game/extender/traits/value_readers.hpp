#pragma once
// Two readers of the trait commands: a 32-bit float out of the hexadecimal
// "rest" text of a decoded subrecord, and argument 2 as a form.

#include <cstdint>
#include <optional>
#include <span>

#include "ziz/esm/decode.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

// Float n (from 0) of the bytes that the "rest" text's hexadecimal pairs
// spell, little-endian; 0 when the value has no such text or too few bytes.
// Pairs that are no byte are skipped; a last lone character is ignored.
double rest_float_field(const esm::Value* value, std::size_t n);

}  // namespace ziz::game
