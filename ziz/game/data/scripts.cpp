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

#include <fmt/format.h>

#include "ziz/game/data/templates.hpp"
#include "ziz/game/state/game.hpp"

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

}  // namespace ziz::game
