/*
 * Reads item records through clones: a clone gets its source's record, with run-time overrides
 * applied to a copy.
 */
#include "ziz/game/data/items.hpp"

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

FormId instance_source(const Game& game, FormId form) { return clone_source(game, form); }

std::optional<snap::ItemData> item_data(const Game& game, FormId form) {
  auto it = game.data.item_records.find(clone_source(game, form));
  if (it == game.data.item_records.end()) return std::nullopt;
  snap::ItemData d = it->second;
  // Overrides are looked up by `form`, not by its source, so a clone does not pick up those set on
  // its source.
  if (auto flags = game.effect_flag_overrides.find(form); flags != game.effect_flag_overrides.end())
    d.value_a = flags->second;
  if (auto script = game.effect_script_overrides.find(form);
      d.kind == ARCHETYPE_SCRIPT && script != game.effect_script_overrides.end())
    d.form_a = script->second;
  return d;
}

}  // namespace ziz::game
