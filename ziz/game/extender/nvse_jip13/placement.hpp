#pragma once
// The turning, rotating, moving, placing and travel commands of table
// entry 49, and the rotation arithmetic they share.

#include <array>
#include <optional>
#include <span>

#include "ziz/game/actors/nif_transforms.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr float DEG_TO_RAD = 0.017453292f;
inline constexpr float RAD_TO_DEG = 57.29578f;

// Rx(x)·Ry(y)·Rz(z) of angles in radians, row-major.
Mat3 euler_xyz_matrix(float x, float y, float z);
// The angles whose Rz·Ry·Rx is `m`, for a y within a quarter turn.
std::array<float, 3> matrix_angles(const Mat3& m);

script::CommandResult place_at_cell(Game& game, std::span<const script::ScriptValue> args);

// The family's commands on the calling reference `ref`.
namespace jip13 {
using RefArgs = std::span<const script::ScriptValue>;
script::CommandResult turn(Game& game, FormId ref, RefArgs args);
script::CommandResult face_object(Game& game, FormId ref, RefArgs args);
script::CommandResult set_angle_ex(Game& game, FormId ref, RefArgs args);
script::CommandResult rotate_around_point(Game& game, FormId ref, RefArgs args);
script::CommandResult move_to_node(Game& game, FormId ref, RefArgs args);
script::CommandResult synchronize_position(Game& game, FormId ref, RefArgs args);
script::CommandResult move_to_fade_delay(Game& game, FormId ref, RefArgs args);
script::CommandResult move_to_reticle(Game& game, FormId ref, RefArgs args);
script::CommandResult move_away_from(Game& game, FormId ref, RefArgs args);
script::CommandResult travel_to(Game& game, FormId ref, RefArgs args);
}  // namespace jip13

}  // namespace ziz::game
