/*
 * Maintains what actors know of their foes, in two stores. Each CombatState holds one actor's
 * alarms and targets: raise_alarm adds to them, and update_combat_state prunes them, picks a foe
 * and then moves the state. The game-wide detection records are keyed by detector and then target,
 * so clearing by detector can use the key order while questions about a target scan the whole map.
 * Sneak settings are read from the game on each call, with a fallback for every name.
 */
#include "ziz/game/ai/detection.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/settings.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr FormId PLAYER = 0x14;
// Replaces settings.alarm_lifetime for lost-target alarms, so one raised at 20 expires at 320.
constexpr double LOST_TARGET_LIFETIME = 300.0;
constexpr double COMMIT_SECONDS = 5.0;

bool is_lost_target(const CombatAlarm& a) { return a.cause.kind == AlarmCause::Kind::LostTarget; }

bool player_detected(const CombatState& s) {
  auto it = s.targets.find(PLAYER);
  return it != s.targets.end() && it->second.band == DetectionBand::Detected;
}

// The foe to fight: the player when preferred and detected, else the
// preferred target.
std::optional<FormId> chosen_foe(const CombatState& s) {
  if (s.prefer_player && player_detected(s)) return PLAYER;
  if (auto t = preferred_target(s)) return t->first;
  return std::nullopt;
}

// Clears only what is known about foes; the caller still has to set the state, its start time and
// the bark timer.
void reset_to_normal(CombatState& s) {
  s.targets.clear();
  s.alarms.clear();
  s.shared.clear();
  s.fighting.reset();
  s.committed = false;
}

struct SneakSetting {
  std::string_view name;
  double fallback;
};

// A row's position is its index in SneakSettings::values, and noticed_min() reads index 27. Adding
// or moving a row shifts the meaning of those after it, so both places must change together.
constexpr SneakSetting SNEAK_SETTINGS[SneakSettings::COUNT] = {
    {"fSneakBaseValue", -35},
    {"fSneakSkillMult", 0.5},
    {"fSneakMaxDistance", 2500},
    {"fSneakExteriorDistanceMult", 2},
    {"fSneakDistanceAttenuationExponent", 2},
    {"fSneakSoundLosMult", 0.1},
    {"fSneakBootWeightBase", 12},
    {"fSneakBootWeightMult", 0.5},
    {"fSneakRunningMult", 1.5},
    {"fSneakActionMult", 2},
    {"fSneakSoundsMult", 1.6},
    {"fSneakLightMoveMult", 0.01},
    {"fSneakLightRunMult", 0.2},
    {"fDetectionSneakLightMod", 0},
    {"fSneakLightMult", 1.4},
    {"fSneakStealthboyMult", 0},
    {"fDetectionNightEyeBonus", 3},
    {"fSneakPerceptionSkillMin", 10},
    {"fSneakPerceptionSkillMax", 90},
    {"fSneakAlertMod", 0.2},
    {"fSneakSleepBonus", -0.2},
    {"fSneakCombatMod", -0.4},
    {"iSneakLevelBonus", 5},
    {"iSneakStartBonus", 50},
    {"iSneakStartBonusLevelPenatly", 10},  // the game's own spelling
    {"iMediumArmorStealthPenalty", 10},
    {"iHeavyArmorStealthPenalty", 20},
    {"fSneakNoticedMin", -20},
    {"iSoundLevelLoud", 100},
    {"iSoundLevelNormal", 50},
    {"iSoundLevelSilent", 10},
};

// Placed actors, leveled actors and the player can be detected.
bool detectable(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return true;
  // The record type belongs to the base form, so the placed reference is resolved first; an
  // unresolved reference or an unlisted base counts as not detectable.
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return false;
  auto type = game.data.record_types.find(*base);
  if (type == game.data.record_types.end()) return false;
  const snap::Signature& sig = type->second;
  return sig == snap::Signature{'C', 'R', 'E', 'A'} || sig == snap::Signature{'L', 'V', 'L', 'C'} ||
         sig == snap::Signature{'L', 'V', 'L', 'N'} || sig == snap::Signature{'N', 'P', 'C', '_'};
}

}  // namespace

