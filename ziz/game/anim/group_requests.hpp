#pragma once
// Requests to play an animation group on a reference: PlayGroup and its
// extender variants, the animation sequences, and the open and close
// animations of objects. The game logic animates nothing; it keeps what
// was asked for, reports it and raises JIP LN's "playgroup" event.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::game {

struct Game;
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

// Never fails: any reference and any group code are taken as given.
void play_anim_group(Game& game, AnimGroupRequest request);

}  // namespace ziz::game
