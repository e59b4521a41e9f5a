#pragma once
// What a run reads of a compiled script unit itself: its text in messages,
// its owner and the kinds of its declared variables.

#include <cstdint>
#include <optional>
#include <string>

namespace ziz::snap {
struct CompiledScript;
}

namespace ziz::script {
struct VarType;
}

namespace ziz::game {

using FormId = std::uint32_t;

// The unit's text in messages: its label, else its name.
const std::string& unit_label(const snap::CompiledScript& unit);
// The reference that owns a unit, when a reference owns it.
std::optional<FormId> unit_owner_reference(const snap::CompiledScript& unit);
// Whether the unit is the script runner's ("SR").
bool unit_owned_by_script_runner(const snap::CompiledScript& unit);
// A declared variable type's kind: 2 array_var, 1 string_var, 0 plain.
std::uint32_t kind_of_type(const script::VarType& type);

}  // namespace ziz::game
