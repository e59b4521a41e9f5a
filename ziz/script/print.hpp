#pragma once
// IR back to script text, for traces and messages: classic statements in the
// game's keywords, extended ones in the extender's syntax. Variables and
// references are named from the unit's lists, functions and enumeration
// members from the script library. Nested bodies follow as further lines,
// without indentation.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/script/ir/types.hpp"
#include "ziz/script/library.hpp"

namespace ziz::script {

// (form id, variable number) -> that variable's name in the form's script.
using RemoteNames = std::function<std::optional<std::string>(std::uint32_t, std::uint16_t)>;

struct PrintContext {
  std::span<const VarDecl> vars;  // the unit's variable list
  std::span<const RefSlot> refs;  // its reference list; entries count from 1
  const ScriptLibrary* library = nullptr;
  RemoteNames remote_names;  // may be empty: no names known
};

// The statement's first printed line, trimmed; empty when it prints no line.
std::string print_stmts(const PrintContext& ctx, const Stmt& stmt);

// The printers that build on one another.
void print_stmt_lines(const PrintContext& ctx, const Stmt& stmt, std::vector<std::string>& lines);
std::string print_xexpr(const PrintContext& ctx, const XExpr& expr);
std::string print_tokens(const PrintContext& ctx, std::span<const Token> tokens);
// `opcode` names the call the argument belongs to, when there is one.
void print_arg_words(const PrintContext& ctx, const Arg& arg, std::optional<std::uint16_t> opcode,
                     std::size_t position, std::vector<std::string>& words);
std::string print_var_ref(const PrintContext& ctx, const VarRef& var);
std::string print_ref_entry(const PrintContext& ctx, std::uint16_t n);
std::string print_number(double value);

}  // namespace ziz::script
