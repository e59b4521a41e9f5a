#pragma once
// Records the ShowOff plugin's commands keep in the game state: menu
// requests for the port's menu layer, explosion references, the aim ray,
// ownership from before a temporary change, timer-handler registrations
// and the auxiliary timers. None is saved; the prior ownership only
// replaces the temporary one in the saved references.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FormId = std::uint32_t;

// The level-up menu a show command asked for.
struct LevelUpMenuRequest {
  std::optional<std::string> text;  // none when the command gave none or an empty one
  std::optional<std::int32_t> point_count;  // perks to choose, or skill points to spend
  bool perks_only = false;                  // the perk menu, not the skills menu
  friend bool operator==(const LevelUpMenuRequest&, const LevelUpMenuRequest&) = default;
};
struct LevelUpMenu {
  std::optional<LevelUpMenuRequest> request;
  std::array<std::int32_t, 4> points{};
  bool page_set = false;
  std::uint8_t page = 0;  // 0 skills, 1 perks
  bool pending_page_set = false;
  std::uint8_t pending_page = 0;
  bool can_exit_early = false;
  friend bool operator==(const LevelUpMenu&, const LevelUpMenu&) = default;
};

struct PauseMenuRequest {
  std::uint8_t page = 0;
  std::uint64_t count = 0;  // requests so far
  friend bool operator==(const PauseMenuRequest&, const PauseMenuRequest&) = default;
};

// A live explosion reference: what set it off and how far it reaches.
struct ExplosionRef {
  std::optional<FormId> source;
  float radius = 0;
  friend bool operator==(const ExplosionRef&, const ExplosionRef&) = default;
};

// The ray from the player's view: where it starts, where it points, and
// how far it runs before it meets something (none: it meets nothing).
struct AimRay {
  std::array<float, 3> origin{};
  std::array<float, 3> direction{};
  std::optional<float> hit_distance;
  friend bool operator==(const AimRay&, const AimRay&) = default;
};

// A reference's or cell's ownership before its first temporary change.
struct PriorOwnership {
  std::uint8_t kind = 0;  // 0 none, 1 owned by `owner`
  FormId owner = 0;
  friend bool operator==(const PriorOwnership&, const PriorOwnership&) = default;
};

// One registered timer handler. A script's removal takes its entry out,
// so the list holds each (event, handler, timer name, owner) once.
inline constexpr std::uint8_t TIMER_STARTED = 0, TIMER_STOPPED = 1, TIMER_UPDATED = 2;
struct TimerHandlerEntry {
  std::uint8_t event = TIMER_STARTED;
  script::ScriptValue handler;
  std::string filter;  // the timer name in ASCII lower case; empty for every timer of the owner
  FormId owner = 0;
  friend bool operator==(const TimerHandlerEntry&, const TimerHandlerEntry&) = default;
};

// An auxiliary timer is named per reference; the name is kept lower-cased.
struct AuxTimerKey {
  FormId reference = 0;
  std::string name;
  friend auto operator<=>(const AuxTimerKey&, const AuxTimerKey&) = default;
  friend bool operator==(const AuxTimerKey&, const AuxTimerKey&) = default;
};
struct AuxTimer {
  double time_left = 0;   // seconds left when last started or paused
  double started_at = 0;  // the clock when last started or resumed
  bool paused = false;
  friend bool operator==(const AuxTimer&, const AuxTimer&) = default;
};
struct AuxTimerSettings {
  double duration_seconds = 0;
  std::int32_t start_flags = 7;
  friend bool operator==(const AuxTimerSettings&, const AuxTimerSettings&) = default;
};

}  // namespace ziz::game
