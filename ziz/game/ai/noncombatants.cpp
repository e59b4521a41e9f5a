/*
 * Answers two questions about an actor from its template-resolved records: whether its base is a
 * ghost and whether it never fights. Both read flags through creature_flag, with the record's own
 * field as the last argument, or false when there is no record.
 */
#include "ziz/game/ai/noncombatants.hpp"

#include <optional>

#include "ziz/game/ai/weapons.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/base_flags.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t ACBS_NEVER_FIGHTS = 1u << 23;

}  // namespace

bool base_is_ghost(const Game& game, FormId base, FormId reference) {
  // A base known to be an NPC is never a ghost here; an unknown base goes on to the template
  // lookup.
  if (auto it = game.data.actor_bases.find(base);
      it != game.data.actor_bases.end() && it->second.signature == snap::NPC_SIGNATURE)
    return false;
  const TemplateAnswer source = template_source(game, base, reference, TemplateAspect::BaseData);
  return creature_flag(game, source, GHOST_FLAG, source.record != nullptr && source.record->ghost);
}

bool never_fights(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return false;
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base) return false;
  const TemplateAnswer flags = template_source(game, *base, actor, TemplateAspect::BaseData);
  if (!creature_flag(game, flags, ACBS_NEVER_FIGHTS, flags.record != nullptr && flags.record->immobile))
    return false;
  // The stats aspect's two leading optional numbers: creature type and combat skill.
  const TemplateAnswer stats = template_source(game, *base, actor, TemplateAspect::Stats);
  // Both numbers must be present and zero, since an empty optional compares unequal to 0.
  if (stats.record == nullptr || stats.record->creature_type != 0 || stats.record->combat_skill != 0) return false;
  // Even a flagged actor fights once it has a weapon.
  return !actor_has_weapon(game, actor);
}

}  // namespace ziz::game
