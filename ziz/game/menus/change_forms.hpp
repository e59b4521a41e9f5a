#pragma once
// The record names of the PC save's change-form kinds, as save lists and
// reports show them.

#include <cstdint>
#include <string_view>

namespace ziz::game {

// "REFR" for kind 0 ... "CHAL" for kind 50; "UNKNOWN" for every kind
// without a name.
std::string_view change_form_type_name(std::uint8_t kind);

}  // namespace ziz::game
