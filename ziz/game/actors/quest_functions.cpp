/*
 * Lets scripts and conditions drive quests: start, stop, complete and reset them, set stages and
 * objectives, and read progress and script variables back. A handler resolves its arguments first,
 * so a bad one returns an error before anything changes; setters then answer 0 whatever the quest
 * made of the request. Progress lives in game.quests, and a quest without an entry there reads as
 * not running, not completed and with no stages done. For some scripts in a co-op guest's session,
 * stage and completion come from the guest's view instead. The table near the end ties function
 * numbers to handlers.
 */
#include "ziz/game/actors/quest_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/runs/quests.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/dialogue/quest_stages.hpp"
#include "ziz/game/rules/quest_ops.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// Passed to set_objective_state for the side that must not change. It has to differ from 0 and 1,
// the two values objective_flag gives.
constexpr std::uint8_t KEEP = 2;
constexpr std::uint8_t START_GAME_ENABLED = 0x01;

// Stage and objective numbers: saturated to i32, NaN giving 0.
Result<std::int32_t> arg_i32(CallArgs args, std::size_t i) {
  const double x = ZIZ_TRY(arg_number(args, i));
  // An argument of 3e9 becomes 2147483647 instead of overflowing.
  return saturate_cast<std::int32_t>(x);
}

// A co-op guest's session answers stage and completion from the guest's
// own progress to a reference's script only; a condition, the console, a
// quest's or an effect's script and a function frame read the quest itself.
const CoopQuestView* guest_view(const Game& game, const ScriptCall& call, FormId quest) {
  // A null result tells the caller to read the quest's own progress, so each caller tries this
  // view first and then falls through.
  if (call.is_condition || !game.coop_guest) return nullptr;
  if (!call.var_owner || call.var_owner->kind != OwnerKind::Ref) return nullptr;
  auto it = game.coop_quest_view.find(quest);
  // A quest missing from the view also falls back to its own progress. The pointer leads into the
  // map, so it is good only while that entry stays.
  return it == game.coop_quest_view.end() ? nullptr : &it->second;
}

// A reference variable goes back as a form, not as a number, so the script can go on using it as a
// reference.
CallValue variable_value(const ScriptVarValue& v) {
  return v.is_ref() ? CallValue::ref(v.form_id) : CallValue::num(v.number);
}

CallResult set_stage(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  const std::int32_t stage = ZIZ_TRY(arg_i32(args, 1));
  // A refused or undefined stage is recorded by the stage itself; the
  // script goes on either way.
  (void)quest_stage_result(game, quest, stage);
  return CallValue::num(0);
}

CallResult get_stage(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  if (const CoopQuestView* view = guest_view(game, call, quest)) return CallValue::num(view->stage);
  return CallValue::num(quest_stage(game, quest));
}

CallResult get_stage_done(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  const std::int32_t stage = ZIZ_TRY(arg_i32(args, 1));
  if (const CoopQuestView* view = guest_view(game, call, quest))
    return CallValue::yes_no(std::ranges::find(view->stages_done, stage) != view->stages_done.end());
  const QuestProgress* p = progress_of(game, quest);
  // Looks for the stage in the recorded set instead of comparing it with the current one: a quest
  // at stage 30 answers no for 20 if 20 was not recorded.
  return CallValue::yes_no(p != nullptr && p->stages_done.contains(stage));
}

CallResult start_quest(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  (void)quest_started(game, quest);
  // The outcome of the start is dropped, so the script gets 0 either way.
  return CallValue::num(0);
}

CallResult stop_quest_function(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  quest_stopped(game, quest);
  return CallValue::num(0);
}

CallResult get_quest_running(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  const QuestProgress* p = progress_of(game, quest);
  return CallValue::yes_no(p != nullptr && p->running);
}

CallResult get_quest_completed(Game& game, const ScriptCall& call, CallArgs args) {
  FormId quest = 0;
  // An argument that is given but names no quest is an error; the calling script's own quest is
  // used only when the argument is missing.
  if (arg_optional_form(args, 0)) {
    quest = ZIZ_TRY(quest_argument(game, args));
  } else if (call.quest) {
    quest = *call.quest;
  } else {
    return fail_text("no quest");
  }
  if (const CoopQuestView* view = guest_view(game, call, quest)) return CallValue::yes_no(view->completed);
  const QuestProgress* p = progress_of(game, quest);
  // A failed quest counts as completed here, while the guest's view above answers from its
  // completed field alone.
  return CallValue::yes_no(p != nullptr && (p->completed || p->failed));
}

