#include "ziz/game/anim/modifier_text.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"

namespace ziz::game {

namespace {

// Halves away from zero, as whole-number digits without a cap, so a
// magnitude past 64 bits shows as what it is; NaN gives 0, an infinity "inf".
std::string rounded(double x) {
  if (std::isnan(x)) return "0";
  return shortest_text(std::round(x));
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
