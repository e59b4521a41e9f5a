#pragma once
// A whole classic script (or console statement list) into bytecode: lines,
// multi-line lambdas cut out, parsing, declarations, then each line routed
// and lowered.

#include <string_view>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/parse_line.hpp"

namespace ziz::script {

// Never fails; every problem is a diagnostic of the result.
CompiledScript generate_unit(GenContext& context, std::string_view source);

// Runs the generator over the text with a context of `new_gen_context`; one
// context serves one compile.
CompiledScript compile_source(GenContext&& context, std::string_view source);

}  // namespace ziz::script
