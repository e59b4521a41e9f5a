#pragma once
// Body fields with the '|' that follows each of them: the form in which
// change-form bodies and global data entries store almost every value.

#include <algorithm>
#include <bit>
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

// The `n` bytes at the cursor when they and the '|' after them are all
// there, else null. A body is nearly always whole: its fields are then read
// in place and the cursor moved once, and only a short or broken field goes
// the way of the checked reads, which say what is wrong with it.
inline const std::uint8_t* whole_field(const FosReader& r, std::size_t n) {
  if (r.remaining() <= n) return nullptr;
  const std::uint8_t* p = r.bytes().data() + r.position();
  return p[n] == '|' ? p : nullptr;
}

// The little-endian value of `n` bytes at `p`.
inline std::uint32_t le_bytes(const std::uint8_t* p, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}

// The checked read of a field that is not whole, kept out of its callers.
template <class T, class Slow>
[[gnu::noinline, gnu::cold]] Result<T> broken_field(Slow& slow) {
  return slow();
}

// A field of `n` bytes and its '|', or `slow` for a field not whole. Made
// in its caller: handed back through the stack, a field's value waits for
// its store and load.
template <class T, class Slow>
[[gnu::always_inline]] inline Result<T> fixed_field(FosReader& r, std::size_t n, Slow&& slow) {
  if (const std::uint8_t* p = whole_field(r, n)) [[likely]] {
    r.seek(r.position() + n + 1);
    return static_cast<T>(le_bytes(p, n));
  }
  return broken_field<T>(slow);
}

[[gnu::always_inline]] inline Result<std::uint8_t> u8_field(FosReader& r) {
  return fixed_field<std::uint8_t>(r, 1, [&] { return then_separator(r, r.read_u8()); });
}
[[gnu::always_inline]] inline Result<std::uint16_t> u16_field(FosReader& r) {
  return fixed_field<std::uint16_t>(r, 2, [&] { return then_separator(r, r.read_u16()); });
}
[[gnu::always_inline]] inline Result<std::uint32_t> u32_field(FosReader& r) {
  return fixed_field<std::uint32_t>(r, 4, [&] { return then_separator(r, r.read_u32()); });
}
inline Result<float> f32_field(FosReader& r) {
  if (const std::uint8_t* p = whole_field(r, 4)) {
    r.seek(r.position() + 5);
    return std::bit_cast<float>(le_bytes(p, 4));
  }
  return then_separator(r, r.read_f32());
}
[[gnu::always_inline]] inline Result<PackedRefId> ref_field(FosReader& r) {
  return fixed_field<PackedRefId>(r, 3, [&] { return then_separator(r, r.read_ref_id()); });
}
// A vsval: its first byte's low two bits give its width (1, 2 or 4 bytes;
// the fourth form, 8, is none), the rest of its little-endian bytes its value.
inline std::size_t vsval_width(std::uint8_t first) { return std::size_t{1} << (first & 3); }
inline std::uint32_t vsval_value(const std::uint8_t* p, std::size_t n) { return le_bytes(p, n) >> 2; }

// A vsval count and its '|'.
inline Result<std::uint32_t> count_field(FosReader& r) {
  if (r.remaining() > 1) {
    const std::uint8_t* p = r.bytes().data() + r.position();
    const std::size_t n = vsval_width(p[0]);
    if (n <= 4)
      if (whole_field(r, n) != nullptr) {
        r.seek(r.position() + n + 1);
        return vsval_value(p, n);
      }
  }
  return then_separator(r, r.read_vsval());
}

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
