#pragma once
// Small record, item and weapon operations that script functions and
// extender commands share.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/esm/decode.hpp"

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

// Weapon, projectile and explosion text fields: a text edit of the field,
// for "FULL" the name given at run time, the record's own text, and for
// "FULL" the game data's name.
std::optional<std::string> esm_field_path(const Game& game, FormId form, std::string_view tag);

// GetWeaponAnimType for an actor: the player's weapon override, else the
// equipped weapon, else the weapon it last drew.
std::uint64_t weapon_anim_type(Game& game, FormId actor);

// The references the game data lists in the cell that are still there and
// not deleted, in list order.
std::vector<FormId> cell_data_refs(const Game& game, FormId cell);

// The first text holding "0x" followed by an optional "+" and hexadecimal
// digits that fit 32 bits, as a form id.
std::optional<FormId> hex_form_in_values(std::span<const esm::Value* const> values);

// The magnitude, area and duration of each "EFIT" subrecord, in order; a
// missing field counts 0.
struct EfitValues {
  double magnitude = 0;
  double area = 0;
  double duration = 0;
  friend bool operator==(const EfitValues&, const EfitValues&) = default;
};
std::vector<EfitValues> efit_values(std::span<const std::pair<esm::Signature, esm::Value>> subrecords);

}  // namespace ziz::game
