/*
 * Carries the script variables saved with one reference into that reference's script instance. A
 * script is chosen first; each variable is then checked against its header, translated and stored.
 * Plugin form IDs go through mods and created ones through created_ref_ids, so both maps must be
 * ready before the call. A variable that fails a step is counted with its reason, and the loop
 * goes on with the next.
 */
#include "ziz/game/data/script_vars.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/convert/report.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// The first seven texts are reasons for the left-out report. CREATED_VARS is a key of the
// converted counts, and LABEL goes along with each write.
constexpr std::string_view NO_SCRIPT = "reference has no script in load order";
constexpr std::string_view NOT_DECLARED = "not declared in script";
constexpr std::string_view NON_FINITE = "non-finite value";
constexpr std::string_view ZERO = "zero form ID";
constexpr std::string_view NOT_LOADED = "form of a plugin not loaded";
constexpr std::string_view CREATED = "created form (0xFF)";
constexpr std::string_view NOT_IN_ARRAY = "not in save form ID array";
constexpr std::string_view CREATED_VARS = "created_ref_script_vars";
constexpr std::string_view LABEL = "fos_convert";

std::optional<FormId> remapped(const save::ModIndexMap& mods, std::uint32_t id) {
  const std::size_t plugin = id >> 24;
  if (plugin >= mods.entries.size() || !mods.entries[plugin].found) return std::nullopt;
  // Only the top byte, the plugin's position, changes. If plugin 0x05 of the save now sits at
  // 0x08, 0x05001234 becomes 0x08001234.
  return (static_cast<FormId>(mods.entries[plugin].index) << 24) | (id & 0xFFFFFF);
}

std::optional<FormId> chosen_script(const Game& game, const snap::GameData& data, const snap::WorldData& world,
                                    FormId reference, const save::ScriptExtra& saved, const save::ModIndexMap& mods) {
  // The saved script is used only when it is nonzero, not a created form, from a loaded plugin and
  // present in the data. Otherwise the script of the reference's base is taken.
  if (saved.script && *saved.script != 0 && *saved.script < save::CREATED_FORM_BASE)
    if (auto id = remapped(mods, *saved.script); id && data_script(data, *id) != nullptr) return id;
  std::optional<FormId> base;
  if (const snap::PlacedRef* p = world.placed_ref(reference)) base = p->base;
  else if (const sim::RefState* live = game.sim.live_ref(reference)) base = live->base;
  if (!base) return std::nullopt;
  return base_script(data, *base);
}

}  // namespace

bool convert_saved_ref_vars(Game& game, const snap::GameData& data, const snap::WorldData& world, FormId reference,
                            const save::ScriptExtra& saved, const save::ModIndexMap& mods,
                            const std::map<FormId, FormId>& created_ref_ids, std::string_view count_key,
                            std::string_view category, ReportCounts& converted, ReportCounts& left_out) {
  const auto script = chosen_script(game, data, world, reference, saved, mods);
  if (!script) {
    // This is counted once for the whole reference, and only when there were variables to carry
    // over.
    if (!saved.variables.empty()) count_report_pair(left_out, category, NO_SCRIPT);
    return false;
  }
  const snap::CompiledScript* compiled = data_script(data, *script);
  bool stored = false;
  for (const save::ScriptVar& var : saved.variables) {
    // The index is cut to 16 bits when stored, so larger ones are refused here; 0x10001 would
    // otherwise turn into 1.
    const bool declared = var.index <= 0xFFFF && compiled != nullptr &&
                          std::ranges::any_of(compiled->header.vars,
                                              [&](const script::VarDecl& d) { return d.index == var.index; });
    if (!declared) {
      count_report_pair(left_out, category, NOT_DECLARED);
      continue;
    }
    ScriptVarValue value;
    bool created = false;
    switch (var.value.kind) {
      case save::ScriptVarValue::Kind::number:
        if (!std::isfinite(var.value.number)) {
          count_report_pair(left_out, category, NON_FINITE);
          // Inside the switch, continue drops the variable, while break leads on to the store
          // below.
          continue;
        }
        value = ScriptVarValue::num(var.value.number);
        break;
      case save::ScriptVarValue::Kind::ref: {
        if (!var.value.ref) {
          // A reference without an ID is kept as 0, unlike an ID that is itself 0, which is left
          // out.
          value = ScriptVarValue::ref(0);
          break;
        }
        const std::uint32_t id = *var.value.ref;
        if (id == 0) {
          count_report_pair(left_out, category, ZERO);
          continue;
        }
        // Created IDs must be caught before remapped, which would read their top byte as a plugin
        // position.
        if (id >= save::CREATED_FORM_BASE) {
          auto it = created_ref_ids.find(id);
          if (it == created_ref_ids.end()) {
            count_report_pair(left_out, category, CREATED);
            continue;
          }
          value = ScriptVarValue::ref(it->second);
          created = true;
          break;
        }
        auto mapped = remapped(mods, id);
        if (!mapped) {
          count_report_pair(left_out, category, NOT_LOADED);
          continue;
        }
        value = ScriptVarValue::ref(*mapped);
        break;
      }
      case save::ScriptVarValue::Kind::unresolved:
        count_report_pair(left_out, category, NOT_IN_ARRAY);
        continue;
    }
    set_script_var(game, InstanceOwner::ref(reference), *script, static_cast<std::uint16_t>(var.index), value, LABEL,
                   true);
    count_report_key(converted, count_key);
    // A variable that points to a created form counts under both keys.
    if (created) count_report_key(converted, CREATED_VARS);
    stored = true;
  }
  return stored;
}

}  // namespace ziz::game
