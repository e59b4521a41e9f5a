#pragma once
// The turning, rotating, moving, placing and travel commands of table
// entry 49, and the rotation arithmetic they share.

#include <array>
#include <optional>
#include <span>
#include <string_view>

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
// Every other command of the family, on the calling reference.
script::CommandResult placement_command(Game& game, std::string_view name, FormId ref,
                                        std::span<const script::ScriptValue> args);

}  // namespace ziz::game