CallResult complete_quest(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  // Creates the entry if the quest has no progress yet, so a quest that was not started can be
  // completed.
  QuestProgress& p = game.quests[quest];
  // Guards the follow-up work: completing a quest a second time makes no second entry.
  if (!p.completed) {
    p.completed = true;
    completed_quest_entry(game, quest);
  }
  return CallValue::num(0);
}

CallResult reset_quest(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  // Starts from defaults, so stages, objectives and the completed and failed marks are dropped;
  // only the delay and the running state carry over.
  QuestProgress fresh;
  if (const QuestProgress* old = progress_of(game, quest)) {
    fresh.delay = old->delay;
    fresh.running = old->running;
  }
  // A quest that does not start with the game keeps running only when it
  // resets itself from its own script.
  const std::uint8_t flags = quest_flags(game, quest);
  // A call from the console or a reference's script, with no quest of its own, also compares
  // unequal and stops the quest. With the flag set, the running state stays as it was.
  if ((flags & START_GAME_ENABLED) == 0 && call.quest != quest) fresh.running = false;
  // The old entry is replaced only now, after its delay and running state have been read through
  // the pointer.
  game.quests.insert_or_assign(quest, std::move(fresh));
  // The script's whole entry goes, its run stamps with its variables: the
  // next run counts GetSecondsPassed from zero and a restart is no restart.
  game.instances.erase(InstanceOwner::quest(quest));
  return CallValue::num(0);
}

CallResult set_quest_delay(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  const double seconds = ZIZ_TRY(arg_number(args, 1));
  // NaN and infinity leave the old delay in place, and the script still gets 0.
  if (std::isfinite(seconds)) game.quests[quest].delay = seconds;
  return CallValue::num(0);
}

// Argument 3: a missing or unreadable flag counts as set, NaN too.
std::uint8_t objective_flag(CallArgs args) {
  const Result<double> x = arg_number(args, 2);
  // Only an exact 0 clears the flag; 0.5 sets it.
  return !x || *x != 0 ? 1 : 0;
}

// Shared by the two setters below. A flag of 1 is passed on as 1 and KEEP for the displayed side,
// and as KEEP and 1 for the completed side.
CallResult set_objective(Game& game, CallArgs args, bool displayed_side) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  const std::int32_t objective = ZIZ_TRY(arg_i32(args, 1));
  const std::uint8_t flag = objective_flag(args);
  // Objectives of a completed quest are frozen, and the call is ignored without an error. A quest
  // with no progress yet passes this check.
  if (const QuestProgress* p = progress_of(game, quest); p != nullptr && p->completed) return CallValue::num(0);
  (void)set_objective_state(game, quest, objective, displayed_side ? flag : KEEP, displayed_side ? KEEP : flag);
  return CallValue::num(0);
}

// Handlers in the table have no parameter for the side, so each side gets its own wrapper.
CallResult set_objective_displayed(Game& game, const ScriptCall&, CallArgs args) {
  return set_objective(game, args, true);
}
CallResult set_objective_completed(Game& game, const ScriptCall&, CallArgs args) {
  return set_objective(game, args, false);
}

// Null stands both for a quest without progress and for an objective without state; the two
// getters below answer no to either.
const ObjectiveState* objective_of(const Game& game, FormId quest, std::int32_t objective) {
  const QuestProgress* p = progress_of(game, quest);
  if (p == nullptr) return nullptr;
  auto it = p->objectives.find(objective);
  return it == p->objectives.end() ? nullptr : &it->second;
}

CallResult get_objective_displayed(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  const std::int32_t objective = ZIZ_TRY(arg_i32(args, 1));
  const ObjectiveState* o = objective_of(game, quest, objective);
  return CallValue::yes_no(o != nullptr && o->displayed);
}

CallResult get_objective_completed(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  const std::int32_t objective = ZIZ_TRY(arg_i32(args, 1));
  const ObjectiveState* o = objective_of(game, quest, objective);
  return CallValue::yes_no(o != nullptr && o->completed);
}

