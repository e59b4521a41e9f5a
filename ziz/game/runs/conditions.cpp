/*
 * Evaluates the condition lists of records for a subject and a target. evaluate_conditions picks
 * the reference of each condition, asks condition_value for the left side and comparand_of for the
 * right, and keeps one result per condition; conditions_pass then folds the results into one
 * verdict. Some functions are answered straight from the game state, while the others go through
 * the script call machinery. message_hidden_buttons takes this whole path for the buttons of a
 * message.
 */
#include "ziz/game/state/conditions.hpp"

#include <utility>

#include <fmt/format.h>

#include "ziz/base/overloaded.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/runs/combat_targets.hpp"
#include "ziz/game/runs/condition_overrides.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/runs/script_call.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/game_data_lookups.hpp"

namespace ziz::game {

// A record named GREETING counts only with the signature DIAL; without one, greets_player has no
// topic to match and relies on the speech lines.
std::optional<FormId> greeting_topic(const snap::GameData& data) {
  auto match = snap::lookup_editor_id(data, "GREETING");
  if (!match || match->signature != snap::Signature{'D', 'I', 'A', 'L'}) return std::nullopt;
  return match->form;
}

// A global operand that names no form, or one the simulation has no value for, compares as 0.
double comparand_of(const Game& game, const snap::Operand& operand) {
  return std::visit(Overloaded{
                        [](double literal) { return literal; },
                        [&](const snap::GlobalOperand& global) {
                          if (!global.global) return 0.0;
                          auto v = sim::global_value(game.sim, *global.global);
                          return v ? static_cast<double>(*v) : 0.0;
                        },
                    },
                    operand);
}

namespace {

// The form a parameter names: tag 0 holding an id.
std::optional<FormId> form_param(const snap::ArgValue& param) {
  if (const auto* v = std::get_if<snap::Value>(&param))
    if (const auto* id = std::get_if<std::uint32_t>(v)) return *id;
  return std::nullopt;
}

// Function 123: whether the reference greets the player.
double greets_player(const Game& game, std::optional<FormId> ref) {
  if (!ref) return 0;
  const std::optional<FormId> greeting = greeting_topic(game.data);
  // The open dialogue is matched by topic; the speech lines below carry flags instead and must
  // also be aimed at the player.
  if (game.dialogue && game.dialogue->actor == *ref && game.dialogue->line && greeting &&
      game.dialogue->line->topic == *greeting)
    return 1;
  for (const SpeechLine& line : game.speech)
    if (line.speaker == *ref && line.target == PLAYER_REF && (line.greeting || line.hello)) return 1;
  return 0;
}

// Function 451: whether the reference's last hit came from the form.
double last_hit_by(const Game& game, const snap::Condition& c, std::optional<FormId> ref) {
  if (c.params.empty() || !ref) return 0;
  const std::optional<FormId> form = form_param(c.params.front());
  // A parameter of 0 names no form, so it can't match an attacker.
  if (!form || *form == 0) return 0;
  auto it = game.extra.find(*ref);
  if (it == game.extra.end() || !it->second.last_hit || !it->second.last_hit->attacker) return 0;
  return *it->second.last_hit->attacker == *form ? 1 : 0;
}


std::optional<FormId> run_on_reference(const Game& game, const snap::RunOn& run_on, std::optional<FormId> subject,
                                       std::optional<FormId> target) {
  return std::visit(
      [&]<class T>(const T& r) -> std::optional<FormId> {
        if constexpr (std::is_same_v<T, snap::RunOnSubject>) return subject;
        else if constexpr (std::is_same_v<T, snap::RunOnTarget>) return target;
        else if constexpr (std::is_same_v<T, snap::RunOnReference>) return r.ref;
        else if constexpr (std::is_same_v<T, snap::RunOnCombatTarget>)
          return subject ? combat_target_of(game, *subject) : std::nullopt;
        else if constexpr (std::is_same_v<T, snap::RunOnLinkedReference>) {
          if (!subject) return std::nullopt;
          // The link the running game set comes before the placed record's;
          // a link to 0 is a link to nothing.
          const std::optional<FormId> linked = linked_ref(game, *subject);
          return linked == FormId{0} ? std::nullopt : linked;
        } else {
          // Other kinds, such as RunOnId, give no reference; the condition is still evaluated,
          // without one.
          return std::nullopt;
        }
      },
      run_on);
}

}  // namespace

double condition_value(Game& game, const snap::Condition& c, std::optional<FormId> run_on,
                       const std::string& label) {
  ScriptCall call;
  call.receiver = run_on;
  call.self_ref = run_on;
  call.unit_name = std::make_shared<const std::string>(label);
  // A condition's function number sits 0x1000 below its opcode: function 1 is called as 0x1001.
  call.opcode = static_cast<std::uint16_t>(0x1000 + c.function);
  call.is_condition = true;

  // These cases come before the test for zero forms and need no script call.
  switch (c.function) {
    case 123: return greets_player(game, run_on);
    case 258:
    case 282: return 0;
    case 451: return last_hit_by(game, c, run_on);
    default: break;
  }
  if ((c.function >= 518 && c.function <= 521) || (c.function >= 525 && c.function <= 528)) {
    if (!game.condition_floats) return 0;
    // The two ranges share one array of eight: 518 to 521 read slots 0 to 3 and 525 to 528 slots 4
    // to 7, so 519 reads slot 1 and 528 slot 7.
    const std::size_t at = c.function <= 521 ? c.function - 518 : 4 + (c.function - 525);
    return static_cast<double>((*game.condition_floats)[at]);
  }
  // One parameter holding form 0 is enough to answer 0 with no call made.
  for (const snap::ArgValue& p : c.params)
    if (auto form = form_param(p); form && *form == 0) return 0;
  // The extender is asked only for opcodes the vanilla registry lacks. If it has no answer, the
  // vanilla call below is still tried, and a call without a value counts as 0.
  if (!has_vanilla_function(game, call.opcode)) {
    if (auto v = extender_condition_value(game, call, run_on, c.params)) return *v;
  }
  auto v = call_vanilla_function(game, call, c.params);
  return v ? *v : 0.0;
}

std::vector<ConditionResult> evaluate_conditions(Game& game, std::span<const snap::Condition> conditions,
                                                 std::optional<FormId> subject, std::optional<FormId> target,
                                                 const std::string& label) {
  std::vector<ConditionResult> out;
  if (conditions.empty()) return out;
  const std::optional<FormId> saved_target = game.condition_target;
  // Functions called below can read the target from the game. The saved one goes back at the end,
  // so an evaluation nested in another leaves the outer target in place.
  game.condition_target = target;
  out.reserve(conditions.size());
  // There is no early exit: results match the list index by index, even once the outcome is
  // settled.
  for (const snap::Condition& c : conditions) {
    ConditionResult r;
    r.reference = run_on_reference(game, c.run_on, subject, target);
    r.value = condition_value(game, c, r.reference, label);
    r.comparand = comparand_of(game, c.operand);
    r.passed = snap::compare(c.cmp, r.value, r.comparand);
    r.or_next = c.or_next;
    out.push_back(r);
  }
  game.condition_target = saved_target;
  return out;
}

// Neighbours joined by or_next form a group, and each group needs one pass, as in (A or B) and C.
// An empty list passes.
bool conditions_pass(std::span<const ConditionResult> results) {
  std::vector<snap::ConditionOutcome> outcomes;
  outcomes.reserve(results.size());
  for (const ConditionResult& r : results) outcomes.push_back({r.passed, r.or_next});
  return snap::conditions_hold(outcomes);
}

std::vector<std::uint32_t> message_hidden_buttons(Game& game, FormId message, std::optional<FormId> target) {
  std::vector<std::uint32_t> hidden;
  const snap::MessageData* record = message_record(game, message);
  if (record == nullptr) return hidden;
  const auto& buttons = record->button_conditions;
  for (std::uint32_t i = 0; i < buttons.size(); ++i) {
    // A copy, since evaluation takes a mutable game and its calls could change the edit maps.
    snap::ConditionList list = buttons[i];
    if (auto edit = game.condition_edits.find({1, message, i}); edit != game.condition_edits.end()) list = edit->second;
    // The extender's condition-list edits of a button come last and win.
    const ConditionOverrides& overrides = condition_overrides(std::as_const(game));
    if (auto edit = overrides.find(ConditionKey{1, message, static_cast<std::int32_t>(i), 0}); edit != overrides.end())
      list = edit->second;
    // An edit that empties the list leaves the button visible, like a record without conditions.
    if (list.empty()) continue;
    const auto results =
        evaluate_conditions(game, list, PLAYER_REF, target, fmt::format("MESG {} button {}", hex_id(message), i));
    if (!conditions_pass(results)) hidden.push_back(i);
  }
  return hidden;
}

}  // namespace ziz::game
