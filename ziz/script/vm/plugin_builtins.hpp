#pragma once
// The functions of the "Anh" and "ITR" extender plugins that the interpreter
// answers itself: vectors and quaternions held in arrays, angles, padding and
// capitalising texts, joining, reversing and trimming, and key names.

#include <array>
#include <cstdint>
#include <string_view>

#include "ziz/script/vm/format_string.hpp"
#include "ziz/script/vm/helpers.hpp"

namespace ziz::script {

// Evaluates every argument before it looks at the name.
Answer anh_functions(VmContext& ctx, std::string_view lower_name, const XCall& call);
// Looks at the name first.
Answer itr_functions(VmContext& ctx, std::string_view lower_name, const XCall& call);

// The long key names that ScanCodeToChar tries before KEY_NAMES.
extern const std::array<KeyName, 58> KEY_LONG_NAMES;

// The text `array_text` gives for an array, started with no arrays open.
VmResult<std::string> array_text_of(VmContext& ctx, std::uint32_t id);

}  // namespace ziz::script
