#pragma once
// Text splitting for the string built-ins, the 16-bit field writer of the
// bytecode generator, and the opcode of a command's name.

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

// The opcode of a command name, compared in ASCII lower case.
std::optional<std::uint16_t> opcode_by_name(const ScriptLibrary& library, std::string_view name);

}  // namespace ziz::script
