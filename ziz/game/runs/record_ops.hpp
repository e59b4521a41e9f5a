#pragma once
// Small record, item and weapon operations that script functions and
// extender commands share.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// GetWeaponAnimType for a weapon: the game data's animation type of the
// weapon in the numbering scripts see; 1 without a weapon or a type.
std::uint64_t weapon_anim_type_of(const Game& game, std::optional<FormId> weapon);

// MatchFaceGeometry: each value moved from `from` towards `to` by the
// percent (clamped to 0..100), a missing value counting 0; as long as the
// longer list.
std::vector<float> blend_face_morphs(float percent, std::span<const float> from, std::span<const float> to);

}  // namespace ziz::game
