/*
 * Runs perk acts in two stages. The check functions queue an act with its end time in
 * game.perk_acts and start its idle and sound at once; run_due_perk_actions later applies the kill
 * or the meal, once game.time has reached that end. Nothing here advances the time, so the effect
 * waits for the next call after it. Starting an act replaces the one its performer had queued.
 */
#include "ziz/game/actors/perk_acts.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "ziz/game/actors/entry_flags.hpp"
#include "ziz/game/ai/crime_state.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/rules/sound.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Added to game.time: a sandman act begun at 50 ends at 55.967.
constexpr double SANDMAN_SECONDS = 5.967;
constexpr double CANNIBAL_SECONDS = 7.667;
constexpr std::uint8_t SLEEPING = 3;  // the furniture state of a sleeper in its bed
constexpr std::int32_t PERK_KILL_CAUSE = 2;

// The perk's idle on the performer, as a script's request with the usual mode.
void play_idle(Game& game, FormId actor, std::optional<FormId> idle) {
  // Without an idle the act still goes on, only unseen.
  if (idle) (void)request_idle(game, actor, *idle, IDLE_BY_SCRIPT, IDLE_MODE_DEFAULT);
}

// Game data that lacks the sound leaves the act silent but otherwise unchanged.
void play_sound_at(Game& game, FormId actor, std::string_view editor_id) {
  const std::optional<FormId> sound = form_by_editor_id(game.data, editor_id);
  if (!sound) return;
  SoundRequest request;
  request.emitter = actor;
  request.sound = *sound;
  play_sound_event(game, request);
}

// The sandman kill's idle: a child of "SandMan" or "SandManFloor" with an
// animation file, the first by id whose conditions the sleeper meets, else
// the first by id.
std::optional<FormId> sandman_idle(Game& game, FormId sleeper) {
  // Candidates of both roots go into one list, so the lowest id wins whichever root it hangs
  // under. A missing root is skipped.
  std::vector<FormId> candidates;
  for (std::string_view root_name : {"SandMan", "SandManFloor"}) {
    const std::optional<FormId> root = form_by_editor_id(game.data, root_name);
    if (!root) continue;
    auto children = game.data.idles_by_parent.find(*root);
    if (children == game.data.idles_by_parent.end()) continue;
    for (FormId child : children->second) {
      auto record = game.data.idles.find(child);
      if (record != game.data.idles.end() && idle_record_has_animation_file(record->second))
        candidates.push_back(child);
    }
  }
  if (candidates.empty()) return std::nullopt;
  // The children come in the order of the data, which need not be by id.
  std::ranges::sort(candidates);
  for (FormId idle : candidates)
    if (idle_conditions_pass(game, sleeper, idle)) return idle;
  return candidates.front();
}

}  // namespace

void run_due_perk_actions(Game& game) {
  // Takes the queue out first, so that nothing the effects below do to game.perk_acts can disturb
  // the loops.
  std::vector<PerkAct> pending = std::move(game.perk_acts);
  // A moved-from vector has no guaranteed content, so it is emptied before acts are put back.
  game.perk_acts.clear();
  std::vector<PerkAct> done;
  // An act that ends exactly now is done; the others return to the queue in their old order.
  for (PerkAct& act : pending) (act.ends <= game.time ? done : game.perk_acts).push_back(act);
  for (const PerkAct& act : done) {
    if (act.kind == PerkActKind::Sandman) {
      // The cause is written after the kill, and only when kill_actor reports one.
      if (kill_actor(game, act.target, act.actor)) changed_entry(game, act.target).death_cause = PERK_KILL_CAUSE;
    } else
      changed_entry(game, act.target).eaten = true;
  }
}

bool sandman_check(Game& game, FormId sleeper, FormId killer) {
  const ActorEntry* e = actor_entry(game, sleeper);
  if (e == nullptr || e->teammate || !e->furniture) return false;
  // Markers 1 to 9 count as a bed here; 0 or 10 is refused even in the sleeping state.
  if (e->furniture->marker_id < 1 || e->furniture->marker_id > 9 || e->furniture->state != SLEEPING) return false;
  // Must come before the erase, which would otherwise drop a finished act of this killer without
  // its kill.
  run_due_perk_actions(game);
  std::erase_if(game.perk_acts, [&](const PerkAct& act) { return act.actor == killer; });
  game.perk_acts.push_back(PerkAct{game.time + SANDMAN_SECONDS, killer, sleeper, PerkActKind::Sandman});
  play_idle(game, killer, sandman_idle(game, sleeper));
  play_sound_at(game, killer, "NPCHumanPerkMrSandman");
  return true;
}

void cannibal_check(Game& game, FormId body, FormId eater) {
  // Completes a meal that is already due before the erase below can discard it.
  run_due_perk_actions(game);
  std::erase_if(game.perk_acts, [&](const PerkAct& act) { return act.actor == eater; });
  game.perk_acts.push_back(PerkAct{game.time + CANNIBAL_SECONDS, eater, body, PerkActKind::Cannibal});
  play_idle(game, eater, form_by_editor_id(game.data, "StartCannibal"));
  play_sound_at(game, eater, "NPCHumanPerkCannibal");
  // The player's cannibalism is an assault on the body for those who see it.
  if (eater == PLAYER_REF) alarm_witnesses(game, body);
}

}  // namespace ziz::game
