#include "ziz/game/ai/knock_downs.hpp"

#include "ziz/game/actors/actor_values.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/functions/form_resolver.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

int priority(KnockOutCause cause) {
  switch (cause) {
    case KnockOutCause::Essential: return 3;
    case KnockOutCause::Fatigue: return 2;
    case KnockOutCause::Paralyzed: return 1;
    case KnockOutCause::Pushed:
    case KnockOutCause::KnockedDown: return 0;
  }
  return 0;
}

}  // namespace

const char* knock_cause_name(KnockOutCause cause) {
  switch (cause) {
    case KnockOutCause::Essential: return "essential";
    case KnockOutCause::Fatigue: return "fatigue";
    case KnockOutCause::Pushed: return "pushed";
    case KnockOutCause::KnockedDown: return "knocked_down";
    case KnockOutCause::Paralyzed: return "paralyzed";
  }
  return "essential";
}

bool knock_down(Game& game, FormId actor, KnockOutCause cause, std::optional<FormId> /*attacker*/) {
  const bool pushed = cause == KnockOutCause::Pushed;
  if (actor == PLAYER_REF && (cause == KnockOutCause::Essential || cause == KnockOutCause::Fatigue)) return false;
  const ActorEntry* entry = actor_entry(game, actor);
  if (entry != nullptr && entry->dead) return false;

  std::optional<bool> facing_up;
  bool new_pushed = pushed;
  bool raise_events = true;
  if (entry != nullptr && entry->knocked_out) {
    const KnockOut& k = *entry->knocked_out;
    const bool rising = k.rising.has_value();
    const bool outranks = rising ? cause != KnockOutCause::Fatigue : priority(cause) > priority(k.cause);
    if (!outranks) {
      ActorEntry& e = actor_entry_mut(game, actor);
      if (!rising && pushed) e.knocked_out->pushed = true;
      return false;
    }
    if (!rising) {
      facing_up = k.facing_up;
      new_pushed = pushed || k.pushed;
      raise_events = false;
    }
  }
  ActorEntry& e = actor_entry_mut(game, actor);
  e.knocked_out = KnockOut{cause, game.time, facing_up, false, std::nullopt, new_pushed};
  record_event(game, event::ReactionTopicSaid{knock_cause_name(cause), actor});
  if (raise_events) {
    const ScriptValue self = ScriptValue::ref(actor);
    dispatch_jip_event(game, "ragdoll", std::span<const ScriptValue>(&self, 1));
  }
  return true;
}

void limb_reaction(Game& game, FormId actor) {
  if (actor == PLAYER_REF) return;
  if (const ActorEntry* e = actor_entry(game, actor); e != nullptr && (e->knocked_out || e->dead)) return;
  const std::optional<FormId> base = resolve_form_id(game, actor);
  if (!base || template_source(game, *base, actor, TemplateAspect::Stats).record == nullptr) return;
  auto fatigue = actor_value(game, actor, av::FATIGUE);
  if (!fatigue || *fatigue > 0) return;
  const ActorEntry* e = actor_entry(game, actor);
  std::optional<FormId> attacker = e != nullptr && e->last_hit ? e->last_hit->attacker : std::nullopt;
  knock_down(game, actor, KnockOutCause::Fatigue, attacker);
}

}  // namespace ziz::game
