/*
 * Turns the effects of one item use into statistic and amount pairs. The gain of code 16 is summed
 * first, since the stimpak branch and the food part both report it; the equip type then picks at
 * most one branch, and the food flag adds its pairs independently of that choice.
 */
#include "ziz/game/formats/consumption.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/snap/gamedata/items.hpp"

namespace ziz::game {

namespace {

constexpr std::int64_t EQUIP_CHEM = 10;
constexpr std::int64_t EQUIP_STIMPAK = 11;
constexpr std::uint8_t FOOD = 0x02;

bool raises(const UsedEffect& e, std::uint16_t code) { return e.change.code == code && e.change.amount > 0; }

}  // namespace

std::vector<std::pair<std::uint16_t, double>> consumption_statistics(const std::optional<snap::IngestibleData>& item,
                                                                     const std::vector<UsedEffect>& effects) {

  double health = 0;
  for (const UsedEffect& e : effects) {
    if (!raises(e, 16)) continue;
    if (e.change.kind == EffectChangeKind::Once) health += e.change.amount;
    // A gain of 5 per second over 6 seconds counts 30; other kinds add nothing.
    if (e.change.kind == EffectChangeKind::PerSecond) health += e.change.amount * e.duration;
  }
  const std::int64_t equip = item ? item->equip_type : 0;
  std::vector<std::pair<std::uint16_t, double>> out;
  if (equip == EQUIP_STIMPAK) {
    out.emplace_back(6, 1);
    if (health > 0) out.emplace_back(16, std::round(health));
  } else if (equip == EQUIP_CHEM) {
    const auto any = [&](std::uint16_t code) {
      return std::ranges::any_of(effects, [&](const UsedEffect& e) { return raises(e, code); });
    };
    // The first match wins: code 20 before code 54, and 9 when neither is raised.
    out.emplace_back(any(20) ? 7 : any(54) ? 8 : 9, 1);
  } else if (!effects.empty() && std::ranges::all_of(effects, [](const UsedEffect& e) {
               return e.change.code >= 25 && e.change.code <= 31 && e.change.amount > 0;
             })) {
    // Needs at least one effect, as all_of alone would hold for an empty list.
    out.emplace_back(26, 1);
  }
  if (item && (item->flags & FOOD) != 0) {
    if (health > 0) out.emplace_back(18, std::round(health));
    if (std::ranges::any_of(effects, [](const UsedEffect& e) { return raises(e, 73); })) out.emplace_back(19, 1);
  }
  return out;
}

}  // namespace ziz::game
