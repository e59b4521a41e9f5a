/*
 * Reads the shared list, array and pair shapes that the record readers embed. Lists go through
 * read_list, while arrays and pairs are read element by element with no count before them.
 */
#include "ziz/snap/gamedata/tables.hpp"

namespace ziz::snap {

Result<std::vector<std::string>> read_string_vec(SnapReader& r) {
  return read_list(r, read_string);
}

Result<std::vector<std::uint64_t>> read_u64_list(SnapReader& r) {
  return read_list(r, read_varint);
}

// The length comes from the type alone, so a wrong N would not be noticed here but would shift
// every field read afterwards.
template <std::size_t N>
static Result<std::array<float, N>> read_floats(SnapReader& r) {
  std::array<float, N> out{};
  for (float& f : out) f = ZIZ_TRY(read_f32(r));
  return out;
}

Result<std::array<float, 2>> read_f32_array2(SnapReader& r) { return read_floats<2>(r); }
Result<std::array<float, 5>> read_f32_array5(SnapReader& r) { return read_floats<5>(r); }

Result<std::array<std::uint16_t, 2>> read_u16_array2(SnapReader& r) {
  std::array<std::uint16_t, 2> out{};
  out[0] = ZIZ_TRY(read_u16(r));
  out[1] = ZIZ_TRY(read_u16(r));
  return out;
}

Result<FloatPair> read_float_pair(SnapReader& r) {
  const std::array<float, 2> two = ZIZ_TRY(read_f32_array2(r));
  return FloatPair{two[0], two[1]};
}

Result<U64Pair> read_u64_pair(SnapReader& r) {
  U64Pair out;
  out.first = ZIZ_TRY(read_varint(r));
  out.second = ZIZ_TRY(read_varint(r));
  return out;
}

Result<std::vector<U32I32Pair>> read_u32_i32_pair_list(SnapReader& r) {
  return read_list(r, [](SnapReader& rr) -> Result<U32I32Pair> {
    // The id is unsigned and the count zigzag, so the bytes 15 01 give id 0x15 with count -1.
    U32I32Pair p;
    p.id = ZIZ_TRY(read_u32(rr));
    p.count = ZIZ_TRY(read_i32(rr));
    return p;
  });
}

}  // namespace ziz::snap
