#pragma once
// Small record and actor operations that several script functions share.

#include <vector>

namespace ziz::game {

// Blends `from` toward `to` by `percent` (held to 0..100): as many values as
// the longer list, a missing value counting as 0.
std::vector<float> blend_face_morphs(float percent, const std::vector<float>& from, const std::vector<float>& to);

}  // namespace ziz::game
