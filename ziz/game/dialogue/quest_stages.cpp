/*
 * Carries a stage request through the refusal checks, the quest's progress, the choice of log
 * entries, the queststage event and finally the chosen entries' scripts and flags. The entries are
 * chosen once, before handlers and scripts run, so what those change no longer affects the choice.
 * Scripts may set further stages and re-enter quest_stage_result; `stage_depth` bounds that
 * nesting and `stage_context` tells which stage is running. Progress lives in `game.quests`, which
 * is looked up again after steps that may alter it.
 */
#include "ziz/game/dialogue/quest_stages.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/dialogue/coop_questlines.hpp"
#include "ziz/game/rules/quest_ops.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/jip_events.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/state/conditions.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint8_t REPEATABLE_STAGES = 0x08;
constexpr std::uint8_t ENTRY_COMPLETES = 0x01;
constexpr std::uint8_t ENTRY_FAILS = 0x02;

// Zero numbers, references and array ids and empty strings count as unset, as does a value of
// another kind.
bool value_is_set(const ScriptValue& v) {
  if (const auto* n = v.as_num()) return n->value != 0;
  if (const auto* r = v.as_ref()) return r->id != 0;
  if (const auto* s = v.as_str()) return !s->text.empty();
  if (const auto* a = v.as_array()) return a->id != 0;
  return false;
}

// A "queststage" handler whose third filter value is set keeps the result
// scripts from running when it accepts the event.
bool result_scripts_suppressed(const Game& game, std::span<const ScriptValue> values) {
  // One accepting handler is enough. Handlers with fewer than three filter values can't suppress
  // anything.
  for (const JipHandler* h : jip_handlers_of(game, "queststage")) {
    if (h->values.size() < 3 || !value_is_set(h->values[2])) continue;
    if (jip_handler_applies(game, *h, values)) return true;
  }
  return false;
}

}  // namespace

bool quest_stage_result(Game& game, FormId quest, std::int32_t stage) {
  auto data_quest = game.data.quests.find(quest);
  // An unknown quest is refused silently; the two refusals below leave an event.
  if (data_quest == game.data.quests.end()) return false;
  const snap::QuestData& record = data_quest->second;
  auto data_stage = record.stages.find(stage);
  if (data_stage == record.stages.end()) {
    record_event(game, event::QuestStageRefused{"undefined_stage", quest, static_cast<std::uint32_t>(stage)});
    return false;
  }
  if (auto it = game.quests.find(quest); it != game.quests.end() && it->second.stages_done.contains(stage) &&
                                         (quest_flags(game, quest) & REPEATABLE_STAGES) == 0) {
    record_event(game, event::QuestStageRefused{"already_done", quest, static_cast<std::uint32_t>(stage)});
    return false;
  }

  // A completed quest can still take new stages but is not started again by them.
  if (!game.quests[quest].completed) quest_started(game, quest);
  // `quest_started` may have inserted the entry; take it again.
  QuestProgress& progress = game.quests[quest];
  // Marked before the scripts run, so a script that sets this same stage again is refused unless
  // the quest's stages are repeatable.
  progress.stages_done.insert(stage);
  // An explicit current stage moves only upward and is dropped once the stage set is the highest
  // one done. With 10 and 50 done and 10 current, setting 20 makes 20 current, setting 5 then
  // changes nothing, and setting 60 clears it.
  if (progress.current_stage) {
    if (stage == *progress.stages_done.rbegin()) progress.current_stage.reset();
    else if (stage > *progress.current_stage) progress.current_stage = stage;
  }

  const std::string label = fmt::format("QUST {} stage {}", hex_id(quest), stage);
  const std::vector<snap::QuestStageEntry>& entries = data_stage->second;
  std::vector<std::uint32_t> chosen;
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    if (entries[i].conditions.empty() ||
        conditions_pass(evaluate_conditions(game, entries[i].conditions, PLAYER_REF, PLAYER_REF, label)))
      chosen.push_back(i);
  }
  record_event(game, event::QuestStageSet{chosen, quest, static_cast<std::uint32_t>(stage)});
  record_coop_stage(game, quest, stage);

  const std::vector<ScriptValue> values{ScriptValue::ref(quest), ScriptValue::num(stage)};
  // Decided before the event is dispatched, so handlers that run in it can't change the answer for
  // this stage.
  const bool suppressed = result_scripts_suppressed(game, values);
  dispatch_jip_event(game, "queststage", false, 0, values);

  // The depth counts the result scripts now running around this call. At the limit the scripts are
  // skipped, but the entries' flags below still apply.
  const bool too_deep = game.stage_depth >= MAX_STAGE_DEPTH;
  if (too_deep && std::ranges::any_of(chosen, [&](std::uint32_t i) { return entries[i].script.has_value(); }))
    report_script_error(game, label, fmt::format("quest stages nested deeper than {} levels", MAX_STAGE_DEPTH));
  for (std::uint32_t i : chosen) {
    const snap::QuestStageEntry& entry = entries[i];
    if (entry.script && !suppressed && !too_deep) {
      // A script may set other stages; restoring the saved value gives the outer script its own
      // stage back.
      const auto saved_context = game.stage_context;
      game.stage_context = std::pair{quest, stage};
      ++game.stage_depth;
      script_index_entry(game, static_cast<std::size_t>(*entry.script), ScriptRunContext{std::nullopt, quest});
      --game.stage_depth;
      game.stage_context = saved_context;
    }
    if ((entry.flags & ENTRY_COMPLETES) != 0) {
      // Read after the script, which may have completed the quest itself; the completion step then
      // isn't repeated.
      if (QuestProgress& p = game.quests[quest]; !p.completed) {
        p.completed = true;
        quest_stage_done_entry(game, quest);
      }
      // Outside the check above, so an already completed quest still hands over to its next quest.
      if (entry.form && game.data.quests.contains(*entry.form)) {
        log::info("ziz_game::game", fmt::format("quest: {} stage {} completes it; its Next Quest {} becomes the "
                                                "active quest",
                                                hex_id(quest), stage, hex_id(*entry.form)));
        set_active_quest(game, *entry.form);
      }
    }
    if ((entry.flags & ENTRY_FAILS) != 0) {
      // Failing also completes the quest, without the completion step above. The event is recorded
      // on the first failure only.
      QuestProgress& p = game.quests[quest];
      p.completed = true;
      if (!p.failed) {
        p.failed = true;
        record_event(game, event::QuestFinished{quest});
      }
    }
  }
  return true;
}

}  // namespace ziz::game
