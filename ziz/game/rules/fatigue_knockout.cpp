/*
 * Knocks down an actor whose Fatigue is 0 or below and names the attacker of its last hit, if one
 * is recorded. The player, and actors already knocked out or dead, are left alone.
 */
#include "ziz/game/rules/fatigue_knockout.hpp"

#include <optional>

#include "ziz/game/ai/knock_downs.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

void fatigue_knockout(Game& game, FormId actor) {
  if (actor == PLAYER_REF) return;
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && (e->knocked_out || e->dead)) return;
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base || template_source(game, *base, actor, TemplateAspect::Stats).record == nullptr) return;
  auto fatigue = actor_value(game, actor, av::FATIGUE);
  if (!fatigue || *fatigue > 0) return;
  const ActorEntry* e = actor_entry(game, actor);
  // Without a recorded hit or attacker, the knock-down gets 0 for both arguments that depend on
  // it.
  const std::optional<FormId> attacker = e != nullptr && e->last_hit ? e->last_hit->attacker : std::nullopt;
  knock_down(game, actor, KnockOutCause::Fatigue, attacker ? 1 : 0, attacker.value_or(0), PushImpulse{});
}

}  // namespace ziz::game
