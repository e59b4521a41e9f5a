#pragma once
// The quaternion and vector commands that write their results into the
// variables their first arguments name (QToEuler, QMultQuatQuat, V3Normalize
// and the rest, with their "Ex" forms).

#include <string_view>

#include "ziz/script/vm/helpers.hpp"

namespace ziz::script {

// The number 0 once the outputs are stored; no answer for other names.
Answer quaternion_commands(VmContext& ctx, std::string_view lower_name, const XCall& call);

}  // namespace ziz::script