SneakSettings sneak_settings(const Game& game) {
  SneakSettings s;
  for (std::size_t i = 0; i < SneakSettings::COUNT; ++i)
    s.values[i] = setting_or(game, SNEAK_SETTINGS[i].name, SNEAK_SETTINGS[i].fallback);
  return s;
}

std::vector<FormId> detecting_actors(const Game& game, FormId actor) {
  std::vector<FormId> out;
  if (!detectable(game, actor)) return out;
  for (const auto& [pair, record] : game.detections) {
    const auto [detector, target] = pair;
    // Level 2 alone counts as seeing; an actor's record about itself is passed over.
    if (target != actor || detector == actor || record.level != 2) continue;
    const ActorEntry* e = actor_entry(game, detector);
    // A detector without an actor entry is treated as living.
    if (e != nullptr && e->dead) continue;
    if (detector == PLAYER_REF || ref_is_enabled(game, detector)) out.push_back(detector);
  }
  return out;
}

void cap_detection_of(Game& game, FormId actor) {
  const double noticed_min = sneak_settings(game).noticed_min();
  for (auto& [pair, record] : game.detections) {
    if (pair.second != actor) continue;
    // With a minimum of -20, a value of 40 drops to -20 and one of -35 stays. std::fmin also turns
    // a NaN value into the minimum.
    record.value = std::fmin(record.value, noticed_min);
    record.level = 0;
  }
}

void forget_detections_by(Detections& detections, FormId actor) {
  // Records of one detector lie side by side in the map, so the walk starts at its lowest target
  // and stops at the next detector. Continuing from erase's return value keeps the iterator valid.
  auto it = detections.lower_bound({actor, 0});
  while (it != detections.end() && it->first.first == actor) it = detections.erase(it);
}

std::optional<std::pair<FormId, DetectionRecord>> detection_of_target(const Detections& detections, FormId target) {
  for (const auto& [pair, record] : detections)
    if (pair.second == target) return std::pair(pair.first, record);
  return std::nullopt;
}

void raise_alarm(CombatState& state, FormId owner, const Vec3& at, double size, AlarmCause cause, double now,
                 const CombatSettings& settings) {
  const double lifetime =
      cause.kind == AlarmCause::Kind::LostTarget ? LOST_TARGET_LIFETIME : settings.alarm_lifetime;
  // The whole cause is compared, so a bullet and a beam from the same owner remain two alarms.
  auto same = std::ranges::find_if(state.alarms, [&](const CombatAlarm& a) { return a.owner == owner && a.cause == cause; });
  if (same != state.alarms.end()) {
    // The time of the first raise is left alone; only the refresh and expiry times move on.
    same->at = at;
    same->size = size;
    same->refreshed = now;
    same->expires = now + lifetime;
  } else {
    state.alarms.push_back(CombatAlarm{owner, at, size, cause, now, now, now + lifetime});
  }
  const bool searching = state.state == AwarenessLevel::Alert || state.state == AwarenessLevel::Lost;
  if (searching && cause.kind == AlarmCause::Kind::Event && !state.targets.contains(owner)) {
    // A known target keeps its better information. A new one counts as hidden from now, which
    // starts its removal window.
    state.targets.emplace(owner, TargetInfo{DetectionBand::Hidden, size, at, std::nullopt, now});
  }
}

