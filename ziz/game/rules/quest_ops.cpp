/*
 * Keeps the quest state that scripts change and read: objective flags, the active quest, the
 * bookkeeping of completed quests and the targets of open objectives. The main path is
 * set_objective_state, which checks the game data, runs the handlers, writes the flags, logs the
 * changes and then refreshes the current objective. An objective is open when it is displayed and
 * not completed; the target list uses co-op progress instead while a co-op questline runs.
 * Handlers and conditions work on the same Game, so state is copied before those calls or looked
 * up again after them.
 */
#include "ziz/game/rules/quest_ops.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ziz/game/data/queries.hpp"
#include "ziz/game/rules/coop_quest_progress.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/runs/event_registry.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

void refresh_current_objective(Game& game) {
  if (!game.active_quest) return;
  // With no open objective the old index stays, so current_objective can go on naming one that is
  // already completed.
  if (const std::optional<std::int32_t> index = current_objective_index(game, *game.active_quest))
    game.current_objective = *index;
}

void set_active_quest(Game& game, FormId quest) {
  game.active_quest = quest;
  game.active_quest_changes += 1;
  refresh_current_objective(game);
}

namespace {

// The code compares the flag arguments with 1 and with this value, so any other number acts like
// 0.
constexpr std::uint8_t UNCHANGED = 2;

std::vector<ScriptValue> objective_values(FormId quest, std::int32_t objective) {
  return {ScriptValue::ref(quest), ScriptValue::num(objective)};
}

void raise_completed(Game& game, FormId quest, std::int32_t objective) {
  if (has_event_handler(game, "showoff:oncompleteobjective"))
    run_event_handler(game, "ShowOff:OnCompleteObjective", objective_values(quest, objective), false, 0);
}

}  // namespace

bool set_objective_state(Game& game, FormId quest, std::int32_t objective, std::uint8_t displayed,
                         std::uint8_t completed) {
  const auto record = game.data.quests.find(quest);
  // Returns before anything is touched, so an unknown id neither starts the quest nor creates an
  // entry in game.quests.
  if (record == game.data.quests.end() || !record->second.objectives.contains(objective)) return false;
  // Comes before the old flags are read, so that any change made by starting the quest is already
  // part of them.
  if (displayed == 1) (void)quest_started(game, quest);
  // A quest scope opened for a script that names no quest takes this one.
  if (game.recorder_quest_scope && game.recorder_quest_scope->marker == 2) {
    game.recorder_quest_scope->quest = quest;
    game.recorder_quest_scope->marker = 0;
  }

  // Uses find, not operator[], so a quest or objective without state reads as the default and gets
  // no entry yet.
  const ObjectiveState old = [&] {
    auto q = game.quests.find(quest);
    if (q == game.quests.end()) return ObjectiveState{};
    auto o = q->second.objectives.find(objective);
    return o == q->second.objectives.end() ? ObjectiveState{} : o->second;
  }();
  const bool quest_completed = [&] {
    auto q = game.quests.find(quest);
    return q != game.quests.end() && q->second.completed;
  }();
  // The displayed flag as this call will leave it. Completing an objective that stays hidden
  // raises no handler.
  const bool displayed_after = displayed == UNCHANGED ? old.displayed : displayed == 1;

  // The handlers run before the flags are written.
  if (displayed == 1 && !old.displayed) {
    run_event_handler(game, "ShowOff:OnDisplayObjective", objective_values(quest, objective), false, 0);
    // The old completed flag is not asked here: coming into view clears it, so completing in the
    // same call counts as new.
    if (completed == 1 && !quest_completed) raise_completed(game, quest, objective);
  } else if (completed == 1 && !old.completed && displayed_after && !quest_completed) {
    raise_completed(game, quest, objective);
  }

  // Looked up after the handlers, since a script they run can change these flags. The writes below
  // are compared with before, not with old.
  QuestProgress& progress = game.quests[quest];
  ObjectiveState& flags = progress.objectives[objective];
  const ObjectiveState before = flags;
  if (displayed == UNCHANGED) {
    if (completed != UNCHANGED) flags.completed = completed == 1;
  } else {
    // An objective that comes into view starts uncompleted.
    if (!before.displayed && displayed == 1) flags.completed = false;
    flags.displayed = displayed == 1;
    if (completed != UNCHANGED) flags.completed = completed == 1;
    if (flags.displayed != before.displayed)
      record_event(game, event::ObjectiveDisplayed{quest, static_cast<std::uint32_t>(objective), flags.displayed});
  }
  // Also true when coming into view cleared the flag: a hidden, completed objective set to (1, 2)
  // logs a displayed event and then a completed event carrying false.
  if (flags.completed != before.completed) {
    // The quest's completed flag for a displayed objective, else set.
    const bool flag = flags.displayed ? progress.completed : true;
    record_event(game, event::ObjectiveCompleted{quest, static_cast<std::uint32_t>(objective), flags.completed, flag});
  }
  // Comes last because it reads the flags just written. It looks at the active quest, which need
  // not be the one changed here.
  refresh_current_objective(game);
  return true;
}

