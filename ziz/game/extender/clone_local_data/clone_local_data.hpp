#pragma once
// Table entry 15: temporary form clones (a new id that stands for a copy of
// a form, with the source's run-time edits copied to it), the game-wide mod
// local data, the host's local time and three inventory-reference queries.

#include <chrono>
#include <cstdint>
#include <span>

#include "ziz/base/result.hpp"
#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult clone_local_data_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> clone_local_data_command_list();
extern const CommandNames CLONE_LOCAL_DATA_NAMES;

// Clone ids: 0xFE000001 + counter, or 0x00FE0001 + counter in the low range;
// both count on the game's one clone counter.
inline constexpr FormId CLONE_HIGH_FIRST = 0xFE000001;
inline constexpr FormId CLONE_LOW_FIRST = 0x00FE0001;
inline constexpr std::uint32_t CLONE_COUNTER_LIMIT = 0x1FFFFF;
inline constexpr std::uint32_t CLONE_LOW_COUNTER_LIMIT = 0x1FFFF;

// Makes a clone of `source` and copies its run-time data to it; fails with
// "temporary clone identity space exhausted".
Result<FormId> temp_clone_form(Game& game, FormId source, bool low_range);

// GetUserTime's fields for an instant and the zone's offset from UTC.
struct UserTime {
  std::int64_t year = 0, month = 0, day_of_week = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  friend bool operator==(const UserTime&, const UserTime&) = default;
};
UserTime user_time(std::chrono::system_clock::time_point now, std::chrono::seconds utc_offset);

}  // namespace ziz::game
