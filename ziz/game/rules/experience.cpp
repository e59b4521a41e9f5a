/*
 * Computes the player's level thresholds and cap, builds the sorted list of perks for a level-up,
 * and adds experience to the player's total. Thresholds and cap start from game settings with
 * built-in fallbacks, and the tweaks can override the cap. A positive award runs through the perk
 * entry point and the game's multiplier before it is cut to a whole number. It reaches
 * game.player.xp only when the new total can be stored, and nothing here raises the level
 * afterwards.
 */
#include "ziz/game/rules/experience.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/crime.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/rules/level_up.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::array<std::string_view, 4> STORY_ADD_ONS{"DeadMoney.esm", "HonestHearts.esm", "OldWorldBlues.esm",
                                                        "LonesomeRoad.esm"};
constexpr FormId NEVER_OFFERED[] = {0xFE00B001, 0xFE00B002};
constexpr std::uint8_t ENTRY_POINT_EXPERIENCE = 9;

double setting(const Game& game, std::string_view name, double fallback) {
  auto v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

// Sum of the steps up to a level, where each step is `bump` larger than the one before: with 200
// and 150, level 3 starts at 2 * (200 + 0.5 * 150) = 550. Levels below 2 start at 0.
double level_start(double level, double base, double bump) {
  if (level < 2) return 0;
  return (level - 1) * (base + (level - 2) * 0.5 * bump);
}

}  // namespace

XpSettings xp_settings(const Game& game) {
  const double base = setting(game, "iXPBase", 200);
  const double bump = setting(game, "iXPBumpBase", 150);
  const auto level = static_cast<std::int32_t>(player_level(game));
  XpSettings out;
  out.experience = game.player.xp;
  out.level = level;
  out.level_start = level_start(level, base, bump);
  out.next_level = level_start(static_cast<double>(level) + 1, base, bump);
  out.level_cap = max_character_level(game);
  return out;
}

std::uint32_t max_character_level(const Game& game) {
  if (game.tweaks.iMaxCharacterLevel != 0) return game.tweaks.iMaxCharacterLevel;
  // Saturates because a huge setting would not fit the integer: 1e10 becomes 2147483647.
  const auto cap = saturate_cast<std::int32_t>(setting(game, "iMaxCharacterLevel", 30));
  std::uint32_t found = 0;
  // Counts an add-on once however often its name, in whatever letter case, is in the list.
  for (std::string_view add_on : STORY_ADD_ONS)
    if (std::ranges::any_of(game.data.plugin_names, [&](const std::string& n) { return iequals(n, add_on); }))
      ++found;
  return static_cast<std::uint32_t>(cap) + 5 * found;
}

PerkOffer offered_perks(Game& game, std::int32_t level) {
  struct Entry {
    // Points into the perk's record, which must stay in place until the sort is done.
    const std::string* name;
    std::uint8_t min_level;
    FormId id;
    bool eligible;
  };
  std::vector<Entry> entries;
  for (const auto& [id, unused] : game.data.perks) {
    if (std::ranges::find(NEVER_OFFERED, id) != std::end(NEVER_OFFERED)) continue;
    const snap::PerkData* perk = perk_record(game, id);
    if (perk == nullptr || perk->is_trait || !perk->playable || perk->hidden || perk->min_level == 0) continue;
    // A held perk is left out only at its full rank; one held at 1 of 2 stays on offer.
    if (auto held = game.player.perks.find(id);
        held != game.player.perks.end() && held->second >= perk_rank_count(*perk))
      continue;
    // Ineligible perks are listed too. The level test comes first, so requirements are not
    // evaluated for a perk above the level.
    const bool eligible = level >= perk->min_level && trait_requirements_met(game, id);
    entries.push_back({&perk->name, perk->min_level, id, eligible});
  }
  std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
    if (a.eligible != b.eligible) return a.eligible;
    if (a.min_level != b.min_level) return a.min_level < b.min_level;
    if (*a.name != *b.name) return *a.name < *b.name;
    // The id settles equal names, so the order does not depend on how the unstable sort treats
    // ties.
    return a.id < b.id;
  });
  PerkOffer offer;
  for (const Entry& e : entries) {
    offer.perks.push_back(e.id);
    offer.eligible.push_back(e.eligible);
  }
  offer.picks = game.tweaks.iPerksPerLevel > 0 ? game.tweaks.iPerksPerLevel : 1;
  return offer;
}

double game_hours_passed(const Game& game) {
  const std::optional<double> days = game_days_passed(game);
  return days ? *days * 24 : 0.0;
}

std::string_view xp_reason_text(XpReason reason) {
  // Indexed by the enum's value, so the texts must keep XpReason's order.
  static constexpr std::string_view TEXTS[] = {"a kill",           "a picked lock", "a hacked terminal",
                                               "a disarmed mine",  "a speech challenge", "a place found",
                                               "a script",         "a repair",      "a pocket picked"};
  const auto i = static_cast<std::size_t>(reason);
  return i < std::size(TEXTS) ? TEXTS[i] : std::string_view("an award");
}

double award_xp(Game& game, XpReason reason, double amount) {
  if (amount == 0 || std::isnan(amount)) return 0;
  double added = 0;
  std::vector<FormId> perks;
  if (amount > 0) {
    const PerkValue adjusted =
        perk_entry_point_value(game, PLAYER_REF, ENTRY_POINT_EXPERIENCE, {}, std::nullopt, amount);
    // A perk with several steps is named once in the log line.
    for (const auto& [value, perk] : adjusted.steps)
      if (std::ranges::find(perks, perk) == perks.end()) perks.push_back(perk);
    // fmax returns its other operand for NaN, so a NaN product gives 0, as a negative one does.
    const double scaled = std::fmax(adjusted.value * game.xp_multiplier, 0.0);
    // Past 2^52 an amount is whole, and thousandths of it would overflow.
    const double thousandths = scaled * 1000.0;
    // Rounding first keeps an amount just under a whole number from losing a point: 10.9996
    // becomes 11.000 and gives 11, while 10.4 gives 10.
    added = std::trunc(std::isfinite(thousandths) ? std::round(thousandths) / 1000.0 : scaled);
  } else {
    added = std::trunc(amount);
  }
  // An amount or a total the save cannot write (a NaN multiplier, an endless
  // amount, a sum past the largest number) gives nothing rather than
  // poisoning the total.
  const std::optional<double> total = sim::storable_f64(game.player.xp + added);
  if (!total) added = 0;
  else game.player.xp = *total;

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
