#include "ziz/game/extender/showoff_timer/weapon_jam.hpp"

#include <cmath>
#include <optional>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool weapon_can_jam(const Game& game, FormId weapon) {
  std::optional<std::int64_t> type;
  const std::optional<script::ScriptValue> field = get_form_field(game, weapon, "DNAM", "animation_type");
  if (const script::ScriptValue::Num* n = field ? field->as_num() : nullptr; n && std::isfinite(n->value))
    type = saturate_cast<std::int64_t>(std::trunc(n->value));
  else if (auto it = game.data.weapon_anim_types.find(clone_source(game, weapon));
           it != game.data.weapon_anim_types.end())
    type = it->second;
  if (!type || *type < 3 || *type > 9) return false;
  const std::optional<script::ScriptValue> jam = get_form_field(game, weapon, "DNAM", "jam_time");
  const script::ScriptValue::Num* t = jam ? jam->as_num() : nullptr;
  return t && t->value > 0 && std::isfinite(t->value);
}

}  // namespace ziz::game
