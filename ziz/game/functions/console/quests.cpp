// Console commands that show quests, their stages and script variables,
// and push every quest on.

#include <algorithm>

#include <fmt/format.h>

#include "ziz/game/data/quests.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/console/handlers.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::console {

namespace {

// The stage a quest is at: the current stage, else the highest done one
// raised to the stage override, else the override, else 0.
std::int32_t quest_stage(const QuestProgress* q) {
  if (q == nullptr) return 0;
  if (q->current_stage) return *q->current_stage;
  if (!q->stages_done.empty()) {
    const std::int32_t top = *q->stages_done.rbegin();
    return q->stage_override ? std::max(top, *q->stage_override) : top;
  }
  return q->stage_override.value_or(0);
}

const QuestProgress* quest_state(const Game& game, FormId quest) {
  auto it = game.quests.find(quest);
  return it == game.quests.end() ? nullptr : &it->second;
}

Result<FormId> console_quest_argument(const Game& game, ConsoleWords words) {
  if (words.empty()) return fail("a quest's Editor ID or FormID");
  const FormId id = ZIZ_TRY(form_from_text(game, words[0]));
  if (!game.data.quests.contains(id)) return fail("{} is not a quest", form_label(game.data, id));
  return id;
}

InstanceOwner instance_of(const ScriptOwner& owner) {
  return owner.kind == 1 ? InstanceOwner::quest(owner.form) : InstanceOwner::ref(owner.form);
}

ConsoleLines script_var_lines(const Game& game, const InstanceOwner& owner, FormId script, ConsoleLines lines) {
  const snap::CompiledScript* compiled = script_by_id(game.data, script);
  if (compiled == nullptr) {
    lines.push_back(fmt::format("script {} is not compiled", form_label(game.data, script)));
    return lines;
  }
  std::vector<const script::VarDecl*> vars;
  for (const script::VarDecl& v : compiled->header.vars) vars.push_back(&v);
  if (vars.empty()) {
    lines.push_back(fmt::format("script {} declares no variables", form_label(game.data, script)));
    return lines;
  }
  std::stable_sort(vars.begin(), vars.end(), [](const auto* a, const auto* b) { return a->index < b->index; });
  for (const script::VarDecl* v : vars) {
    const ScriptVarValue value = find_script_var(game, owner, static_cast<std::uint16_t>(v->index));
    const CallValue shown = value.is_ref() ? CallValue::ref(value.form_id) : CallValue::num(value.number);
    lines.push_back(fmt::format("  {} = {}", v->name, value_text(game, shown)));
  }
  return lines;
}

}  // namespace

Result<ConsoleLines> show_quests(Game& game, const ConsoleCall&, ConsoleWords) {
  ConsoleLines lines;
  std::size_t running = 0, finished = 0;
  for (const auto& [id, q] : game.quests) {
    if (!q.running) {
      if (q.completed || q.failed) ++finished;
      continue;
    }
    ++running;
    std::string name;
    if (auto rec = game.data.quests.find(id); rec != game.data.quests.end() && rec->second.name)
      name = fmt::format(" \"{}\"", *rec->second.name);
    lines.push_back(fmt::format("0x{:08X} {}{}: stage {}{}", id, form_label(game.data, id), name, quest_stage(&q),
                                q.completed ? ", completed" : ""));
  }
  if (lines.empty()) lines.push_back("No quest is running");
  lines.push_back(fmt::format("{} running, {} finished and stopped", running, finished));
  return lines;
}

Result<ConsoleLines> show_quest_stages(Game& game, const ConsoleCall&, ConsoleWords words) {
  const FormId quest = ZIZ_TRY(console_quest_argument(game, words));
  const QuestProgress* q = quest_state(game, quest);
  ConsoleLines lines{fmt::format("{}: {}{}stage {}", form_label(game.data, quest),
                                 q != nullptr && q->running ? "running, " : "not running, ",
                                 q != nullptr && q->completed ? "completed, " : "", quest_stage(q))};
  for (const auto& [stage, entries] : game.data.quests.at(quest).stages)
    lines.push_back(fmt::format("  stage {}: {}", stage, q != nullptr && q->stages_done.contains(stage) ? "done" : "-"));
  return lines;
}

Result<ConsoleLines> show_quest_vars(Game& game, const ConsoleCall&, ConsoleWords words) {
  const FormId quest = ZIZ_TRY(console_quest_argument(game, words));
  const std::optional<ScriptOwner> key = quest_script(game, quest);
  if (!key) return fail("{} runs no script", form_label(game.data, quest));
  return script_var_lines(game, instance_of(*key), key->script,
                          {fmt::format("{} (script {}):", form_label(game.data, quest), form_label(game.data, key->script))});
}

Result<ConsoleLines> show_vars(Game& game, const ConsoleCall& call, ConsoleWords words) {
  FormId target = 0;
  if (!words.empty()) target = ZIZ_TRY(form_from_text(game, words[0]));
  else if (call.selected) target = *call.selected;
  else return fail("select a reference first (click it, or prid)");
  const std::optional<ScriptOwner> key = quest_script(game, target);
  if (!key) return fail("{} runs no script", ref_label(game, target));
  return script_var_lines(game, instance_of(*key), key->script,
                          {fmt::format("{} (script {}):", ref_label(game, target), form_label(game.data, key->script))});
}

Result<ConsoleLines> complete_all_quest_stages(Game& game, const ConsoleCall&, ConsoleWords) {
  std::size_t marked = 0;
  for (const auto& [id, record] : game.data.quests) {
    QuestProgress& q = game.quests[id];
    for (const auto& [stage, entries] : record.stages) marked += q.stages_done.insert(stage).second ? 1 : 0;
  }
  return ConsoleLines{fmt::format("{} stage(s) of {} quests marked done (stage scripts not run)", marked,
                                  game.data.quests.size())};
}

Result<ConsoleLines> start_all_quests(Game& game, const ConsoleCall&, ConsoleWords) {
  std::size_t started = 0;
  for (const auto& [id, record] : game.data.quests) {
    const QuestProgress* q = quest_state(game, id);
    if (q != nullptr && q->running) continue;
    quest_started(game, id);
    ++started;
  }
  return ConsoleLines{fmt::format("{} quests started ({} in all)", started, game.data.quests.size())};
}

Result<ConsoleLines> show_quest_targets(Game&, const ConsoleCall&, ConsoleWords) {
  return fail("ShowQuestTargets: the quest objectives' targets are not part of this build");
}

Result<ConsoleLines> move_to_quest_target(Game&, const ConsoleCall&, ConsoleWords) {
  return fail("MoveToQuestTarget: the quest objectives' targets are not part of this build");
}

}  // namespace ziz::game::console
