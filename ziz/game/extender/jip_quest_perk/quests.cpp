// Quest, stage and objective commands: running and completed quests, stages
// set outside the quest's own order, and the targets and texts of
// objectives that scripts change.

#include <algorithm>
#include <vector>

#include "ziz/base/unicode.hpp"
#include "ziz/game/dialogue/quest_stages.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_call.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::jip_quest_perk {

namespace {

// A quest of the game data named by a reference or a whole number.
std::optional<FormId> quest_arg(const Game& game, Args args, std::size_t i) {
  const std::optional<FormId> id = arg_form_id(args, i);
  // set_objective_text leans on this check: it reads the quest's record with at(), which throws
  // for an id the table lacks.
  if (!id || !game.data.quests.contains(*id)) return std::nullopt;
  return id;
}

// Null means the game holds no progress for the quest, and callers treat that as nothing displayed
// and nothing done. The pointer aims into game.quests, so it is good only while that entry stays.
const QuestProgress* quest_state(const Game& game, FormId quest) {
  auto it = game.quests.find(quest);
  return it == game.quests.end() ? nullptr : &it->second;
}

// Active means displayed and not completed; a quest without progress or an objective without an
// entry is not active. objective_targets and has_target ask for this, while edit_targets asks only
// that the objective is displayed.
bool objective_active(const Game& game, FormId quest, std::int32_t objective) {
  const QuestProgress* q = quest_state(game, quest);
  if (q == nullptr) return false;
  auto it = q->objectives.find(objective);
  return it != q->objectives.end() && it->second.displayed && !it->second.completed;
}

CommandResult numbers_array(Game& game, const std::vector<std::int32_t>& numbers) {
  std::vector<ScriptValue> values;
  values.reserve(numbers.size());
  for (std::int32_t n : numbers) values.push_back(ScriptValue::num(n));
  return CommandResult{new_array_from_values_alt(game, std::move(values))};
}

}  // namespace

CommandResult get_quests(Call& call) {
  const bool completed = truthy(call.args, 0);
  std::vector<FormId> out;
  for (const auto& [id, q] : call.game.quests) {
    // With the flag set, a completed quest passes whether or not it still runs. Without it, the
    // quest must be running and not completed, so one that is both is listed only under the flag.
    if (completed ? !q.completed : (!q.running || q.completed)) continue;
    auto record = call.game.data.quests.find(id);
    if (record == call.game.data.quests.end() || !record->second.name ||
        trim_white_space(*record->second.name).empty())
      continue;
    // A quest with no objective entries fails here too, since any_of over nothing is false.
    const bool shown = std::any_of(q.objectives.begin(), q.objectives.end(),
                                   [](const auto& o) { return o.second.displayed || o.second.completed; });
    if (shown) out.push_back(id);
  }
  return refs_array(call.game, out);
}

CommandResult set_stage_alt(Call& call) {
  const std::optional<FormId> quest = quest_arg(call.game, call.args, 0);
  const std::optional<double> stage = finite_num(call.args, 1);
  if (!quest || !stage) return number(0);
  const std::int32_t s = saturate_cast<std::int32_t>(*stage);
  // The stage result runs before the progress entry is looked up, so no iterator is held across
  // the call. If there is no entry afterwards, no stage is recorded.
  quest_stage_result(call.game, *quest, s);
  if (auto it = call.game.quests.find(*quest); it != call.game.quests.end()) {
    it->second.stages_done.insert(s);
    // The stage becomes current even when it is lower than the one before: with current_stage at
    // 50, a call with 20 leaves it at 20.
    it->second.current_stage = s;
  }
  return number(0);
}

// Without an active quest, or without progress for it, the answer is an array with no elements.
CommandResult active_objectives(Call& call) {
  std::vector<std::int32_t> out;
  if (call.game.active_quest)
    if (const QuestProgress* q = quest_state(call.game, *call.game.active_quest))
      for (const auto& [index, o] : q->objectives)
        if (o.displayed && !o.completed) out.push_back(index);
  return numbers_array(call.game, out);
}

CommandResult quest_objectives(Call& call) {
  const std::optional<FormId> quest = quest_arg(call.game, call.args, 0);
  // An argument that names no quest gives no_array, while a known quest without progress gives an
  // array with no elements.
  if (!quest) return no_array();
  const bool completed = truthy(call.args, 1);
  std::vector<std::int32_t> out;
  if (const QuestProgress* q = quest_state(call.game, *quest))
    for (const auto& [index, o] : q->objectives) {
      // An objective that is neither displayed nor completed has to be skipped here, because the
      // test below would take it for a completed one merely for not being displayed.
      if (!o.displayed && !o.completed) continue;
      // An objective no longer displayed counts as completed.
      if ((o.completed || !o.displayed) == completed) out.push_back(index);
    }
  return numbers_array(call.game, out);
}

CommandResult objective_targets(Call& call) {
  const std::optional<FormId> quest = quest_arg(call.game, call.args, 0);
  const std::optional<std::int32_t> objective = objective_arg(call.args, 1);
  if (!quest || !objective || !objective_active(call.game, *quest, *objective)) return no_array();
  // quest_objectives_of yields the targets of this one objective, not a list of objectives;
  // targets_mut and holds_target use it the same way.
  return refs_array(call.game, quest_objectives_of(call.game, *quest, *objective));
}

