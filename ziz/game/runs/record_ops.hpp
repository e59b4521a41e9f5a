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
#include "ziz/game/data/face_morphs.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// GetWeaponAnimType for a weapon: the game data's animation type of the
// weapon in the numbering scripts see; 1 without a weapon or a type.
std::uint64_t weapon_anim_type_of(const Game& game, std::optional<FormId> weapon);

// Weapon, projectile and explosion text fields: a text edit of the field,
// for "FULL" the name given at run time, the record's own text, and for
// "FULL" the game data's name.
std::optional<std::string> esm_field_path(const Game& game, FormId form, std::string_view tag);

// GetWeaponAnimType for an actor: the player's weapon override, else the
// equipped weapon, else the weapon it last drew.
std::uint64_t weapon_anim_type(Game& game, FormId actor);

}  // namespace ziz::game
