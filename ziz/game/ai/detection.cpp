#include "ziz/game/ai/detection.hpp"

#include <algorithm>

#include "ziz/game/ai/targets.hpp"

namespace ziz::game {

namespace {

constexpr FormId PLAYER = 0x14;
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

void reset_to_normal(CombatState& s) {
  s.targets.clear();
  s.alarms.clear();
  s.shared.clear();
  s.fighting.reset();
  s.committed = false;
}

}  // namespace

void raise_alarm(CombatState& state, FormId owner, const Vec3& at, double size, AlarmCause cause, double now,
                 const CombatSettings& settings) {
  const double lifetime =
      cause.kind == AlarmCause::Kind::LostTarget ? LOST_TARGET_LIFETIME : settings.alarm_lifetime;
  auto same = std::ranges::find_if(state.alarms, [&](const CombatAlarm& a) { return a.owner == owner && a.cause == cause; });
  if (same != state.alarms.end()) {
    same->at = at;
    same->size = size;
    same->refreshed = now;
    same->expires = now + lifetime;
  } else {
    state.alarms.push_back(CombatAlarm{owner, at, size, cause, now, now, now + lifetime});
  }
  const bool searching = state.state == AwarenessLevel::Alert || state.state == AwarenessLevel::Lost;
  if (searching && cause.kind == AlarmCause::Kind::Event && !state.targets.contains(owner)) {
    state.targets.emplace(owner, TargetInfo{DetectionBand::Hidden, size, at, std::nullopt, now});
  }
}

std::optional<CombatTransition> update_combat_state(CombatState& s, FormId /*actor*/, double now,
                                                    const CombatSettings& settings, bool allow_alert) {
  std::erase_if(s.alarms, [&](const CombatAlarm& a) { return !(a.expires > now); });

  const bool give_up =
      s.state == AwarenessLevel::Combat && !(s.prefer_player && player_detected(s)) && !preferred_target(s);

  const auto recent = [&](std::optional<double> t, double window) { return t && now - *t < window; };
  const auto shared_recent = [&](FormId f, double window) {
    auto it = s.shared.find(f);
    return it != s.shared.end() && now - it->second < window;
  };
  std::erase_if(s.targets, [&](const auto& entry) {
    const auto& [foe, info] = entry;
    const bool keep = (give_up && info.detected) ||
                      std::ranges::any_of(s.alarms, [&](const CombatAlarm& a) { return a.owner == foe && is_lost_target(a); }) ||
                      !info.hidden_since || now - *info.hidden_since < settings.lost_remove_time ||
                      shared_recent(foe, settings.lost_remove_time);
    return !keep;
  });
  std::erase_if(s.shared, [&](const auto& entry) { return !s.targets.contains(entry.first); });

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
    s.committed = now - s.fighting_since < COMMIT_SECONDS;
  } else {
    s.committed = s.fighting && now - s.fighting_since < COMMIT_SECONDS;
  }
  const bool alarmed = !s.alarms.empty();

  const AwarenessLevel from = s.state;
  std::optional<AwarenessLevel> to;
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
      if (from == AwarenessLevel::Normal || from == AwarenessLevel::Alert) s.combat_began = now;
      to = AwarenessLevel::Combat;
    }
  } else if (alarmed) {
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
        if (std::ranges::none_of(s.targets, [](const auto& e) { return e.second.band != DetectionBand::Hidden; }))
          normal();
        break;
    }
  }
  if (!to) return std::nullopt;
  s.state = *to;
  s.since = now;
  s.next_idle_bark.reset();
  return CombatTransition{from, *to};
}

}  // namespace ziz::game
