/*
 * Switches an effect's value change off and on by effect id, passing the work to the take-back and
 * application code and storing the result on the entry.
 */
#include "ziz/game/rules/effect_changes.hpp"

#include <algorithm>

#include "ziz/game/rules/effect_apply.hpp"
#include "ziz/game/rules/effect_start.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

ActiveEffect* find_effect(Game& game, std::uint32_t id) {
  auto it = std::ranges::find(game.effects, id, &ActiveEffect::id);
  return it == game.effects.end() ? nullptr : &*it;
}

}  // namespace

void revert_effect_change(Game& game, std::uint32_t effect_id) { take_back_effect_change(game, effect_id); }

void reapply_effect_change(Game& game, std::uint32_t effect_id) {
  ActiveEffect* e = find_effect(game, effect_id);
  if (e == nullptr || !e->change) return;
  const FormId target = e->target;
  EffectChange change = *e->change;
  if (change.kind == EffectChangeKind::Modifier) {
    // The change must not be in force already: applied is overwritten here, so a second
    // application would leave the first one in place after a take-back.
    ref_effect_apply(game, target, change);
  } else {
    apply_effect_value_change(game, target, change.code, change.amount, change.parts, change.limb, e->caster);
    change.applied += change.amount;
  }
  // Looked up again because the calls above take the whole game and may alter the list.
  if ((e = find_effect(game, effect_id)) != nullptr && e->change) e->change = change;
}

}  // namespace ziz::game
