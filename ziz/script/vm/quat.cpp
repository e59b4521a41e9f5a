/*
 * Multiplies and blends quaternions, and builds, filters and splits lists for other code. Each
 * function stands alone: it reads its arguments, leaves them unchanged and returns a fresh result.
 * Range ends differ: blending and filling stop before `last`, while the key filter includes both
 * bounds.
 */
#include "ziz/script/vm/quat.hpp"

#include <cmath>
#include <cstdint>

namespace ziz::script {

Quat quat_mul(const Quat& a, const Quat& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
          a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
          a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

std::vector<double> quat_blend(double wa, double wb, const Quat& a, const Quat& b, std::size_t first,
                               std::size_t last) {
  std::vector<double> out;
  for (std::size_t i = first; i < last && i < 4; ++i) out.push_back(wa * a[i] + wb * b[i]);
  return out;
}

std::vector<ArrayElement> fill_elements(const ScriptValue& value, double first, double last) {
  std::vector<ArrayElement> out;
  for (std::uint64_t n = 0;; ++n) {
    // Adding the count to `first` once per key keeps rounding errors from piling up; 2 and 5 give
    // keys 2, 3, 4.
    double k = first + static_cast<double>(n);
    if (!(k < last)) break;
    out.emplace_back(ArrayKey(k), value);
  }
  return out;
}

std::vector<ArrayElement> elements_in_key_range(std::span<const ArrayElement> elements, const ArrayKey& low,
                                                const ArrayKey& high) {
  std::vector<ArrayElement> out;
  for (const auto& e : elements) {
    if (compare_array_keys(e.first, low) >= 0 && compare_array_keys(e.first, high) <= 0) out.push_back(e);
  }
  return out;
}

std::vector<std::string> split_at_char_owned(std::string_view text, char separator, std::size_t limit) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Text past the limit is dropped: "a|b|" with limit 1 gives only "a", and limit 0 gives nothing.
  while (out.size() < limit) {
    auto at = text.find(separator, start);
    if (at == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  return out;
}

}  // namespace ziz::script
