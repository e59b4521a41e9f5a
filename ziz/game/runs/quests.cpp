/*
 * Starts and stops quests, answers their flags, script delay and stage, and evaluates conditions
 * given as text. Flags and delay come from what scripts changed in this game first, and from the
 * quest's record only after that. A start or stop updates the progress, then logs the event, then
 * runs the handlers, which therefore see the new state. Text conditions are compiled into function
 * scripts, cached per game and run as nested calls.
 */
#include "ziz/game/runs/quests.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/jg_events.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint8_t JG_QUEST_STOP = 0;
constexpr std::uint8_t JG_QUEST_START = 1;

// Script truth: a nonzero number, a nonempty string, or a reference or array with a nonzero id.
// Any other kind of value is false.
bool holds(const ScriptValue& v) {
  if (const auto* n = v.as_num()) return n->value != 0;  // -0 too
  if (const auto* s = v.as_str()) return !s->text.empty();
  if (const auto* r = v.as_ref()) return r->id != 0;
  if (const auto* a = v.as_array()) return a->id != 0;
  return false;
}

}  // namespace

std::uint8_t quest_flags(const Game& game, FormId quest) {
  // An override wins even when it is 0, so a script can clear every flag of the record.
  if (auto it = game.quest_flag_overrides.find(quest); it != game.quest_flag_overrides.end()) return it->second;
  // A clone owns no record: its flags are its source's until a script sets them.
  auto record = game.data.quests.find(clone_source(game, quest));
  return record == game.data.quests.end() ? 0 : record->second.flags;
}

double quest_script_delay(const Game& game, FormId quest) {
  constexpr double DEFAULT_DELAY = 5;
  // A delay set in this game hides the record's even when it is not positive: a set delay of 0
  // gives 5 seconds, whatever the record says. A quest without a set delay or a record gives 0.
  if (auto run = game.quests.find(quest); run != game.quests.end() && run->second.delay)
    return *run->second.delay > 0 ? *run->second.delay : DEFAULT_DELAY;
  auto record = game.data.quests.find(clone_source(game, quest));
  if (record == game.data.quests.end()) return 0;
  const std::optional<float> own = record->second.delay;
  return own && *own > 0 ? *own : DEFAULT_DELAY;
}

bool quest_started(Game& game, FormId quest) {
  if (!game.data.quests.contains(quest)) return false;
  QuestProgress& progress = game.quests[quest];
  // Starting a running quest succeeds without a second event or handler run, and its waiting time
  // is kept.
  if (progress.running) return true;
  progress.running = true;
  progress.delay.reset();
  // The restarted script waits its delay from the start: what its earlier
  // run had waited was measured against the delay just dropped.
  progress.since_run = 0;
  progress.since_menu_run = 0;

  // A restarted quest script counts its GetSecondsPassed from the start,
  // taken in the clock's 1/64 s steps.
  if (auto it = game.instances.find(InstanceOwner::quest(quest)); it != game.instances.end()) {
    // A time of 10.01 s is 640.64 steps and becomes 640 / 64 = 10 s. The small addend keeps a time
    // that rounding left just under a step from dropping to the step before.
    const double start = std::floor(game.time * 64.0 + 0.000000001) / 64.0;
    if (it->second.run_last)
      log::warn("ziz_game::quests",
                fmt::format("quest: 0x{:08X} started again; its script's GetSecondsPassed counts from the start at "
                            "{:.2f} s, not from its last run at {:.2f} s",
                            quest, start, *it->second.run_last));
    it->second.run_last = start;
    it->second.run_prev.reset();
  }
  record_event(game, event::QuestStarted{quest});
  run_quest_event_handlers(game, quest, JG_QUEST_START);
  return true;
}

bool quest_stopped(Game& game, FormId quest) {
  if (!game.data.quests.contains(quest)) return false;
  QuestProgress& progress = game.quests[quest];
  if (!progress.running) return true;
  // Cleared before the handlers run, so a handler that stops the quest again returns early instead
  // of raising the event twice.
  progress.running = false;
  record_event(game, event::QuestStopped{quest});
  run_quest_event_handlers(game, quest, JG_QUEST_STOP);
  return true;
}

Result<bool> evaluate_text_condition(Game& game, std::string_view text, bool has_reference, FormId reference) {
  std::optional<std::uint32_t> function;
  if (auto cached = game.text_conditions.find(std::string(text)); cached != game.text_conditions.end()) {
    // An empty entry marks a text that failed to compile earlier; it fails again without another
    // compile.
    if (!cached->second) return fail_text(fmt::format("{} does not compile", text));
    function = cached->second;
  } else {
    // Only new texts meet the limit; cached ones still answer when it is reached.
    if (game.text_conditions.size() >= TEXT_CONDITION_LIMIT)
      return fail_text(fmt::format("{}: more than {} distinct texts in one game", text, TEXT_CONDITION_LIMIT));
    // The text becomes the condition of an `if`, so `1 > 0` yields a function that returns 1. The
    // doubled braces are fmt's escape for the function's empty parameter list.
    function = compile_script_text(game, "EvaluateString",
                                   fmt::format("Begin Function {{ }}\nif {}\nSetFunctionValue 1\nendif\nEnd\n", text));
    // Stored before the check below so that failures are remembered too; they count towards the
    // limit.
    game.text_conditions.emplace(std::string(text), function);
    if (!function) return fail_text(fmt::format("{} does not compile", text));
  }

  const script::CallReceiver on = has_reference ? script::CallReceiver{script::CallReceiver::Ref{reference}}
                                                : script::CallReceiver{};
  RunContext context;
  if (has_reference) context.self_reference = reference;
  const auto run = call_function_nested(game, ScriptValue::ref(*function), on, {}, std::nullopt, {context, {}});
  if (!run) return fail_text(run.error());
  return holds(*run);
}

// Looks without creating an entry; null means the quest has no progress in this game.
const QuestProgress* progress_of(const Game& game, FormId quest) {
  auto it = game.quests.find(quest);
  return it == game.quests.end() ? nullptr : &it->second;
}

std::int32_t quest_stage(const Game& game, FormId quest) {
  const QuestProgress* p = progress_of(game, quest);
  if (p == nullptr) return 0;
  // An explicit current stage wins. Otherwise the higher of the last done stage and the override
  // counts: stages 10 and 30 done with override 20 give 30, with override 40 they give 40. With
  // none of these the stage is 0.
  if (p->current_stage) return *p->current_stage;
  if (!p->stages_done.empty()) {
    const std::int32_t highest = *p->stages_done.rbegin();
    return p->stage_override ? std::max(highest, *p->stage_override) : highest;
  }
  return p->stage_override.value_or(0);
}

}  // namespace ziz::game
