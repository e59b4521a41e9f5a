/*
 * Answers small questions about a compiled script unit from its header and variable types,
 * changing nothing. Each answer is a direct lookup with a fallback or an empty result when no case
 * fits.
 */
#include "ziz/game/runs/units.hpp"

#include <variant>

#include "ziz/script/ir/types.hpp"
#include "ziz/script/vm/helpers.hpp"
#include "ziz/snap/script_ir.hpp"

namespace ziz::game {

const std::string& unit_label(const snap::CompiledScript& unit) {
  // The reference points to text the unit holds, so it must not outlive the unit.
  return unit.display_name ? *unit.display_name : unit.header.unit_name;
}

std::uint32_t kind_of_type(const script::VarType& type) {
  const auto* other = std::get_if<script::VarType::Other>(&type.v);
  if (other == nullptr) return 0;
  if (other->name == "array_var") return 2;
  if (other->name == "string_var") return 1;
  return 0;
}

std::optional<FormId> unit_owner_reference(const snap::CompiledScript& unit) {
  const auto& owner = unit.header.owner.v;
  if (const auto* p = std::get_if<script::UnitOwner::Patrol>(&owner)) return p->form_id;
  // Other owners count only when their record type is one of a placed reference.
  if (const auto* o = std::get_if<script::UnitOwner::Other>(&owner); o && script::is_placed_ref_type(o->record_type))
    return o->form_id;
  return std::nullopt;
}

bool unit_owned_by_script_runner(const snap::CompiledScript& unit) {
  const auto* o = std::get_if<script::UnitOwner::Other>(&unit.header.owner.v);
  return o != nullptr && o->record_type == "SR";
}

}  // namespace ziz::game
