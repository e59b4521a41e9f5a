#pragma once
// What a saved game can hold of a number. The save writes a float field as a
// JSON number, and NaN and the infinities as null, which no reader takes
// back; so every setter that keeps a script's number, or a sum of them, asks
// here first and changes nothing when it gets none. A 32-bit field is checked
// after the narrowing: 1e39 is finite as a double and an infinity as a float.

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "ziz/sim/world/state.hpp"

namespace ziz::sim {

// The 32-bit float a saved field holds for `x`; none when the narrowed value
// is NaN or an infinity.
inline std::optional<float> storable_f32(double x) {
  const float f = narrow_to_f32(x);
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

// The three 32-bit floats of a saved position or rotation; none when any
// one of them is not storable.
inline std::optional<std::array<float, 3>> storable_f32x3(const std::array<double, 3>& v) {
  std::array<float, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<float> f = storable_f32(v[i]);
    if (!f) return std::nullopt;
    out[i] = *f;
  }
  return out;
}

// Whether each float of a position or rotation is one the save writes.
inline bool all_storable(const std::array<float, 3>& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The 64-bit value a saved field holds for `x`; none when it is NaN or an
// infinity, as a sum past the largest number is.
inline std::optional<double> storable_f64(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

}  // namespace ziz::sim
