#pragma once
// Blending one face's morph values towards another's.

#include <span>
#include <vector>

namespace ziz::game {

// MatchFaceGeometry: each value moved from `from` towards `to` by the
// percent (clamped to 0..100), a missing value counting 0; as long as the
// longer list.
std::vector<float> blend_face_morphs(float percent, std::span<const float> from, std::span<const float> to);

}  // namespace ziz::game