// Nothing here asks whether the quest was counted before, and its completed flag is not set here,
// so call this once for each completion.
void completed_quest_entry(Game& game, FormId quest) {
  constexpr std::uint16_t QUESTS_COMPLETED = 0;
  add_misc_stat(game, QUESTS_COMPLETED, 1.0);
  if (game.changed_forms) game.changed_forms->insert(quest);
  record_event(game, event::QuestCompleted{quest});
  game.recent_events.emplace_back(game.tick, quest);
  record_kill_stats(game, FORM_EVENT_QUEST_COMPLETED, quest);
}

void quest_stage_done_entry(Game& game, FormId quest) { completed_quest_entry(game, quest); }

std::optional<std::int32_t> current_objective_index(const Game& game, FormId quest) {
  auto state = game.quests.find(quest);
  if (state == game.quests.end()) return std::nullopt;
  for (const auto& [index, flags] : state->second.objectives)
    if (flags.displayed && !flags.completed) return index;
  return std::nullopt;
}

std::vector<ObjectiveTarget> quest_objective_text(Game& game, FormId quest) {
  std::vector<ObjectiveTarget> out;
  auto record = game.data.quests.find(quest);
  if (record == game.data.quests.end()) return out;
  const CoopQuestProgress& coop = coop_quest_progress(std::as_const(game));
  // The open objectives first, copied: running a target's conditions may
  // change the quest states. A co-op questline follows its own progress.
  std::vector<std::int32_t> open;
  // During a co-op questline a quest other than the co-op one gives no targets, even if
  // game.quests holds open objectives for it. In the co-op state a flag of 0 means open.
  if (coop.coop_questline) {
    if (coop.coop_quest_state && coop.coop_quest_state->first == quest)
      for (const auto& [index, flag] : coop.coop_quest_state->second)
        if (flag == 0) open.push_back(index);
  } else if (auto state = game.quests.find(quest); state != game.quests.end()) {
    for (const auto& [index, flags] : state->second.objectives)
      if (flags.displayed && !flags.completed) open.push_back(index);
  }
  for (const std::int32_t index : open) {
    // A copy as well. first_entry points into it, so it must stay unchanged until the target loop
    // ends.
    std::vector<snap::ConditionedTarget> entries;
    if (auto objective = record->second.objectives.find(index); objective != record->second.objectives.end())
      entries = objective->second.targets;
    // Each target takes the first entry that names it, found without a scan
    // of the record's list for every target.
    std::map<FormId, const snap::ConditionedTarget*> first_entry;
    // emplace keeps the first pair for a key, so a later entry naming the same reference is
    // ignored. An entry without a number cannot be matched and is left out.
    for (const snap::ConditionedTarget& e : entries)
      if (e.number) first_entry.emplace(*e.number, &e);
    // The targets scripts set (AddObjectiveTarget and the like), else the record's.
    const std::vector<FormId> targets = quest_objectives_of(game, quest, index);
    for (std::uint64_t position = 0; position < targets.size(); ++position) {
      const FormId target = targets[position];
      // A target without a record entry, such as one only a script added, keeps these values and
      // counts as having its conditions met.
      ObjectiveTarget t{position, quest, index, target, 0, true};
      if (const auto found = first_entry.find(target); found != first_entry.end()) {
        const snap::ConditionedTarget& entry = *found->second;
        t.ignores_locks = entry.flag ? 1 : 0;
        if (!entry.conditions.empty()) {
          const std::string label = fmt::format("QUST {} objective {} target {}", hex_id(quest), index, position);
          t.conditions_met = conditions_pass(evaluate_conditions(game, entry.conditions, target, std::nullopt, label));
        }
      }
      // A target whose conditions fail is still returned, so callers have to look at
      // conditions_met.
      out.push_back(t);
    }
  }
  return out;
}

}  // namespace ziz::game
