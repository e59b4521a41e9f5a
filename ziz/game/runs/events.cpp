/*
 * Appends events to the game's log and sets off what follows from them: challenge progress for
 * items the player acquires, and script handlers for finished quests and changed reputations.
 * Handler arguments are built before the event is logged, and the handlers run last.
 */
#include "ziz/game/runs/events.hpp"

#include <algorithm>
#include <utility>

#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Items the player acquires: the challenges of the item itself first, then
// those of a form list that holds it.
void advance_acquire_challenges(Game& game, const event::ItemsAdded& added) {
  // Items that go to other holders, and counts below 1, advance nothing.
  if (added.holder != PLAYER_REF || added.count < 1) return;
  const double count = added.count;
  for (const KindChallenge& c : challenge_records_of_kind(game, CHALLENGE_ACQUIRE_ITEM))
    if (c.record->form_a && *c.record->form_a == added.item) advance_challenge(game, c.id, count);
  for (const KindChallenge& c : challenge_records_of_kind(game, CHALLENGE_ACQUIRE_LISTED_ITEM)) {
    // A challenge without a form has no list to search.
    if (!c.record->form_a) continue;
    if (form_list_contains(game, *c.record->form_a, added.item)) advance_challenge(game, c.id, count);
  }
}

}  // namespace

void record_event(Game& game, GameEvent event) {
  std::optional<std::uint8_t> handler_kind;
  std::vector<ScriptValue> args;
  // The arguments are taken now because the event is moved into the log below. Asking for a
  // handler first spares building arguments nobody receives.
  if (const auto* finished = event.as<event::QuestFinished>(); finished && has_johnny_handler(game, JG_QUEST_FAILED)) {
    handler_kind = JG_QUEST_FAILED;
    args = {ScriptValue::ref(finished->quest)};
  } else if (const auto* changed = event.as<event::ReputationChanged>();
             changed && has_johnny_handler(game, JG_REPUTATION_CHANGE)) {
    // A reputation the player has no entry for is reported as 0 and 0.
    FloatPair values{0.0, 0.0};
    if (auto it = game.player.reputation.find(changed->reputation); it != game.player.reputation.end())
      values = it->second;
    handler_kind = JG_REPUTATION_CHANGE;
    // The second value of the pair goes ahead of the first.
    args = {ScriptValue::ref(changed->reputation), ScriptValue::num(values.second), ScriptValue::num(values.first)};
  }

  game.event_log.push_back(LoggedEvent{std::move(event), game.tick});
  // The log may grow while the challenges and handlers below run.
  if (const auto* added = game.event_log.back().event.as<event::ItemsAdded>()) {
    const event::ItemsAdded copy = *added;
    advance_acquire_challenges(game, copy);
  }
  if (handler_kind) dispatch_jg_event(game, *handler_kind, args, args);
}

}  // namespace ziz::game
