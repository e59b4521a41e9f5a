#pragma once
// The animation-group requests the game keeps, and the action log they go to.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::game {

using FormId = std::uint32_t;

inline constexpr std::uint16_t ANIM_GROUP_NONE = 0xFFFF;  // a named sequence only
// The open and close animations of objects when no group is named "Open"
// or "Close".
inline constexpr std::uint16_t ANIM_GROUP_OPEN_FALLBACK = 0xFF00;
inline constexpr std::uint16_t ANIM_GROUP_CLOSE_FALLBACK = 0xFF01;

struct AnimGroupRequest {
  std::optional<std::string> name;  // the group's name or the sequence path
  FormId actor = 0;                 // the reference that plays it
  std::uint16_t group = ANIM_GROUP_NONE;
  std::uint8_t flag = 0;  // the caller's play flags, passed through
  friend bool operator==(const AnimGroupRequest&, const AnimGroupRequest&) = default;
};

// One entry of the action log other modules share; requests are kind 3.
struct ActionLogEntry {
  std::uint16_t kind = 0;
  std::uint16_t group = 0;
  FormId actor = 0;
  std::uint8_t flag = 0;
  friend bool operator==(const ActionLogEntry&, const ActionLogEntry&) = default;
};

}  // namespace ziz::game
