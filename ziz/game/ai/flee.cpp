/*
 * Records an actor's flight and answers whether an actor sneaks. The flight lives in flee_states,
 * one entry per actor, written when fleeing starts and read back here for its refuge. Sneaking is
 * not stored as one answer: it is worked out at each question from overrides, orders, awareness,
 * flight and package, and the first rule that applies decides.
 */
#include "ziz/game/ai/flee.hpp"

#include "ziz/game/ai/followers.hpp"
#include "ziz/game/ai/reactions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t PACKAGE_SNEAKS = 0x20000;
constexpr std::uint32_t PACKAGE_SNEAKS_IN_COMBAT = 0x4000000;
constexpr std::uint32_t NO_DESTINATION = 0xFFFFFFFF;

// Without world data, or for an actor with no placed record there, the answer is no, so a refuge
// alone does not make such an actor sneak.
bool placed_as_npc(const Game& game, FormId actor) {
  if (game.sim.world_data == nullptr) return false;
  const snap::PlacedRef* placed = game.sim.world_data->placed_ref(actor);
  return placed != nullptr && placed->signature == snap::Signature{'A', 'C', 'H', 'R'};
}

}  // namespace

void start_fleeing(Game& game, FormId actor, FormId threat, const Vec3& threat_position) {
  FleeState& f = game.flee_states[actor];
  f.refuge.reset();
  f.started_at = game.time;
  f.destination_kind = NO_DESTINATION;
  f.threat = threat;
  f.threat_position = threat_position;
  say_detection_topic(game, actor, threat, "Flee");
}

bool current_package_has_flag(const Game& game, FormId actor, std::uint32_t mask) {
  const ActorEntry* e = actor_entry(game, actor);
  if (e == nullptr || !e->current_package) return false;
  const snap::PackageData* p = package_record(game, *e->current_package);
  return p != nullptr && (p->flags & mask) != 0;
}

bool actor_is_sneaking(const Game& game, FormId actor) {
  if (actor == PLAYER_REF) return false;
  const ActorEntry* e = actor_entry(game, actor);
  if (e != nullptr && e->dead) return false;
  // An override decides both ways: a stored false ends the search just as a stored true does. Only
  // the player and the dead are turned away before it.
  if (auto o = game.sneak_overrides.find(actor); o != game.sneak_overrides.end()) return o->second;
  if (game.never_sneak.contains(actor)) return false;
  if (e != nullptr && e->force_sneak) return true;
  if (auto order = game.use_weapon_orders.find(actor); order != game.use_weapon_orders.end() && order->second.sneak != 0)
    return true;
  const auto state = game.awareness.find(actor);
  const bool has_state = state != game.awareness.end();
  const bool in_combat = has_state && state->second.state == AwarenessLevel::Combat;
  if (in_combat && game.sneak_in_combat.contains(actor)) return true;
  if (has_state && state->second.state != AwarenessLevel::Normal) {
    auto flight = game.flee_states.find(actor);
    if (flight != game.flee_states.end() && flight->second.refuge && placed_as_npc(game, actor)) return true;
  }
  // In combat both flags are needed and followers no longer copy the player: flags 0x20000 alone
  // give no, 0x4020000 gives yes.
  if (in_combat)
    return current_package_has_flag(game, actor, PACKAGE_SNEAKS) &&
           current_package_has_flag(game, actor, PACKAGE_SNEAKS_IN_COMBAT);
  return follower_sneaks_with_player(game, actor) || current_package_has_flag(game, actor, PACKAGE_SNEAKS);
}

}  // namespace ziz::game
