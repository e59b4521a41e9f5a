/*
 * Sorts karma values into five levels, moves the player's karma within its bounds and looks up
 * karmic titles. karma_level and base_karma_level differ in where they take the karma from, but
 * both pass it to karma_level_of with the thresholds cached in the game. change_karma computes the
 * bounded result first, then writes the difference to the base value and logs that same
 * difference.
 */
#include "ziz/game/rules/karma.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "ziz/base/result.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/settings.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t AV_KARMA = 23;
constexpr FormId PLAYER = 0x14;

double karma_value_or_zero(Game& game, FormId ref) {
  auto v = actor_value(game, ref, AV_KARMA);
  return v ? *v : 0.0;
}

}  // namespace

std::string_view karma_level_name(KarmaLevel level) {
  switch (level) {
    case KarmaLevel::VeryEvil: return "Very Evil";
    case KarmaLevel::Evil: return "Evil";
    case KarmaLevel::Neutral: return "Neutral";
    case KarmaLevel::Good: return "Good";
    case KarmaLevel::VeryGood: return "Very Good";
  }
  // Reached only by a value outside the five enumerators, such as one cast from a number.
  return "Neutral";
}

KarmaLevel karma_level_of(const CrimeSettings& s, double karma) {
  // The outer threshold comes before the inner one, since a value beyond it passes both tests:
  // with -750 and -250, a karma of -800 would otherwise be merely Evil. NaN fails all four
  // comparisons and ends as Neutral.
  if (karma <= s.karma_very_evil) return KarmaLevel::VeryEvil;
  if (karma <= s.karma_evil) return KarmaLevel::Evil;
  if (karma >= s.karma_very_good) return KarmaLevel::VeryGood;
  if (karma >= s.karma_good) return KarmaLevel::Good;
  return KarmaLevel::Neutral;
}

KarmaLevel karma_level(Game& game, FormId form) {
  // The thresholds are cached on first use, so a karma global changed later does not move the
  // levels.
  const CrimeSettings settings = cached_crime_settings(game);
  auto base = game.data.actor_bases.find(form);
  if (base != game.data.actor_bases.end()) {
    // A base asked for itself seeds its leveled picks from its own id.
    const TemplateAnswer traits = template_source(game, form, form, TemplateAspect::Traits);
    const double karma = traits.record != nullptr ? traits.record->karma : base->second.karma;
    return karma_level_of(settings, karma);
  }
  return karma_level_of(settings, karma_value_or_zero(game, form));
}

KarmaLevel base_karma_level(Game& game, FormId actor) {
  if (actor != PLAYER) {
    if (const std::optional<FormId> base = resolve_form_id(game, actor)) {
      // The actor's own id is passed as the seed here, so the leveled pick belongs to this
      // reference and not to its base in general.
      const TemplateAnswer pick = template_source(game, *base, actor, TemplateAspect::None);
      if (pick.record != nullptr) return karma_level_of(cached_crime_settings(game), pick.record->karma);
    }
  }
  // Also the way out when the actor has no base or the pick yields no record.
  return karma_level(game, actor);
}

void change_karma(Game& game, double delta, std::string reason) {
  const double current = karma_value_or_zero(game, PLAYER);
  // A change that is not a number (a script's 0/0, a crafted setting) moves
  // karma nowhere, neither to NaN nor to a bound.
  double next = std::isnan(delta) ? current : current + delta;
  // The maximum first, then the minimum: a minimum above the maximum wins.
  if (auto max = numeric_setting(game, "iKarmaMax")) next = std::fmin(next, *max);
  if (auto min = numeric_setting(game, "iKarmaMin")) next = std::fmax(next, *min);
  // What is left of the change after the bounds: 990 + 100 under a maximum of 1000 gives 10. Karma
  // already outside a bound is pulled back even by a delta of 0, so 1200 gives -200.
  const double applied = next - current;
  if (next != current) {
    // The difference is added to the base instead of storing next there, because the current value
    // need not equal the base.
    if (auto base = base_actor_value(game, PLAYER, AV_KARMA)) {
      ziz::ignore(set_actor_value_base(game, PLAYER, AV_KARMA, *base + applied),
                  "the player's karma base was just read");
    }
  }
  game.crime_log.emplace_back(KarmaChange{std::move(reason), applied, next});
}

std::optional<std::string> karmic_title(const sim::World& world, std::uint8_t alignment, std::uint64_t level) {
  static constexpr std::string_view WORDS[] = {"Good", "Neutral", "Evil"};
  if (alignment >= std::size(WORDS)) return std::nullopt;
  const std::string_view word = WORDS[alignment];
  const std::string prefix = "sKarmicTitle" + std::string(word);
  const std::string plain = std::to_string(level);
  // Level 7 tries "07" and then "7". From 10 on both names are the same and the second lookup just
  // repeats the first.
  for (const std::string& name : {prefix + (level < 10 ? "0" + plain : plain), prefix + plain}) {
    const snap::Setting* s = sim::game_setting(world, name);
    // A missing setting, one that is not text and an empty text all lead on to the next name.
    if (s == nullptr) continue;
    if (const auto* text = std::get_if<std::string>(s); text != nullptr && !text->empty()) return *text;
  }
  return std::nullopt;
}

}  // namespace ziz::game
