/*
 * Forwards the core's calls to a `RunMachinery`, chosen anew on each call: the one held by the
 * game, else the one installed for the whole program. The functions at the end adapt the older
 * call forms to the real script runs. They first tell the game's own machinery about the call,
 * then split or wrap the values and pass them to the overloads that do the work.
 */
#include "ziz/game/runs/machinery.hpp"

#include <cstdio>
#include <cstdlib>

#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// Shared by all games of the program and not owned, so the installed object must outlive every
// seam call.
RunMachinery* installed_runs = nullptr;

// A test's stand-in when the game holds one, the real game's machinery
// otherwise.
RunMachinery& machinery(const Game& game) {
  if (game.runs) return *game.runs;
  if (installed_runs == nullptr) {
    std::fprintf(stderr, "no run machinery is installed: a program that runs the game links the game's installers\n");
    std::abort();
  }
  return *installed_runs;
}

}  // namespace

// A second call replaces the machinery set by the first.
void install_game_runs(RunMachinery& runs) { installed_runs = &runs; }

void script_index_entry(Game& game, std::size_t script_index, const ScriptRunContext& context) {
  machinery(game).script_index_entry(game, script_index, context);
}

bool run_block_scripts(Game& game, const BlockOwner& owner, FormId script, std::uint16_t block_type,
                       std::span<const ScriptValue> extra) {
  return machinery(game).run_block_scripts(game, owner, script, block_type, extra);
}

void run_conversation(Game& game, std::size_t speech_position) {
  machinery(game).run_conversation(game, speech_position);
}

bool has_vanilla_function(const Game& game, std::uint16_t opcode) {
  return machinery(game).has_vanilla_function(opcode);
}

Result<double> call_vanilla_function(Game& game, const ScriptCall& call, std::span<const snap::ArgValue> params) {
  return machinery(game).call_vanilla_function(game, call, params);
}

std::optional<double> extender_condition_value(Game& game, const ScriptCall& call, std::optional<FormId> run_on,
                                               std::span<const snap::ArgValue> params) {
  return machinery(game).extender_condition_value(game, call, run_on, params);
}

std::optional<FormId> say_topic(Game& game, FormId speaker, std::optional<FormId> target, FormId topic,
                                InfoMode kind) {
  return machinery(game).say_topic(game, speaker, target, topic, kind);
}

void reputation_after_equip(Game& game, const std::map<FormId, FloatPair>& before) {
  machinery(game).reputation_after_equip(game, before);
}

std::vector<CastEffect> apply_magic_item(Game& game, const MagicCast& cast, const MagicOptions& options) {
  return machinery(game).apply_magic_item(game, cast, options);
}

void revert_effect_value(Game& game, std::uint32_t effect_id) {
  machinery(game).revert_effect_value(game, effect_id);
}

std::optional<DialogueInfoRecord> info_to_perform(const Game& game, FormId info) {
  return machinery(game).dialogue_info_lookup(game, info);
}

void book_info_said(Game& game, FormId speaker, FormId info, std::uint32_t flag) {
  machinery(game).book_info_said(game, speaker, info, flag);
}

double info_spoken_length(Game& game, FormId speaker, FormId info) {
  return machinery(game).info_spoken_length(game, speaker, info);
}

double first_response_length(Game& game, FormId speaker, FormId info) {
  return machinery(game).first_response_length(game, speaker, info);
}

void play_dialogue_idles(Game& game, FormId speaker, std::optional<FormId> listener, FormId info,
                         std::size_t response) {
  machinery(game).play_dialogue_idles(game, speaker, listener, info, response);
}

namespace {

// The receiver and arguments of a JIP LN event given as one list.
std::pair<std::optional<FormId>, std::span<const ScriptValue>> split_receiver(std::string_view name,
                                                                             std::span<const ScriptValue> values) {
  // For "healthdamage" with {raider, -5, 0} the receiver is the raider and the arguments are {-5,
  // 0}. For an event without a receiver, or an empty list, the values pass through whole.
  if (!jip_event_has_receiver(name) || values.empty()) return {std::nullopt, values};
  // A first value that is no reference gives no receiver, yet it is still taken off the arguments.
  // The returned span points into `values`, which must stay alive while it is used.
  const auto* r = values.front().as_ref();
  return {r ? std::optional<FormId>(r->id) : std::nullopt, values.subspan(1)};
}

}  // namespace

// On the real path a success always fills the optional, so an empty one inside a success can only
// come from the game's own machinery.
Result<std::optional<ScriptValue>> call_function_nested(Game& game, const ScriptValue& callable,
                                                        const RunContext& context, std::vector<ScriptValue> args,
                                                        std::optional<FormId> own_reference) {
  // Any answer given here, a failure included, ends the call; without one the real function runs.
  // `args` is moved from only after this point.
  if (game.runs)
    if (auto answered = game.runs->answer_call(game, callable, args)) return std::move(*answered);
  auto r = call_function_nested(game, callable, script::CallReceiver{}, std::move(args), own_reference,
                                NestedCallContext{context, std::nullopt});
  if (!r) return fail_text(std::move(r.error()));
  return std::optional<ScriptValue>(std::move(*r));
}

void run_event_handler(Game& game, std::string_view name, std::vector<ScriptValue> values,
                       std::optional<FormId> own_reference) {
  // Has to come before the next line, which moves `values` away. The last argument is false for
  // plain events and true for JIP LN ones.
  if (game.runs) game.runs->event_raised(game, name, values, false);
  (void)run_event_handler(game, name, std::move(values), own_reference.has_value(), own_reference.value_or(0));
}

// Reports the values unsplit, then runs the handlers through the overload taking a separate
// receiver. That one wants a vector, so the arguments are copied out of the span. Its count of
// handlers is dropped.
void dispatch_jip_event(Game& game, std::string_view name, std::span<const ScriptValue> values) {
  if (game.runs) game.runs->event_raised(game, name, values, true);
  const auto [receiver, args] = split_receiver(name, values);
  (void)dispatch_jip_event(game, name, receiver.has_value(), receiver.value_or(0),
                           std::vector<ScriptValue>(args.begin(), args.end()));
}

// Splits by the handler's event name, so `values` must be laid out as that event gives them,
// receiver first if it has one.
bool jip_handler_applies(const Game& game, const JipHandler& handler, std::span<const ScriptValue> values) {
  const auto [receiver, args] = split_receiver(handler.name, values);
  return jip_handler_applies(game, handler, receiver.has_value(), receiver.value_or(0), args);
}

}  // namespace ziz::game
