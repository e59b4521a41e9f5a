/*
 * Decides whether a weapon can jam from its animation code and its jam time, refusing when either
 * is absent.
 */
#include "ziz/game/extender/showoff_timer/weapon_jam.hpp"

#include <cmath>
#include <optional>

#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

bool weapon_can_jam(const Game& game, FormId weapon) {
  const std::optional<std::int64_t> type = weapon_animation_code(game, weapon);
  if (!type || *type < 3 || *type > 9) return false;
  const std::optional<script::ScriptValue> jam = get_form_field(game, weapon, "DNAM", "jam_time");
  const script::ScriptValue::Num* t = jam ? jam->as_num() : nullptr;
  // NaN fails the comparison with 0, infinity fails isfinite, and a field that holds no number
  // leaves t null.
  return t && t->value > 0 && std::isfinite(t->value);
}

}  // namespace ziz::game
