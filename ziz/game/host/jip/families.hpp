#pragma once
// The families of the JIP LN functions, each called with a lower-case name
// that the dispatcher has recognised as one of its own.

#include <string_view>

#include "ziz/game/extender/jip/args.hpp"

namespace ziz::game::jip {

// GetHitAttacker ... GetHit3DData.
VmResult<ScriptValue> hit_function(VmContext& ctx, std::string_view name, const XCall& call);
// The weapon, armour, ammunition, projectile and explosion fields.
VmResult<ScriptValue> record_field_function(VmContext& ctx, std::string_view name, const XCall& call);
// fsin ... fsqrt, GetMaxOf, GetMinOf, GetRandomInRange, ar_Cat.
VmResult<ScriptValue> math_function(VmContext& ctx, std::string_view name, const XCall& call);
// StringToRef ... GetLocalGravity.
VmResult<ScriptValue> form_function(VmContext& ctx, std::string_view name, const XCall& call);
// MessageBoxExAlt and SetGameMainLoopCallback.
VmResult<ScriptValue> callback_function(VmContext& ctx, std::string_view name, const XCall& call);
// SetOn<event>EventHandler, with the event's lower-case name.
VmResult<ScriptValue> event_handler_function(VmContext& ctx, std::string_view name, std::string_view event,
                                             const XCall& call);
// sv_RegexMatch, sv_RegexSearch, sv_RegexReplace, ValidateRegex.
VmResult<ScriptValue> regex_function(VmContext& ctx, std::string_view name, const XCall& call);

// The auxiliary variables: the full name (AuxiliaryVariableGetFloat ...);
// none for a name of the prefix that is no function, after argument 0 was read.
script::VmResult<std::optional<ScriptValue>> aux_variable_function(VmContext& ctx, std::string_view name,
                                                                   const XCall& call);
// RefMapArrayGetAll: the reference maps of one store that the caller may list.
VmResult<ScriptValue> ref_map_get_all(VmContext& ctx, const XCall& call);
// The reference-map arrays, likewise (RefMapArrayGetAll included).
script::VmResult<std::optional<ScriptValue>> ref_map_function(VmContext& ctx, std::string_view name,
                                                              const XCall& call);
// The auxiliary string maps, likewise.
script::VmResult<std::optional<ScriptValue>> string_map_function(VmContext& ctx, std::string_view name,
                                                                 const XCall& call);

}  // namespace ziz::game::jip
