#include "ziz/game/data/scripts.hpp"

#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::optional<FormId> base_script(const snap::GameData& data, FormId base) {
  auto it = data.u32_by_u32_34.find(base);
  if (it == data.u32_by_u32_34.end()) return std::nullopt;
  if (data_script(data, it->second) == nullptr) return std::nullopt;
  return it->second;
}

const snap::CompiledScript* data_script(const snap::GameData& data, FormId script) {
  return snap::indexed_script(data.scripts, data.script_index, script);
}

}  // namespace ziz::game

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/events.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"

namespace ziz::game {

std::optional<FormId> reference_script(const Game& game, FormId reference) {
  FormId base = 0;
  if (const sim::RefState* live = game.sim.live_ref(reference)) base = live->base;
  else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) base = placed->base;
  else if (reference == PLAYER_REF) base = PLAYER_BASE;
  else return std::nullopt;
  if (game.data.actor_bases.contains(base)) {
    const TemplateAnswer t = template_source(game, base, reference, TemplateAspect::Script);
    if (t.record != nullptr) base = t.base;
  }
  if (auto it = game.script_overrides.find(base); it != game.script_overrides.end()) return it->second;
  return base_script(game.data, base);
}

std::string form_label(const snap::GameData& data, FormId form) {
  if (auto it = data.editor_ids.find(form); it != data.editor_ids.end()) return it->second;
  return fmt::format("0x{:08X}", form);
}

namespace {

// What a typed write into an integer variable stores.
ScriptVarValue as_integer_value(const ScriptVarValue& v) {
  const double x = v.is_ref() ? static_cast<double>(v.form_id) : v.number;
  if (!(x >= -2147483648.0 && x < 2147483648.0)) return ScriptVarValue::num(-2147483648.0);
  return ScriptVarValue::num(std::trunc(x));
}

enum class VarKind : std::uint8_t { Integer, Plain, Unknown };

VarKind declared_kind(const Game& game, FormId script, std::uint16_t index) {
  if (const snap::CompiledScript* s = data_script(game.data, script)) {
    auto it = std::ranges::find_if(s->header.vars, [&](const script::VarDecl& d) { return d.index == index; });
    if (it != s->header.vars.end())
      return std::holds_alternative<script::VarType::Int>(it->kind.v) ? VarKind::Integer : VarKind::Plain;
  }
  if (index & 0x8000) {
    if (auto added = game.jip10.added_vars.find(script); added != game.jip10.added_vars.end()) {
      const std::size_t pos = index & 0x7FFF;
      if (pos < added->second.size() && !added->second[pos].empty()) return VarKind::Plain;
    }
  }
  return VarKind::Unknown;
}

}  // namespace

void set_script_var(Game& game, const InstanceOwner& owner, FormId script, std::uint16_t index,
                    ScriptVarValue value, std::string_view label, bool as_integer) {
  switch (declared_kind(game, script, index)) {
    case VarKind::Integer:
      value = as_integer_value(value);
      break;
    case VarKind::Plain:
      break;
    case VarKind::Unknown:
      record_event(game, event::ScriptVariableNote{form_label(game.data, script), std::string(label), index});
      if (as_integer) value = as_integer_value(value);
      break;
  }
  store_instance_var(game, owner, script, index, value);
}

}  // namespace ziz::game
