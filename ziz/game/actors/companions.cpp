/*
 * Answers script calls about actors from state kept in Game: the per-actor entries, the running
 * perk acts, the awareness records and the planted items. Handlers that need a receiver take it
 * through required_calling_ref and pass its failure on, while others fall back to the player or to
 * an empty answer. Detonation is not carried out here but queued in pending_actions. BINDINGS ties
 * each function number to its handler, and companion_functions hands that table out.
 */
#include "ziz/game/actors/companions.hpp"

#include <algorithm>
#include <array>

#include "ziz/game/actors/entry_flags.hpp"
#include "ziz/game/actors/perk_acts.hpp"
#include "ziz/game/ai/shared_ops.hpp"
#include "ziz/game/ai/targets.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

CallResult get_player_teammate(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // The player is no teammate of their own: the answer is 0 even if the flag is set in the
  // player's entry.
  if (receiver == PLAYER_REF) return CallValue::num(0);
  return get_entry_flag<&ActorEntry::teammate>(game, call, args);
}

CallResult set_player_teammate(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Leaves before the flag is written, so the call creates no entry for the player.
  if (receiver == PLAYER_REF) return CallValue::num(0);
  return set_entry_flag<&ActorEntry::teammate>(game, call, args);
}

CallResult get_player_teammate_count(Game& game, const ScriptCall&, CallArgs) {
  // Dead teammates keep their flag but are not counted; whether an actor is loaded plays no part.
  const auto living = std::ranges::count_if(game.extra, [](const auto& e) { return e.second.teammate && !e.second.dead; });
  return CallValue::num(static_cast<double>(living));
}

// The performer of a perk act: a form, else the player.
FormId lenient_actor(CallArgs args) { return arg_optional_form(args, 0).value_or(PLAYER_REF); }

// The receiver is the sleeper and the argument the one who performs the act. A refused check
// becomes an error, not a result of 0.
CallResult start_mister_sandman(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  if (!sandman_check(game, receiver, lenient_actor(args)))
    return fail("{} is not asleep: StartMisterSandman refused", form_label(game.data, receiver));
  return CallValue::num(0);
}

CallResult start_cannibal(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  cannibal_check(game, receiver, lenient_actor(args));
  return CallValue::num(0);
}

// The first act in the list whose performer is the receiver decides.
CallResult perk_act_running(Game& game, const ScriptCall& call, PerkActKind kind) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const auto act = std::ranges::find_if(game.perk_acts, [&](const PerkAct& a) {
    // The receiver is matched as performer, not as target. The comparison is strict, so an act
    // that ends at 100 is already over at time 100; it stays in the list, since this only reads.
    return a.kind == kind && a.actor == receiver && a.ends > game.time;
  });
  return CallValue::yes_no(act != game.perk_acts.end());
}

CallResult get_sandman(Game& game, const ScriptCall& call, CallArgs) {
  return perk_act_running(game, call, PerkActKind::Sandman);
}
CallResult get_cannibal(Game& game, const ScriptCall& call, CallArgs) {
  return perk_act_running(game, call, PerkActKind::Cannibal);
}

CallResult get_hit_location(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, receiver);
  // -1 stands both for an actor without an entry and for one with no recorded hit.
  return CallValue::num(e != nullptr && e->last_hit ? e->last_hit->location : -1);
}

CallResult get_last_hit_critical(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, receiver);
  return CallValue::yes_no(e != nullptr && e->last_hit && e->last_hit->critical);
}

// The owner of an item whose script runs in a container is the container.
CallResult get_owner_last_target(Game& game, const ScriptCall& call, CallArgs) {
  // A held item's holder wins over any reference the call names; other kinds of owner use the
  // calling reference. With neither, the answer is reference 0 rather than an error.
  const std::optional<FormId> actor = call.var_owner && call.var_owner->kind == OwnerKind::Item
                                          ? std::optional(call.var_owner->holder())
                                          : calling_ref(call);
  if (!actor) return CallValue::ref(0);
  // A remembered target comes first, and awareness is consulted only without one.
  if (const ActorEntry* e = actor_entry(game, *actor); e != nullptr && e->last_target)
    return CallValue::ref(*e->last_target);
  const auto record = game.awareness.find(*actor);
  if (record == game.awareness.end()) return CallValue::ref(0);
  const Awareness& a = record->second;
  // In combat a Detected player goes ahead of whatever preferred_target would choose. If the
  // player is merely Noticed and a dog is Detected, this is passed over and the choice falls to
  // preferred_target.
  if (a.state == AwarenessLevel::Combat)
    if (auto player = a.targets.find(PLAYER_REF);
        player != a.targets.end() && player->second.band == DetectionBand::Detected)
      return CallValue::ref(PLAYER_REF);
  const auto preferred = preferred_target(a);
  return CallValue::ref(preferred ? preferred->first : 0);
}

CallResult get_planted_explosive(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  // Settings are read once and kept, so a later change to them shows here only after the cache is
  // emptied.
  if (!game.pickpocket_settings_cache) game.pickpocket_settings_cache = pickpocket_settings(game);
  const double armed_after = game.pickpocket_settings_cache->grenade_freakout_time;
  // An item counts once it has been planted for at least armed_after; one planted more recently
  // gives no.
  return CallValue::yes_no(std::ranges::any_of(
      game.planted, [&](const PlantedItem& p) { return p.victim == receiver && game.time - p.at >= armed_after; }));
}

CallResult detonate_placed_explosives(Game& game, const ScriptCall& call, CallArgs) {
  const FormId actor = calling_ref(call).value_or(PLAYER_REF);
  // A call without a receiver queues the player's explosives. Each call adds its own action, so
  // repeated calls are not merged.
  game.pending_actions.emplace_back(DetonatePlacedExplosives{actor});
  return CallValue::num(0);
}

// Rows are not in numeric order, 0x11c6 standing before 0x11c5, so a search must not assume that
// they are sorted. Plain flags bind the entry-flag templates directly and need no handler of their
// own.
constexpr std::array BINDINGS{
    FunctionBinding{0x11c6, get_player_teammate},
    FunctionBinding{0x11c5, set_player_teammate},
    FunctionBinding{0x11c7, get_player_teammate_count},
    FunctionBinding{0x107c, start_mister_sandman},
    FunctionBinding{0x10e2, get_sandman},
    FunctionBinding{0x107e, start_cannibal},
    FunctionBinding{0x10e3, get_cannibal},
    FunctionBinding{0x107f, get_entry_flag<&ActorEntry::eaten>},
    FunctionBinding{0x10ab, set_entry_flag<&ActorEntry::ignore_crime>},
    FunctionBinding{0x10c0, get_entry_flag<&ActorEntry::ignore_crime>},
    FunctionBinding{0x1151, set_entry_flag<&ActorEntry::ignore_friendly_hits>},
    FunctionBinding{0x1152, get_entry_flag<&ActorEntry::ignore_friendly_hits>},
    FunctionBinding{0x1187, get_hit_location},
    FunctionBinding{0x11fe, get_last_hit_critical},
    FunctionBinding{0x124e, get_owner_last_target},
    FunctionBinding{0x11ac, get_planted_explosive},
    FunctionBinding{0x124d, detonate_placed_explosives},
};

}  // namespace

FunctionFamily companion_functions() { return BINDINGS; }

}  // namespace ziz::game
