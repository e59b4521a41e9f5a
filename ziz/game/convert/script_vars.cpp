/*
 * Moves the script variables a save holds for one reference into the live game's instance of that
 * reference. It first settles which loaded script they belong to, then takes each variable through
 * a declaration check, a check by the kind of its value, and the store. References inside the
 * values are translated on the way: plugin forms through the mod index, forms from 0xFF000000 up
 * through `created_forms`, which must therefore be filled before the call. The two count maps are
 * only added to, so several calls can share them.
 */
#include "ziz/game/convert/script_vars.hpp"

#include <bit>

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/runs/script_variables.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/mod_index.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr FormId CREATED_FIRST = 0xFF000000;

// An exponent with all its bits set means infinity or NaN, so one masked comparison catches both,
// whatever the sign.
bool finite_bits(double v) { return (std::bit_cast<std::uint64_t>(v) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull; }

// A variable index is 16 bits wide: a wider one in a save or a damaged
// plugin's declaration would land on another variable.
bool declares(const snap::CompiledScript& s, std::uint32_t index) {
  return index <= 0xFFFF && var_declaration(s, index) != nullptr;
}

// The script the saved variables belong to: the saved one when its plugin
// is loaded and the game data has it, else the reference's base's.
std::optional<FormId> saved_vars_script(const Game& game, FormId reference, const save::ScriptExtra& saved,
                                        const save::ModIndexMap& mod_index) {
  // A script ID that is absent, zero, created in play, or not found after remapping is no error:
  // it falls through to the base's script.
  if (saved.script && *saved.script != 0 && *saved.script < CREATED_FIRST)
    if (const std::optional<std::uint32_t> id = save::remap_form_id(mod_index, *saved.script))
      if (script_by_id(game.data, *id) != nullptr) return *id;
  std::optional<FormId> base;
  // Live state is asked only for a reference the world data does not place.
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) base = placed->base;
  else if (const sim::RefState* live = game.sim.live_ref(reference)) base = live->base;
  if (!base) return std::nullopt;
  return base_script(game.data, *base);
}

}  // namespace

bool convert_saved_ref_vars(Game& game, FormId reference, const save::ScriptExtra& saved,
                            const save::ModIndexMap& mod_index, const std::map<FormId, FormId>& created_forms,
                            std::string_view count_key, std::string_view category, ReportCounts& converted,
                            ReportCounts& left_out) {
  const std::optional<FormId> script = saved_vars_script(game, reference, saved, mod_index);
  if (!script) {
    // Counted once for the whole reference, however many variables it holds, and not at all when
    // it holds none.
    if (!saved.variables.empty()) count_report_pair(left_out, category, "reference has no script in load order");
    return false;
  }
  const snap::CompiledScript& compiled = *script_by_id(game.data, *script);
  bool stored = false;
  for (const save::ScriptVar& var : saved.variables) {
    auto leave_out = [&](std::string_view reason) { count_report_pair(left_out, category, reason); };
    if (!declares(compiled, var.index)) {
      leave_out("not declared in script");
      continue;
    }
    // Stays empty on each path that leaves the variable out, so a variable is either stored or
    // counted under one reason.
    std::optional<ScriptVarValue> value;
    bool created = false;
    switch (var.value.kind) {
      case save::ScriptVarValue::Kind::number:
        if (!finite_bits(var.value.number)) leave_out("non-finite value");
        else value = ScriptVarValue::num(var.value.number);
        break;
      case save::ScriptVarValue::Kind::ref:
        if (!var.value.ref) {
          // An absent reference is the null reference and is stored as 0; an explicit form ID of 0
          // is left out below.
          value = ScriptVarValue::ref(0);
        } else if (*var.value.ref == 0) {
          leave_out("zero form ID");
        } else if (*var.value.ref < CREATED_FIRST) {
          if (const std::optional<std::uint32_t> id = save::remap_form_id(mod_index, *var.value.ref))
            value = ScriptVarValue::ref(*id);
          else leave_out("form of a plugin not loaded");
        } else if (auto it = created_forms.find(*var.value.ref); it != created_forms.end()) {
          value = ScriptVarValue::ref(it->second);
          created = true;
        } else {
          leave_out("created form (0xFF)");
        }
        break;
      case save::ScriptVarValue::Kind::unresolved: leave_out("not in save form ID array"); break;
    }
    if (!value) continue;
    // The cast loses nothing, since `declares` let through only indices up to 0xFFFF.
    set_script_var(game, InstanceOwner::ref(reference), *script, static_cast<std::uint16_t>(var.index), *value,
                   "fos_convert", false);
    count_report_key(converted, count_key);
    if (created) count_report_key(converted, "created_ref_script_vars");
    stored = true;
  }
  return stored;
}

}  // namespace ziz::game
