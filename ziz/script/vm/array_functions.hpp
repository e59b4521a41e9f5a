#pragma once
// The extender's array functions (Ar_...) and TypeOf: building lists, maps
// and string maps, reading and changing their elements, searching, copying,
// comparing, sorting and calling script functions per element.

#include <string_view>

#include "ziz/script/vm/helpers.hpp"

namespace ziz::script {

// Names beginning with "ar_" and "typeof"; an "ar_" name that is none of the
// extender's goes to the game's commands.
VmResult<ScriptValue> nvse_array_functions(VmContext& ctx, std::string_view lower_name, const XCall& call);

// The index value the lookups give when no element answers: the empty text
// for a string map, else -99999.
ScriptValue bad_index(ArrayKind kind);

}  // namespace ziz::script
