/*
 * Decodes condition arguments and parameter encodings from a SnapReader. Each tagged reader takes
 * the variant tag first, then the payload it selects, and the first failed read returns its error
 * through ZIZ_TRY. read_value serves both a lone scalar argument and the elements of a value list.
 */
#include "ziz/snap/args.hpp"

#include <bit>

namespace ziz::snap {

Result<char32_t> read_char(SnapReader& r) {
  const auto low = static_cast<std::uint32_t>(ZIZ_TRY(read_varint(r)));
  if (low > 0x10FFFF || (low >= 0xD800 && low <= 0xDFFF)) return fail("bad char");
  return static_cast<char32_t>(low);
}

Result<Value> read_value(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "Value", 2))) {
    case 0: return Value(std::bit_cast<double>(ZIZ_TRY(read_fixed64(r))));
    // read_variant refuses tags from 2 up, so only tag 1 arrives here.
    default: return Value(ZIZ_TRY(read_u32(r)));
  }
}

Result<ArgValue> read_arg_value(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "ArgValue", 6))) {
    // The explicit index keeps the alternative equal to the tag, with no choice by conversion.
    case 0: return ArgValue(std::in_place_index<0>, ZIZ_TRY(read_value(r)));
    case 1: return ArgValue(std::in_place_index<1>, ZIZ_TRY(read_u16(r)));
    case 2: return ArgValue(std::in_place_index<2>, ZIZ_TRY(read_char(r)));
    case 3: return ArgValue(std::in_place_index<3>, ZIZ_TRY(read_string(r)));
    case 4: return ArgValue(std::in_place_index<4>, ZIZ_TRY(read_list(r, read_value)));
    default: return ArgValue(std::in_place_index<5>, ZIZ_TRY(read_i32(r)));
  }
}

Result<ParamEnc> read_param_enc(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "ParamEnc", script::PARAM_ENC_NAMES.size()))) {
    case 0: return ParamEnc(ParamEnc::Operand{});
    case 1: return ParamEnc(ParamEnc::Enum{ZIZ_TRY(read_string(r))});
    case 2: return ParamEnc(ParamEnc::Axis{});
    default: return ParamEnc(ParamEnc::String{});
  }
}

}  // namespace ziz::snap
