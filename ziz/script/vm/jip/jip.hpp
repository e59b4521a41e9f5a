#pragma once
// The interpreter's JIP LN functions. Call evaluation offers them the names
// that the script library tags "JIP" or "LU", the regular-expression
// functions and the auxiliary string-map arrays. None is built yet: the
// first two families give no answer, so such calls end in the call
// evaluation's "not built yet" errors, and the regular-expression check
// fails with its own.

#include <string_view>

#include "ziz/script/vm/helpers.hpp"

namespace ziz::script {

Answer jip_functions(VmContext& ctx, std::string_view lower_name, const XCall& call);
VmResult<ScriptValue> regex_functions(VmContext& ctx, std::string_view lower_name, const XCall& call);
Answer aux_string_map_functions(VmContext& ctx, std::string_view lower_name, const XCall& call);

}  // namespace ziz::script
