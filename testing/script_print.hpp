/*
 * These overloads give GoogleTest a text for a value in a failed assertion in place of its raw
 * bytes. GoogleTest finds them by argument-dependent lookup, so they stand in the same namespace
 * as the types they print, and a test must include this header to get them.
 */
#pragma once
// Readable test failures for the compiler's small values.

#include <ostream>

#include "ziz/script/compile/diagnostic.hpp"
#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/compile/parse_line.hpp"
#include "ziz/script/compile/signatures.hpp"

namespace ziz::script {

inline void PrintTo(const LineToken& t, std::ostream* os) {
  *os << "{" << static_cast<int>(t.kind) << " '" << t.text << "'}";
}
inline void PrintTo(const ExprToken& t, std::ostream* os) {
  *os << "{" << static_cast<int>(t.kind) << " '" << t.text << "' " << static_cast<int>(t.flag) << "}";
}
inline void PrintTo(const Diagnostic& d, std::ostream* os) {
  *os << "{" << d.code << " '" << d.message << "' line " << d.line << (d.error ? " error}" : " warning}");
}
inline void PrintTo(const InlineDecl& d, std::ostream* os) {
  *os << "{" << static_cast<int>(d.type_code) << " '" << d.name << "'}";
}
// std::hex stays set on a stream until it is changed, so std::dec goes back in before returning;
// otherwise numbers printed later in the same message would come out in hex too.
inline void PrintTo(const FormFacts& f, std::ostream* os) {
  *os << "{0x" << std::hex << f.form_id << " sig 0x" << f.signature << std::dec << "}";
}
inline void PrintTo(const CommandSig& s, std::ostream* os) {
  *os << "{bounded " << s.bounded << " max " << s.max_args << " vanilla " << s.vanilla << " opcode " << s.opcode
      << " expr_args " << s.expr_args << " func ";
  if (const auto* n = std::get_if<FuncId::Name>(&s.func.v)) *os << n->value;
  else *os << std::get<FuncId::Opcode>(s.func.v).value;
  *os << "}";
}

}  // namespace ziz::script