CallResult complete_all_objectives(Game& game, const ScriptCall&, CallArgs args) {
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  // The lookup by at cannot miss, because quest_argument has already found the quest in this same
  // map.
  const snap::QuestData& record = game.data.quests.at(quest);
  // The record's own order of objectives, each once; else by index.
  std::vector<std::int32_t> order;
  if (!record.numbers.empty()) {
    // Numbers of 10, 20, 10 give the order 10, 20: a repeat is skipped and the first place counts.
    std::set<std::int32_t> seen;
    for (std::int32_t index : record.numbers)
      if (seen.insert(index).second) order.push_back(index);
  } else {
    for (const auto& [index, objective] : record.objectives) order.push_back(index);
  }
  // Whether an objective is displayed stays as it was. Unlike set_objective, nothing here stops at
  // a completed quest.
  for (std::int32_t index : order) (void)set_objective_state(game, quest, index, KEEP, 1);
  return CallValue::num(0);
}

CallResult get_quest_variable(Game& game, const ScriptCall& call, CallArgs args) {
  // In a condition, a reference argument that holds form 0 answers 0 instead of an error. The test
  // comes before quest_argument, which would look for form 0 among the quests.
  if (call.is_condition && !args.empty()) {
    const auto* n = std::get_if<CallArg::Number>(&args[0].v);
    if (n != nullptr && n->is_ref && n->form_id == 0) return CallValue::num(0);
  }
  const FormId quest = ZIZ_TRY(quest_argument(game, args));
  const std::int32_t index = ZIZ_TRY(arg_i32(args, 1));
  return variable_value(find_script_var(game, InstanceOwner::quest(quest), static_cast<std::uint16_t>(index)));
}

CallResult get_script_variable(Game& game, const ScriptCall& call, CallArgs args) {
  std::optional<FormId> owner = arg_optional_form(args, 0);
  // Without an owner argument the calling reference stands in, and with neither the call fails.
  if (!owner) owner = calling_ref(call);
  if (!owner) return fail_text(std::string(NO_CALLING_REFERENCE));
  const double index = ZIZ_TRY(arg_number(args, 1));
  const std::optional<ScriptOwner> key = quest_script(game, *owner);
  if (!key) return fail("{} runs no script", form_label(game.data, *owner));
  // Variables are filed under the form that runs the script, so the instance is built from the key
  // and not from the owner passed in. Kind 1 selects a quest's instance, and any other kind a
  // reference's.
  const InstanceOwner instance = key->kind == 1 ? InstanceOwner::quest(key->form) : InstanceOwner::ref(key->form);
  return variable_value(find_script_var(game, instance, static_cast<std::uint16_t>(saturate_cast<std::int32_t>(index))));
}

// A handler is reachable by scripts through its row here, so a new one needs its own number and
// the same three parameters.
constexpr std::array BINDINGS{
    FunctionBinding{0x1039, set_stage},
    FunctionBinding{0x103a, get_stage},
    FunctionBinding{0x103b, get_stage_done},
    FunctionBinding{0x1036, start_quest},
    FunctionBinding{0x1037, stop_quest_function},
    FunctionBinding{0x1038, get_quest_running},
    FunctionBinding{0x1222, get_quest_completed},
    FunctionBinding{0x1071, complete_quest},
    FunctionBinding{0x11db, reset_quest},
    FunctionBinding{0x11dc, set_quest_delay},
    FunctionBinding{0x11a3, set_objective_displayed},
    FunctionBinding{0x11a2, set_objective_completed},
    FunctionBinding{0x11a5, get_objective_displayed},
    FunctionBinding{0x11a4, get_objective_completed},
    FunctionBinding{0x11ad, complete_all_objectives},
    FunctionBinding{0x104f, get_quest_variable},
    FunctionBinding{0x1035, get_script_variable},
};

}  // namespace

// An id returned from here is a key of game.data.quests, which complete_all_objectives relies on.
Result<FormId> quest_argument(const Game& game, CallArgs args) {
  const FormId id = ZIZ_TRY(arg_form(args, 0));
  if (!game.data.quests.contains(id)) return fail("{} is not a quest", form_label(game.data, id));
  return id;
}

FunctionFamily quest_functions() { return BINDINGS; }

}  // namespace ziz::game
