/*
 * Placeholder answers that leave the context and call untouched; only the regular-expression entry
 * reads its name argument, to word the error it returns.
 */
#include "ziz/script/vm/jip/jip.hpp"

#include <fmt/format.h>

namespace ziz::script {

Answer jip_functions(VmContext&, std::string_view, const XCall&) { return no_answer(); }

VmResult<ScriptValue> regex_functions(VmContext&, std::string_view lower_name, const XCall&) {
  return vm_fail(VmError::not_built(fmt::format("the JIP LN function {} (tasks J5–J10)", lower_name)));
}

Answer aux_string_map_functions(VmContext&, std::string_view, const XCall&) { return no_answer(); }

}  // namespace ziz::script
