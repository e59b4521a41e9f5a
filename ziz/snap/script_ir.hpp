#pragma once
// The compiled scripts of "game.snap": script units in the binary form of the
// script IR (variant index, then fields; records untagged).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/unit.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// Expressions, statements, tokens and arguments open one level each while
// they are read; the 128th level is refused, as in the IR's JSON form.
inline constexpr int MAX_IR_DEPTH = 127;

// One element of the game data's compiled scripts.
struct CompiledScript {
  script::UnitHeader header;
  script::ScriptBody body;
  std::uint64_t number = 0;
  SharedText display_name;  // the host's name for the unit in messages

  friend bool operator==(const CompiledScript& a, const CompiledScript& b) {
    const bool names = (a.display_name == nullptr || b.display_name == nullptr)
                           ? a.display_name == b.display_name
                           : *a.display_name == *b.display_name;
    return names && a.header == b.header && a.body == b.body && a.number == b.number;
  }
};

Result<CompiledScript> read_compiled_script(SnapReader& r);
Result<script::UnitHeader> read_unit_header(SnapReader& r);
Result<script::UnitOwner> read_unit_owner(SnapReader& r);
Result<script::PackageEvent> read_package_event(SnapReader& r);
Result<script::ScriptKind> read_script_kind(SnapReader& r);
Result<std::array<std::uint32_t, 4>> read_unit_numbers(SnapReader& r);
Result<script::VarDecl> read_var_decl(SnapReader& r);
Result<script::VarType> read_var_type(SnapReader& r);
Result<script::RefSlot> read_ref_slot(SnapReader& r);
// The unit's blocks and top-level statements, each node of the IR read where
// it will live.
Result<script::ScriptBody> read_unit_body(SnapReader& r);

Result<script::VarRef> read_var_ref(SnapReader& r);
Result<script::VarSlot> read_var_slot(SnapReader& r);
Result<script::FuncId> read_func_id(SnapReader& r);
Result<script::XOp> read_xop(SnapReader& r);
Result<script::XAssign> read_xassign(SnapReader& r);
Result<script::Op> read_op(SnapReader& r);

// The compiled script that a script index gives for a script's form id; null
// when the form is not indexed or the stored position lies outside `scripts`.
const CompiledScript* indexed_script(const std::vector<CompiledScript>& scripts,
                                     const HashMap<std::uint32_t, std::uint64_t>& index,
                                     std::uint32_t script_form);

}  // namespace ziz::snap
