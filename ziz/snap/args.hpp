#pragma once
// Condition argument values and the parameter encodings of script-library
// function entries: small tagged values written like the binary script IR.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ziz/script/library.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// The scalar inside an argument: tag 0 a double, tag 1 an unsigned 32-bit value.
using Value = std::variant<double, std::uint32_t>;

// One argument of a condition's function; the alternative's index is its tag.
using ArgValue = std::variant<Value,                // 0
                              std::uint16_t,        // 1
                              char32_t,             // 2
                              std::string,          // 3
                              std::vector<Value>,   // 4
                              std::int32_t>;        // 5

// One parameter encoding of a function table entry; the variant index is
// its tag, and only `Enum` (tag 1) carries a text.
using ParamEnc = script::ParamEnc;

// A varint whose low 32 bits must be a Unicode scalar value ("bad char");
// bits above the low 32 are dropped unseen.
Result<char32_t> read_char(SnapReader& r);

Result<Value> read_value(SnapReader& r);
Result<ArgValue> read_arg_value(SnapReader& r);
Result<ParamEnc> read_param_enc(SnapReader& r);

}  // namespace ziz::snap
