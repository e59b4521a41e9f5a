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
// The getters that read one field directly (GetWeight, GetModelPath ...),
// each listed with its name among the dispatcher's own commands.
namespace field_getters {
script::CommandResult weight(Game& game, const DispatchCall& call);
script::CommandResult armor_dt(Game& game, const DispatchCall& call);
script::CommandResult item_value(Game& game, const DispatchCall& call);
script::CommandResult base_health(Game& game, const DispatchCall& call);
script::CommandResult armor_rating(Game& game, const DispatchCall& call);
script::CommandResult npc_height(Game& game, const DispatchCall& call);
script::CommandResult npc_weight(Game& game, const DispatchCall& call);
script::CommandResult hair_length(Game& game, const DispatchCall& call);
script::CommandResult ammo_speed(Game& game, const DispatchCall& call);
script::CommandResult ammo_consumed_percent(Game& game, const DispatchCall& call);
script::CommandResult ammo_casing(Game& game, const DispatchCall& call);
script::CommandResult repair_list(Game& game, const DispatchCall& call);
script::CommandResult eyes(Game& game, const DispatchCall& call);
script::CommandResult hair(Game& game, const DispatchCall& call);
script::CommandResult weapon_has_scope(Game& game, const DispatchCall& call);
script::CommandResult weapon_is_automatic(Game& game, const DispatchCall& call);
script::CommandResult weapon_long_bursts(Game& game, const DispatchCall& call);
script::CommandResult model_path(Game& game, const DispatchCall& call);
script::CommandResult icon_path(Game& game, const DispatchCall& call);
script::CommandResult biped_model_path(Game& game, const DispatchCall& call);
script::CommandResult equip_type(Game& game, const DispatchCall& call);
script::CommandResult hair_color(Game& game, const DispatchCall& call);
}  // namespace field_getters

}  // namespace ziz::game
