/*
 * Finds a spell's flags byte: the clone source must be a spell record, then a numeric script edit
 * under the id asked for wins over the spell table.
 */
#include "ziz/game/extender/magic_item_flags.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::uint8_t spell_flags(const Game& game, FormId form) {
  const FormId source = clone_source(game, form);
  auto type = game.data.record_types.find(source);
  if (type == game.data.record_types.end() || type->second != snap::Signature{'S', 'P', 'E', 'L'}) return 0;
  if (const script::ScriptValue* edit = game.field_edits.find(form, "SPIT/flags"))
    if (const auto* n = edit->as_num()) {
      // NaN passes through clamp and has no byte value, so it leaves first; then 300 gives 255, -4
      // gives 0 and 17.9 gives 17.
      if (std::isnan(n->value)) return 0;
      return static_cast<std::uint8_t>(std::trunc(std::clamp(n->value, 0.0, 255.0)));
    }
  auto it = game.data.spell_flags.find(source);
  return it == game.data.spell_flags.end() ? 0 : it->second;
}

}  // namespace ziz::game
