#include "ziz/game/extender/effect_properties.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::int64_t ARCHETYPE_SCRIPT = 1;

const snap::ItemData* effect_entry(const Game& game, FormId effect) {
  auto it = game.data.item_records.find(clone_source(game, effect));
  return it == game.data.item_records.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::uint32_t> form_byte_property(const Game& game, FormId effect) {
  if (auto it = game.effect_flag_overrides.find(effect); it != game.effect_flag_overrides.end()) return it->second;
  const snap::ItemData* entry = effect_entry(game, effect);
  if (entry == nullptr) return std::nullopt;
  return static_cast<std::uint32_t>(entry->value_a);
}

std::optional<FormId> form_table_u32_property(const Game& game, FormId effect) {
  const snap::ItemData* entry = effect_entry(game, effect);
  if (entry == nullptr || entry->kind != ARCHETYPE_SCRIPT) return std::nullopt;
  if (auto it = game.effect_script_overrides.find(effect); it != game.effect_script_overrides.end())
    return it->second;
  return entry->form_a;
}

}  // namespace ziz::game
