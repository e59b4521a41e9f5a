#include "ziz/game/anim/modifier_text.hpp"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace ziz::game {

namespace {

// Halves away from zero, saturated; NaN gives 0.
std::int64_t rounded(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r >= 9223372036854775807.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(r);
}

}  // namespace

std::string format_modifier_list(std::span<const ModifierText> items) {
  std::string out;
  for (const ModifierText& item : items) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {}{}", item.name, item.negative ? '-' : '+', rounded(std::fabs(item.amount)));
  }
  return out;
}

}  // namespace ziz::game
