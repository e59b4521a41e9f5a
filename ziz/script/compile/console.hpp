#pragma once
// Compiles the text of a console unit ("CONS"), in the classic syntax or in
// the extender's brace syntax, which is rewritten into classic text first.

#include <string_view>

#include "ziz/script/compile/gen_context.hpp"

namespace ziz::script {

// The ordinary compile of classic text behind the console: the generator
// entry implements it.
class ClassicCompiler {
 public:
  virtual ~ClassicCompiler() = default;
  virtual CompiledScript compile(GenContext context, std::string_view source) const = 0;
};

enum class ConsoleSyntax : std::uint8_t { Classic, Extender };

// The first line that is neither blank nor a `//` comment decides: `name X;`
// (also `NAME X ; rest`) starts the brace syntax; anything else, or no such
// line, is classic text.
ConsoleSyntax detect_console_syntax(std::string_view text);

// Never fails: every problem is a diagnostic of the result. A brace-syntax
// text that does not tokenize or parse gives empty lists and the one error;
// otherwise the compile's diagnostics point at the lines the user wrote, and
// the rewrite's warnings follow them. The compile is strict (not lenient).
CompiledScript compile_script(std::string_view source, const NameTables& tables, const ScriptNameHost& host,
                              const ClassicCompiler& compiler);

// The console's compile through the script generator (`compile_source`).
class GeneratorCompiler final : public ClassicCompiler {
 public:
  CompiledScript compile(GenContext context, std::string_view source) const override;
};

CompiledScript compile_script(std::string_view source, const NameTables& tables, const ScriptNameHost& host);

}  // namespace ziz::script
