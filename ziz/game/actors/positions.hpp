#pragma once
// Where a reference stands and how it is turned: the position and angle
// functions, the moves onto other references, and the moves the game makes
// itself while loading a save or for the extender.

#include <array>
#include <cstdint>
#include <optional>

#include "ziz/base/result.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::game {

struct Game;

struct RefTransform {
  std::optional<FormId> cell;
  Vec3 pos{};
  Vec3 rot{};  // radians
};

// The reference's cell, position and rotation from its live state; reading
// makes a placed reference live.
Result<RefTransform> ref_transform(Game& game, FormId reference);

// Files a reference whose placement changed into the scripted, moved-actor
// or moved-object sets; for the player, records the move when asked.
void after_reference_moved(Game& game, FormId reference, bool record_player_move);

// MoveTo's offsets: arguments 2 to 4, 0 where missing.
std::array<double, 3> move_offsets(CallArgs args);

// Puts the reference at the target plus the offsets, in the exterior cell
// that holds the new position, turned as the target is. A position the save
// cannot write (past the largest float) leaves the reference where it stood.
Result<void> move_reference_to(Game& game, FormId reference, FormId target, const std::array<double, 3>& offsets);

// Puts the reference in the cell (or the exterior cell of its worldspace
// that holds the position) without a target; a reference the world cannot
// make live stays as it was, as does one given a position or rotation the
// save cannot write.
void place_reference(Game& game, FormId reference, std::optional<FormId> cell, const Vec3& position,
                     const std::optional<Vec3>& rotation);

void update_tracked_position(Game& game, FormId reference, const Vec3& position);

// GetPos, SetPos, GetAngle, SetAngle, GetStartingPos, GetStartingAngle,
// Rotate, MoveTo, MoveToMarkerWithFade and GetDistance.
FunctionFamily position_functions();

}  // namespace ziz::game
