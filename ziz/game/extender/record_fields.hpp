#pragma once
// One field of a form's record as the extender's record-field commands and
// the game rules read it: the game's edit overlay first, then the edits of
// the form a clone was made from, then the game data's record. Also the
// dispatcher's generic field setters and getters, which answer names that
// no command module takes.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The extender's number for a weapon's attack-animation byte; 0 for a byte
// it has none for.
std::int64_t attack_animation_code(std::int64_t byte);

// The dispatcher's "set" + X names: the field that "get" + X reads is
// written. They are these, and "set" + the rest of each weapon-field
// getter's name (SetWeaponAmmo ...).
inline constexpr std::array<std::string_view, 11> RECORD_FIELD_SETTER_NAMES{
    "setweight",        "setarmordt",          "setnpcweight",           "sethairlength",
    "setobjecthealth",  "setbaseitemvalue",    "setarmorarmorrating",    "setammoconsumedpercent",
    "setname",          "setweaponisautomatic", "setweaponlongbursts"};
inline constexpr auto RECORD_FIELD_SETTER_PACKED_NAMES =
    pack_command_names<packed_names_size(RECORD_FIELD_SETTER_NAMES)>(RECORD_FIELD_SETTER_NAMES);
bool is_record_field_setter(std::string_view name);
// None when the name is not taken (or, for a setter, when no value is given).
std::optional<script::CommandResult> record_field_setter(Game& game, const DispatchCall& call);
// The getters of WEAPON_FIELD_NAMES.
std::optional<script::CommandResult> record_field_getter(Game& game, const DispatchCall& call);
// The getters that read one field directly (GetWeight, GetModelPath ...).
std::optional<script::CommandResult> direct_field_getter(Game& game, const DispatchCall& call);

}  // namespace ziz::game
