#pragma once
// Quaternion arithmetic held as (w, x, y, z), and the small operations over
// array elements and texts that several built-ins share.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/script/vm/arrays.hpp"

namespace ziz::script {

using Quat = std::array<double, 4>;  // w, x, y, z

// The Hamilton product a * b; the order of the operands matters.
Quat quat_mul(const Quat& a, const Quat& b);
// wa * a[i] + wb * b[i] for i in [first, last); both below 5.
std::vector<double> quat_blend(double wa, double wb, const Quat& a, const Quat& b, std::size_t first = 0,
                               std::size_t last = 4);

// Elements under the keys first .. last - 1, each holding its own copy of `value`.
std::vector<ArrayElement> fill_elements(const ScriptValue& value, double first, double last);
// Copies of the elements whose keys lie in [low, high] by the key order.
std::vector<ArrayElement> elements_in_key_range(std::span<const ArrayElement> elements, const ArrayKey& low,
                                                const ArrayKey& high);
// The pieces between separators, empty ones kept, at most `limit` of them.
std::vector<std::string> split_at_char_owned(std::string_view text, char separator, std::size_t limit);

}  // namespace ziz::script
