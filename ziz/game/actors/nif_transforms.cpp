/*
 * Finds a block by name and works out its transform, either relative to its parent or in the
 * world. The world form starts from the block's own translation and matrix, applies each ancestor
 * in turn up to the root, and applies the reference's rotation and position last. The block's own
 * scale is not part of the result.
 */
#include "ziz/game/actors/nif_transforms.hpp"

#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/sim/world/world.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace {

// π/180 as the nearest f32; the block angles are turned with it.
constexpr float DEGREE = 0.017453292f;

std::array<float, 3> turn(const Mat3& m, const std::array<float, 3>& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

}  // namespace

// With z a quarter turn and x and y zero the rows are (0,-1,0), (1,0,0), (0,0,1), which takes the
// X axis to the Y axis.
Mat3 euler_matrix(float x, float y, float z) {
  const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
              sz = std::sin(z);
  return {cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz,
          cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz,
          -sy,     sx * cy,                cx * cy};
}

Mat3 mat3_mul(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  return out;
}

// Being transposed, block angles turn the opposite way to a reference's: 90 degrees about z takes
// the X axis to minus Y.
Mat3 nif_block_matrix(const NifBlock& block) {
  const Mat3 e = euler_matrix(block.rotation[0] * DEGREE, block.rotation[1] * DEGREE, block.rotation[2] * DEGREE);
  return {e[0], e[3], e[6], e[1], e[4], e[7], e[2], e[5], e[8]};
}

std::optional<NifBlockTransform> nif_block_ref(NifBlockTree& tree, sim::World& sim, std::uint32_t reference,
                                               std::string_view block, bool world, ModelView view) {
  const NifBlockList* model = nif_model(tree, reference, view);
  if (!model) return std::nullopt;
  const NifBlockList blocks = clone_nif_blocks(*model);
  const auto at = find_nif_block(blocks, block);
  if (!at) return std::nullopt;
  NifBlockTransform out{blocks[*at].translation, nif_block_matrix(blocks[*at])};
  if (!world) return out;
  // Parent links never loop, so the walk ends at a root.
  for (std::optional<std::size_t> p = blocks[*at].parent; p && *p < blocks.size(); p = blocks[*p].parent) {
    const NifBlock& parent = blocks[*p];
    const Mat3 m = nif_block_matrix(parent);
    const auto turned = turn(m, out.translation);
    // The parent turns and scales the offset before its own translation is added: a child at x 1
    // under an unturned parent at x 10 with scale 2 ends at x 12.
    for (int i = 0; i < 3; ++i) out.translation[i] = parent.translation[i] + parent.scale * turned[i];
    out.rotation = mat3_mul(m, out.rotation);
  }
  auto state = sim::ref_mut(sim, reference);
  if (!state) return std::nullopt;
  const sim::RefState& ref = **state;
  // A reference's angles go in unconverted, as radians, and its matrix is not transposed, unlike a
  // block's.
  const Mat3 m = euler_matrix(ref.rot[0], ref.rot[1], ref.rot[2]);
  const auto turned = turn(m, out.translation);
  for (int i = 0; i < 3; ++i) out.translation[i] = ref.pos[i] + turned[i];
  out.rotation = mat3_mul(m, out.rotation);
  return out;
}

std::pair<bool, std::size_t> axis_letter(const std::optional<script::ScriptValue>& value) {
  if (!value || !value->is_str()) return {false, 0};
  const std::string text = ascii_uppercase(value->as_str()->text);
  if (text.size() != 1) return {false, text.size()};
  if (text == "X") return {true, 0};
  if (text == "Y") return {true, 1};
  // "Z" and any other single character share this return, so the index means an axis only when the
  // flag is true.
  return {text == "Z", 2};
}

}  // namespace ziz::game
