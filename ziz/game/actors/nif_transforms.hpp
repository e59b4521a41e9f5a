#pragma once
// Block transforms: a block's translation and rotation matrix relative to
// its parent, or composed through its ancestors and the reference's
// placement in the world.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "ziz/game/state/nif_tree.hpp"

namespace ziz::sim {
struct World;
}

namespace ziz::game {

using Mat3 = std::array<float, 9>;  // row-major; applies to column vectors

struct NifBlockTransform {
  std::array<float, 3> translation{};
  Mat3 rotation{};
};

// With `world`, composed through the parents and the reference's live
// placement; nothing when the world cannot give the reference.
std::optional<NifBlockTransform> nif_block_ref(NifBlockTree& tree, sim::World& sim, std::uint32_t reference,
                                               std::string_view block, bool world, ModelView view);

// Rz(z)·Ry(y)·Rx(x) of angles in radians.
Mat3 euler_matrix(float x, float y, float z);
Mat3 mat3_mul(const Mat3& a, const Mat3& b);
// A block's matrix: the transpose of the Euler matrix of its rotation in
// degrees.
Mat3 nif_block_matrix(const NifBlock& block);

// "X", "Y" or "Z" in either case: (true, 0 to 2). Otherwise false, with 2 for
// another single letter and the text's length for a longer or empty one.
std::pair<bool, std::size_t> axis_letter(const std::optional<script::ScriptValue>& value);

}  // namespace ziz::game
