#pragma once
// The names of the knock-out causes, in the causes' order: the saved state
// writes a knock-down's cause by them, and the fallen actor's reaction
// topic is chosen by them.

#include <array>
#include <cstddef>
#include <string_view>

#include "ziz/game/state/actor_entry.hpp"

namespace ziz::game {

inline constexpr std::array<std::string_view, 5> KNOCK_OUT_CAUSE_NAMES{"essential", "fatigue", "pushed",
                                                                       "knocked_down", "paralyzed"};

inline constexpr std::string_view knock_out_cause_name(KnockOutCause cause) {
  const auto i = static_cast<std::size_t>(cause);
  return i < KNOCK_OUT_CAUSE_NAMES.size() ? KNOCK_OUT_CAUSE_NAMES[i] : KNOCK_OUT_CAUSE_NAMES[0];
}

}  // namespace ziz::game
