/*
 * Declares free functions that put compiled scripts and the script function library into a
 * SnapWriter. Each takes the writer by reference and the value by const reference and returns
 * nothing, so results come back through the writer's buffer and the order of calls is the order of
 * the bytes. Unlike SnapWriter's own methods, these calls cannot be chained.
 */
#pragma once
// Writers of compiled script units and the script function library in the
// byte form of "game.snap", mirroring ziz/snap/script_ir.hpp and
// ziz/snap/script_library.hpp one to one.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testing/snap_writer.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/library.hpp"
#include "ziz/script/unit.hpp"
#include "ziz/snap/script_ir.hpp"

namespace ziz::testing {

void write_var_slot(SnapWriter& w, const script::VarSlot& v);
void write_var_ref(SnapWriter& w, const script::VarRef& v);
void write_func_id(SnapWriter& w, const script::FuncId& v);
void write_call(SnapWriter& w, const script::Call& v);
// The (SnapWriter&, const T&) shape lets a function like this be passed directly as the callback
// of SnapWriter::list or SnapWriter::opt.
void write_arg(SnapWriter& w, const script::Arg& v);
void write_arg_list(SnapWriter& w, const std::vector<script::Arg>& v);

void write_xexpr(SnapWriter& w, const script::XExpr& v);
void write_xcall(SnapWriter& w, const script::XCall& v);
void write_stmt(SnapWriter& w, const script::Stmt& v);
void write_stmt_list(SnapWriter& w, const std::vector<script::Stmt>& v);
void write_token(SnapWriter& w, const script::Token& v);
void write_token_list(SnapWriter& w, const std::vector<script::Token>& v);

void write_unit_owner(SnapWriter& w, const script::UnitOwner& v);
void write_script_kind(SnapWriter& w, const script::ScriptKind& v);
void write_var_decl(SnapWriter& w, const script::VarDecl& v);
void write_ref_slot(SnapWriter& w, const script::RefSlot& v);
void write_event_block(SnapWriter& w, const script::ScriptBlock& v);
void write_unit_header(SnapWriter& w, const script::UnitHeader& v);
void write_unit_body(SnapWriter& w, const script::ScriptBody& v);
void write_compiled_script(SnapWriter& w, const snap::CompiledScript& v);

void write_param_spec(SnapWriter& w, const script::ParamSpec& v);
void write_param_specs(SnapWriter& w, const std::vector<script::ParamSpec>& v);
void write_function_entry(SnapWriter& w, const script::FunctionEntry& v);
// A std::map already iterates in ascending key order, so it can go to SnapWriter::map without the
// key_order step that a hash map needs.
void write_u16_text_map(SnapWriter& w, const std::map<std::uint16_t, std::string>& v);
void write_named_signature(SnapWriter& w, const script::NamedSignature& v);
// Hash maps are written in key order so that the bytes are reproducible.
void write_script_library(SnapWriter& w, const script::ScriptLibrary& v);

}  // namespace ziz::testing
