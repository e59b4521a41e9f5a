#pragma once
// Body fields with the '|' that follows each of them: the form in which
// change-form bodies and global data entries store almost every value.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "ziz/save/fos/reader.hpp"

namespace ziz::save::detail {

// The value, once the separator after it has been read.
template <class T>
Result<T> then_separator(FosReader& r, Result<T> value) {
  if (!value) return value;
  ZIZ_TRY(r.expect_separator());
  return value;
}

inline Result<std::uint8_t> u8_field(FosReader& r) { return then_separator(r, r.read_u8()); }
inline Result<std::uint16_t> u16_field(FosReader& r) { return then_separator(r, r.read_u16()); }
inline Result<std::uint32_t> u32_field(FosReader& r) { return then_separator(r, r.read_u32()); }
inline Result<float> f32_field(FosReader& r) { return then_separator(r, r.read_f32()); }
inline Result<PackedRefId> ref_field(FosReader& r) { return then_separator(r, r.read_ref_id()); }
// A vsval count.
inline Result<std::uint32_t> count_field(FosReader& r) { return then_separator(r, r.read_vsval()); }

// Fields of the given byte widths, each skipped with the '|' after it.
inline Result<void> skip_fields(FosReader& r, std::span<const std::uint8_t> widths) {
  for (std::uint8_t w : widths) {
    ZIZ_TRY(r.skip(w));
    ZIZ_TRY(r.expect_separator());
  }
  return {};
}

// Positions and rotations are kept only when every number is finite.
inline bool all_finite(std::span<const float> values) {
  return std::ranges::all_of(values, [](float f) { return std::isfinite(f); });
}

}  // namespace ziz::save::detail
