#pragma once
// What an activation leaves behind: the activate-parent's children queued
// for their delays, the last thing each actor activated, the outcome as the
// event log keeps it, a live reference's placement, and what follows when
// the set of loaded cells changes (after an activation, after a script moves
// the player, and after the conversion places the player).

#include <array>
#include <cstdint>
#include <optional>

#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/sim/world/activate.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The activator's last activation becomes `activated` at the game clock.
void record_last_activation(Game& game, FormId activator, FormId activated);

// The outcome object: "result", the outcome's own fields, then
// "unlocked_with" and "script" when present; ids as "0x" and eight digits.
JsonValue game_json_value(const sim::Activation& outcome);

struct Placement {
  std::array<float, 3> pos{};
  std::array<float, 3> rot{};
  friend bool operator==(const Placement&, const Placement&) = default;
};
// The live reference's position and rotation; none when it has no live state.
std::optional<Placement> ref_placement(Game& game, FormId reference);

}  // namespace ziz::game
