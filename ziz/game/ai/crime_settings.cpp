#include "ziz/game/ai/crime_settings.hpp"

#include <optional>
#include <string_view>

#include "ziz/sim/globals.hpp"

namespace ziz::game {

namespace {

// A float or integer setting as a number; text, bytes and absence give none.
// An integer setting reads through a 32-bit float, as the game reads them.
std::optional<double> numeric_setting(const sim::World& world, std::string_view name) {
  const std::optional<float> v = sim::game_setting_f32(world, name);
  return v ? std::optional<double>(*v) : std::nullopt;
}

double setting_or(const sim::World& world, std::string_view name, double fallback) {
  return numeric_setting(world, name).value_or(fallback);
}

double global_or(const sim::World& world, std::string_view editor_id, double fallback) {
  auto v = sim::global_value_by_name(world, editor_id);
  return v ? static_cast<double>(v->second) : fallback;
}

}  // namespace

CrimeSettings crime_settings(const Game& game) {
  const sim::World& w = game.sim;
  CrimeSettings s;
  s.karma_very_evil = global_or(w, "KarmaVeryEvil", s.karma_very_evil);
  s.karma_evil = global_or(w, "KarmaEvil", s.karma_evil);
  s.karma_good = global_or(w, "KarmaGood", s.karma_good);
  s.karma_very_good = global_or(w, "KarmaVeryGood", s.karma_very_good);
  s.karma_mod_stealing = setting_or(w, "fKarmaModStealing", s.karma_mod_stealing);
  s.karma_mod_killing_evil_actor = setting_or(w, "fKarmaModKillingEvilActor", s.karma_mod_killing_evil_actor);
  s.karma_mod_killing_very_evil_actor =
      setting_or(w, "fKarmaModKillingVeryEvilActor", s.karma_mod_killing_very_evil_actor);
  s.guard_warnings = setting_or(w, "iGuardWarnings", s.guard_warnings);
  s.trespass_warning_timer = setting_or(w, "fAITrespassWarningTimer", s.trespass_warning_timer);
  s.cool_down_days = setting_or(w, "iCoolDownTimerSetting", s.cool_down_days);
  return s;
}

const CrimeSettings& cached_crime_settings(Game& game) {
  if (!game.crime_settings_cache) game.crime_settings_cache = crime_settings(game);
  return *game.crime_settings_cache;
}

}  // namespace ziz::game