std::optional<CombatTransition> update_combat_state(CombatState& s, FormId /*actor*/, double now,
                                                    const CombatSettings& settings, bool allow_alert) {
  // An alarm that expires exactly now is already gone.
  std::erase_if(s.alarms, [&](const CombatAlarm& a) { return !(a.expires > now); });

  // Worked out before the targets are pruned, because the pruning below depends on it.
  const bool give_up =
      s.state == AwarenessLevel::Combat && !(s.prefer_player && player_detected(s)) && !preferred_target(s);

  const auto recent = [&](std::optional<double> t, double window) { return t && now - *t < window; };
  const auto shared_recent = [&](FormId f, double window) {
    auto it = s.shared.find(f);
    return it != s.shared.end() && now - it->second < window;
  };
  // With a removal window of 30 seconds, a foe hidden since 20 stays at 40 while one hidden since
  // 0 goes, unless another reason holds. When combat is being given up, foes that were once
  // detected stay, so that lost_test can still raise alarms for them.
  std::erase_if(s.targets, [&](const auto& entry) {
    const auto& [foe, info] = entry;
    const bool keep = (give_up && info.detected) ||
                      std::ranges::any_of(s.alarms, [&](const CombatAlarm& a) { return a.owner == foe && is_lost_target(a); }) ||
                      !info.hidden_since || now - *info.hidden_since < settings.lost_remove_time ||
                      shared_recent(foe, settings.lost_remove_time);
    return !keep;
  });
  // Must follow the pruning of targets, so that no sharing time outlives its foe.
  std::erase_if(s.shared, [&](const auto& entry) { return !s.targets.contains(entry.first); });

  // Runs before the foe is chosen, since preferred_target weighs the current opponent and the
  // commitment. Only the latest ally alarm is tried, the later entry winning a tie; if its owner
  // is not detected, older ones are not consulted.
  if (!s.fighting) {
    const CombatAlarm* ally = nullptr;
    for (const CombatAlarm& a : s.alarms)
      if (a.cause.kind == AlarmCause::Kind::Ally && (ally == nullptr || a.refreshed >= ally->refreshed)) ally = &a;
    if (ally != nullptr) {
      auto it = s.targets.find(ally->owner);
      if (it != s.targets.end() && it->second.band == DetectionBand::Detected) {
        s.fighting = ally->owner;
        s.fighting_since = now;
        s.committed = true;
      }
    }
  }

  const std::optional<FormId> foe = chosen_foe(s);
  if (foe) {
    if (s.fighting != foe) {
      s.fighting = foe;
      s.fighting_since = now;
    }
    // A newly chosen foe has been fought for 0 seconds and is committed at once; one taken up at
    // 10 stops being committed at 15.
    s.committed = now - s.fighting_since < COMMIT_SECONDS;
  } else {
    s.committed = s.fighting && now - s.fighting_since < COMMIT_SECONDS;
  }
  // Taken before lost_test can add alarms, so the branches below judge the alarms that survived
  // expiry.
  const bool alarmed = !s.alarms.empty();

  const AwarenessLevel from = s.state;
  std::optional<AwarenessLevel> to;
  // Combat becomes Lost only when no target was detected or shared within the lost time. With 15
  // seconds, a foe last detected at 0 holds combat at 14 but not at 15.
  const auto lost_test = [&] {
    const bool still_seen = std::ranges::any_of(s.targets, [&](const auto& e) {
      return recent(e.second.detected, settings.lost_time) || shared_recent(e.first, settings.lost_time);
    });
    if (still_seen) return;
    // A lost-target alarm adds no target, so the walk may raise while it reads.
    for (const auto& [f, info] : s.targets) raise_alarm(s, f, info.at, info.value, {AlarmCause::Kind::LostTarget}, now, settings);
    to = AwarenessLevel::Lost;
  };
  const auto normal = [&] {
    reset_to_normal(s);
    to = AwarenessLevel::Normal;
  };

  if (foe) {
    if (from != AwarenessLevel::Combat) {
      std::erase_if(s.alarms, is_lost_target);
      // Coming back from Lost continues the same fight, so its starting time is kept.
      if (from == AwarenessLevel::Normal || from == AwarenessLevel::Alert) s.combat_began = now;
      to = AwarenessLevel::Combat;
    }
  } else if (alarmed) {
    // Alert and Lost have no branch here: a live alarm holds them where they are.
    if (from == AwarenessLevel::Normal && allow_alert) to = AwarenessLevel::Alert;
    else if (from == AwarenessLevel::Combat) lost_test();
  } else {
    switch (from) {
      case AwarenessLevel::Normal: break;
      case AwarenessLevel::Alert: normal(); break;
      case AwarenessLevel::Combat:
        if (s.targets.empty()) normal();
        else lost_test();
        break;
      case AwarenessLevel::Lost:
        // An empty target list passes this test too, so Lost then calms as well.
        if (std::ranges::none_of(s.targets, [](const auto& e) { return e.second.band != DetectionBand::Hidden; }))
          normal();
        break;
    }
  }
  // Without a transition, the state's start time and the bark timer stay untouched.
  if (!to) return std::nullopt;
  s.state = *to;
  s.since = now;
  s.next_idle_bark.reset();
  return CombatTransition{from, *to};
}

}  // namespace ziz::game
