#pragma once
// Text splitting for the string built-ins, the 16-bit field writer of the
// bytecode generator, and the look-ups of a function's opcode and of an
// extender command's signature by name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/library.hpp"

namespace ziz::script {

// The non-empty pieces between characters of `delimiters` (a set of characters).
std::vector<std::string> split_on_any(std::string_view text, std::string_view delimiters);

// The non-empty pieces between non-overlapping matches of `delimiter`, which
// must not be empty.
std::vector<std::string> split_on_text(std::string_view text, std::string_view delimiter);

// Low byte first.
void push_u16_le(std::vector<std::uint8_t>& out, std::uint16_t value);

// The opcode of a function of the table, its name compared without ASCII case.
std::optional<std::uint16_t> opcode_by_name(const ScriptLibrary& library, std::string_view name);

// The named signature of an extender command, its name compared without
// ASCII case; null when the library has none.
const NamedSignature* extender_command(const ScriptLibrary& library, std::string_view name);

}  // namespace ziz::script
