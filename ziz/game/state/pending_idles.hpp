#pragma once
// The idle requests the game keeps: who asked, and the latest accepted ones.

#include <cstdint>

namespace ziz::game {

using FormId = std::uint32_t;

// Who asked: scripts, extender commands and perk effects; an AI package's
// begin, end and change procedures; the speaker and the listener of a
// dialogue response.
inline constexpr std::uint8_t IDLE_BY_SCRIPT = 0;
inline constexpr std::uint8_t IDLE_BY_PACKAGE_BEGIN = 1;
inline constexpr std::uint8_t IDLE_BY_PACKAGE_END = 2;
inline constexpr std::uint8_t IDLE_BY_PACKAGE_CHANGE = 3;
inline constexpr std::uint8_t IDLE_BY_SPEAKER = 6;
inline constexpr std::uint8_t IDLE_BY_LISTENER = 7;

// The play mode every caller but forceplayidle passes.
inline constexpr std::uint8_t IDLE_MODE_DEFAULT = 2;

struct PendingIdle {
  FormId actor = 0;
  FormId idle = 0;  // as requested: a clone keeps its own id
  std::uint8_t kind = IDLE_BY_SCRIPT;
  std::uint8_t mode = IDLE_MODE_DEFAULT;
  friend bool operator==(const PendingIdle&, const PendingIdle&) = default;
};

}  // namespace ziz::game
