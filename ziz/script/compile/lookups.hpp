#pragma once
// Lookups shared by the name, call-argument, line-routing and lambda
// generators.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/parse_line.hpp"
#include "ziz/script/library.hpp"

namespace ziz::script {

// The type text of parameter `position` (from 0) of a function: "float" or
// "int" for a parameter marked numeric, else its type name; empty for an
// unknown opcode or a position past the last parameter.
std::string param_type_name(const ScriptLibrary& library, std::uint16_t opcode, std::size_t position);

// Declares the variables of parsed lines, each on its own line number:
// declaration lines first, then the line's inline declarations.
void declare_line_variables(GenContext& context, const std::vector<ParsedLine>& lines);

// True when the word names nothing the classic syntax knows, so that its line
// must be read as extended syntax.
bool is_extended_name(GenContext& context, std::string_view word);

// In lenient compiles, 1 to 7 hexadecimal digits naming a form the host knows.
std::optional<FormFacts> short_form_id(const GenContext& context, std::string_view word);

}  // namespace ziz::script