namespace {

// The targets scripts set for an objective, made from its record's on the
// first change; edited in place, so that a call costs its own target and not
// the whole list.
ObjectiveTargetList& targets_mut(Game& game, FormId quest, std::int32_t objective) {
  // The key is the pair, so objective 10 of one quest and objective 10 of another have separate
  // lists.
  if (auto it = game.objective_targets.find({quest, objective}); it != game.objective_targets.end()) return it->second;
  ObjectiveTargetList made(quest_objectives_of(game, quest, objective));
  return game.objective_targets.emplace(std::pair{quest, objective}, std::move(made)).first->second;
}

bool holds_target(const Game& game, FormId quest, std::int32_t objective, FormId target) {
  // A list made by scripts decides alone, even when all its targets were taken out; the targets
  // from quest_objectives_of count only where there is no such list. Asking creates no list,
  // unlike targets_mut.
  if (auto it = game.objective_targets.find({quest, objective}); it != game.objective_targets.end())
    return it->second.holds(target);
  const std::vector<FormId> targets = quest_objectives_of(game, quest, objective);
  return std::find(targets.begin(), targets.end(), target) != targets.end();
}

// Shared body of the add and remove commands. The script gets 0 whether or not the list changed.
CommandResult edit_targets(Call& call, bool add) {
  const std::optional<FormId> quest = quest_arg(call.game, call.args, 0);
  const std::optional<std::int32_t> objective = objective_arg(call.args, 1);
  const std::optional<FormId> target = arg_form_id(call.args, 2);
  if (!quest || !objective || !target) return number(0);
  const QuestProgress* q = quest_state(call.game, *quest);
  if (q == nullptr) return number(0);
  auto o = q->objectives.find(*objective);
  if (o == q->objectives.end() || !o->second.displayed) return number(0);
  // From here on the objective has its own list, even if nothing is then changed, as when the
  // target to remove is not in it.
  ObjectiveTargetList& targets = targets_mut(call.game, *quest, *objective);
  if (add) {
    targets.add(*target);
  } else if (targets.holds(*target)) {
    // Taking a target out walks the whole list: the run pays for it, so
    // that a script emptying a long list one target at a time is bounded.
    if (!charge_work(call.game, targets.targets().size())) return number(0);
    // Reached only once the work is paid for; if the charge is refused, the target stays in the
    // list.
    targets.remove(*target);
  }
  return number(0);
}

}  // namespace

CommandResult set_nth_target(Call& call) {
  const std::optional<FormId> quest = quest_arg(call.game, call.args, 0);
  const std::optional<std::int32_t> objective = objective_arg(call.args, 1);
  const std::optional<double> n = finite_num(call.args, 2);
  const std::optional<FormId> target = arg_form_id(call.args, 3);
  if (!quest || !objective || !n || !target) return number(0);
  const std::int64_t at = saturate_cast<std::int64_t>(*n);
  auto set = call.game.objective_targets.find({*quest, *objective});
  // The count is taken without targets_mut, so an index out of range leaves no new list behind.
  // Neither progress nor a displayed objective is needed here, unlike in edit_targets.
  const std::size_t count = set != call.game.objective_targets.end()
                                ? set->second.targets().size()
                                : quest_objectives_of(call.game, *quest, *objective).size();
  // Places count from 0: with three targets, 0 to 2 pass and 3 is refused.
  if (at < 0 || static_cast<std::uint64_t>(at) >= count) return number(0);
  targets_mut(call.game, *quest, *objective).replace(static_cast<std::size_t>(at), *target);
  return number(0);
}

CommandResult has_target(Call& call) {
  const std::optional<FormId> quest = quest_arg(call.game, call.args, 0);
  const std::optional<std::int32_t> objective = objective_arg(call.args, 1);
  const std::optional<FormId> target = arg_form_id(call.args, 2);
  if (!quest || !objective || !target || !objective_active(call.game, *quest, *objective)) return number(0);
  return number(holds_target(call.game, *quest, *objective, *target) ? 1 : 0);
}

CommandResult set_objective_text(Call& call) {
  const std::optional<FormId> quest = quest_arg(call.game, call.args, 0);
  const std::optional<std::int32_t> objective = objective_arg(call.args, 1);
  const std::string* text = text_arg(call.args, 2);
  if (!quest || !objective || text == nullptr) return number(0);
  // The objective must stand in the quest's record; one known only from progress gets no text.
  if (!call.game.data.quests.at(*quest).objectives.contains(*objective)) return number(0);
  call.game.objective_texts.insert_or_assign({*quest, *objective}, *text);
  return number(0);
}

CommandResult clear_active_quest(Call& call) {
  if (call.game.active_quest) {
    call.game.active_quest.reset();
    // The count grows only when there was an active quest to clear, so repeating the command does
    // not register as another change.
    ++call.game.active_quest_changes;
  }
  return number(0);
}

CommandResult add_objective_target(Call& call) { return edit_targets(call, true); }
CommandResult remove_objective_target(Call& call) { return edit_targets(call, false); }

}  // namespace ziz::game::jip_quest_perk
