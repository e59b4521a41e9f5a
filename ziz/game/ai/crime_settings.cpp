/*
 * Gathers the numbers of the crime rules, the karma bounds from globals and the others from game
 * settings, and keeps one copy in the game. The cached reader fills that copy while it is empty,
 * so a global or setting changed afterwards does not reach its callers as long as the copy stands.
 */
#include "ziz/game/ai/crime_settings.hpp"

#include <optional>
#include <string_view>

#include "ziz/game/data/settings.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game {

namespace {

double global_or(const sim::World& world, std::string_view editor_id, double fallback) {
  auto v = sim::global_value_by_name(world, editor_id);
  return v ? static_cast<double>(v->second) : fallback;
}

}  // namespace

CrimeSettings crime_settings(const Game& game) {
  const sim::World& w = game.sim;
  CrimeSettings s;
  // The fresh `s` already holds the defaults, so each field is passed as its own fallback before
  // it is overwritten.
  s.karma_very_evil = global_or(w, "KarmaVeryEvil", s.karma_very_evil);
  s.karma_evil = global_or(w, "KarmaEvil", s.karma_evil);
  s.karma_good = global_or(w, "KarmaGood", s.karma_good);
  s.karma_very_good = global_or(w, "KarmaVeryGood", s.karma_very_good);
  s.karma_mod_stealing = setting_or(game, "fKarmaModStealing", s.karma_mod_stealing);
  s.karma_mod_killing_evil_actor = setting_or(game, "fKarmaModKillingEvilActor", s.karma_mod_killing_evil_actor);
  s.karma_mod_killing_very_evil_actor =
      setting_or(game, "fKarmaModKillingVeryEvilActor", s.karma_mod_killing_very_evil_actor);
  s.guard_warnings = setting_or(game, "iGuardWarnings", s.guard_warnings);
  s.trespass_warning_timer = setting_or(game, "fAITrespassWarningTimer", s.trespass_warning_timer);
  s.cool_down_days = setting_or(game, "iCoolDownTimerSetting", s.cool_down_days);
  return s;
}

// The reference points into the game's cache, so it must not be used after the cache is reset.
const CrimeSettings& cached_crime_settings(Game& game) {
  if (!game.crime_settings_cache) game.crime_settings_cache = crime_settings(game);
  return *game.crime_settings_cache;
}

}  // namespace ziz::game
