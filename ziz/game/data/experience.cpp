/*
 * Turns an award into a whole number, adds it to the player's total and logs it. Gains pass
 * through perks and the multiplier; losses skip both, so their log line never names a perk.
 */
#include "ziz/game/data/experience.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

constexpr std::uint8_t ENTRY_POINT_EXPERIENCE = 9;

}  // namespace

std::string_view xp_reason_text(XpReason reason) {
  static constexpr std::string_view TEXTS[] = {"a kill",           "a picked lock", "a hacked terminal",
                                               "a disarmed mine",  "a speech challenge", "a place found",
                                               "a script",         "a repair",      "a pocket picked"};
  // The reason's number is the index, so the texts must keep the enum's order.
  const auto i = static_cast<std::size_t>(reason);
  return i < std::size(TEXTS) ? TEXTS[i] : std::string_view("an award");
}

double award_xp(Game& game, XpReason reason, double amount) {
  // Returns before the total or the log is touched.
  if (amount == 0 || std::isnan(amount)) return 0;
  double added = 0;
  std::vector<FormId> perks;
  if (amount > 0) {
    const PerkValue adjusted =
        perk_entry_point_value(game, PLAYER_REF, ENTRY_POINT_EXPERIENCE, {}, std::nullopt, amount);
    // A perk that took several steps is named once, at its first.
    for (const auto& [value, perk] : adjusted.steps)
      if (std::ranges::find(perks, perk) == perks.end()) perks.push_back(perk);
    // `fmax` also turns a NaN product into 0. A multiplier of -1 on 20 gives 0, not a loss.
    const double scaled = std::fmax(adjusted.value * game.xp_multiplier, 0.0);
    // Rounding first keeps 10.9996 from being cut to 10: it becomes 11.000, then 11. 10.4 still
    // gives 10.
    added = std::trunc(std::round(scaled * 1000.0) / 1000.0);
    if (!std::isfinite(added)) added = 0;  // a NaN multiplier gives nothing rather than poisoning the total
  } else {
    added = std::trunc(amount);
    if (!std::isfinite(added)) added = 0;  // likewise an endless loss
  }
  game.player.xp += added;

  if (perks.empty()) {
    log::info("ziz_game::experience", fmt::format("xp: {:+} XP from {}", added, xp_reason_text(reason)));
  } else {
    std::string labels;
    for (FormId perk : perks) {
      if (!labels.empty()) labels += ", ";
      labels += form_label(game.data, perk);
    }
    log::info("ziz_game::experience",
              fmt::format("xp: {:+} XP from {} ({} before {})", added, xp_reason_text(reason), amount, labels));
  }
  return added;
}

}  // namespace ziz::game
