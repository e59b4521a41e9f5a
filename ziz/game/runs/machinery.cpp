#include "ziz/game/runs/machinery.hpp"

#include "ziz/game/data/blocks.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/dialogue/said.hpp"
#include "ziz/game/dialogue/say.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/runs/effect_start.hpp"
#include "ziz/game/runs/magic_items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

void refuse_run(Game& game, std::string_view what) {
  record_event(game, event::ScriptFailure{std::string(what), std::string(NO_RUN_MACHINERY)});
}

}  // namespace

void script_index_entry(Game& game, std::size_t script_index, const ScriptRunContext& context) {
  if (!game.runs) return refuse_run(game, "script_index_entry");
  game.runs->script_index_entry(game, script_index, context);
}

bool run_block_scripts(Game& game, const BlockOwner& owner, FormId script, std::uint16_t block_type,
                       std::span<const ScriptValue> extra) {
  if (game.runs) return game.runs->run_block_scripts(game, owner, script, block_type, extra);
  // An effect script runs on its target, caused by its caster (the two
  // values the effect's blocks are given).
  if (owner.kind == BlockOwner::Kind::Effect) {
    auto reference = [&](std::size_t k) -> std::optional<FormId> {
      const ScriptValue::Ref* r = k < extra.size() ? extra[k].as_ref() : nullptr;
      return r != nullptr && r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
    };
    RunContext context;
    context.self_reference = reference(0);
    context.action_reference = reference(1);
    return game::run_script_blocks(game, InstanceOwner::effect(owner.effect_id), script, block_type,
                                   BlockArg::none(), context);
  }
  refuse_run(game, "run_block_scripts");
  return false;
}

void run_conversation(Game& game, std::size_t speech_position) {
  if (game.runs) game.runs->run_conversation(game, speech_position);
}

bool has_vanilla_function(const Game& game, std::uint16_t opcode) {
  return game.runs && game.runs->has_vanilla_function(opcode);
}

Result<double> call_vanilla_function(Game& game, const ScriptCall& call, std::span<const snap::ArgValue> params) {
  if (!game.runs) return fail_text(std::string(NO_RUN_MACHINERY));
  return game.runs->call_vanilla_function(game, call, params);
}

std::optional<double> extender_condition_value(Game& game, const ScriptCall& call, std::optional<FormId> run_on,
                                               std::span<const snap::ArgValue> params) {
  if (!game.runs) return std::nullopt;
  return game.runs->extender_condition_value(game, call, run_on, params);
}

std::optional<FormId> say_topic(Game& game, FormId speaker, std::optional<FormId> target, FormId topic) {
  if (!game.runs) return say_topic_line(game, speaker, target, topic, false, false);
  return game.runs->say_topic(game, speaker, target, topic);
}

void reputation_after_equip(Game& game, const std::map<FormId, FloatPair>& before) {
  if (game.runs) game.runs->reputation_after_equip(game, before);
}

std::vector<CastEffect> apply_magic_item(Game& game, FormId item, FormId caster, FormId target,
                                            const MagicOptions& options) {
  if (game.runs) return game.runs->apply_magic_item(game, item, caster, target, options);
  MagicItemOptions cast;
  cast.magnitude_mult = options.magnitude_mult;
  cast.duration_mult = options.duration_mult;
  cast.negative_rad_level_mult = options.third_mult;
  cast.positive_health_mult = options.fourth_mult;
  std::vector<CastEffect> out;
  for (const AppliedEffect& e : apply_magic_item(game, target, item, caster ? std::optional(caster) : std::nullopt,
                                                 false, cast))
    out.push_back(CastEffect{e.id, e.change ? std::optional(e.change->code) : std::nullopt, e.inactive});
  return out;
}

void revert_effect_value(Game& game, std::uint32_t effect_id) {
  if (game.runs) return game.runs->revert_effect_value(game, effect_id);
  take_back_effect_change(game, effect_id);
}

// Without machinery the dialogue's own records (with the game's edits), said
// records and line timing answer.
std::optional<DialogueInfoRecord> info_to_perform(const Game& game, FormId info) {
  if (game.runs) return game.runs->dialogue_info_lookup(game, info);
  const InfoView record = dialogue_info_lookup(game, info);
  if (!record) return std::nullopt;
  DialogueInfoRecord out;
  if (record->value_a) out.begin_script = static_cast<std::size_t>(*record->value_a);
  if (record->value_b) out.end_script = static_cast<std::size_t>(*record->value_b);
  for (std::size_t i : info_response_order(*record)) out.responses.push_back(record->responses[i].text_a);
  out.quest = info_quest(*record);
  out.flags = record->flags;
  return out;
}

void book_info_said(Game& game, FormId speaker, FormId info, std::uint32_t flag) {
  if (game.runs) return game.runs->book_info_said(game, speaker, info, flag);
  record_said_info(game, speaker, info, flag != 0);
}

double info_spoken_length(Game& game, FormId speaker, FormId info) {
  return game.runs ? game.runs->info_spoken_length(game, speaker, info) : line_duration(game, speaker, info);
}

double first_response_length(Game& game, FormId speaker, FormId info) {
  if (game.runs) return game.runs->first_response_length(game, speaker, info);
  const snap::DialogueInfo* record = info_record(game, info);
  const std::vector<std::size_t> order =
      record != nullptr ? info_response_order(*record) : std::vector<std::size_t>{};
  return order.empty() ? line_duration(game, speaker, info) : response_duration(game, speaker, info, order.front());
}

void play_dialogue_idles(Game& game, FormId speaker, std::optional<FormId> listener, FormId info,
                         std::size_t response) {
  if (game.runs) game.runs->play_dialogue_idles(game, speaker, listener, info, response);
}

namespace {

// The receiver and arguments of a JIP LN event given as one list.
std::pair<std::optional<FormId>, std::span<const ScriptValue>> split_receiver(std::string_view name,
                                                                             std::span<const ScriptValue> values) {
  if (!jip_event_has_receiver(name) || values.empty()) return {std::nullopt, values};
  const auto* r = values.front().as_ref();
  return {r ? std::optional<FormId>(r->id) : std::nullopt, values.subspan(1)};
}

}  // namespace

Result<std::optional<ScriptValue>> call_function_nested(Game& game, const ScriptValue& callable,
                                                        const RunContext& context, std::vector<ScriptValue> args,
                                                        std::optional<FormId> own_reference) {
  if (game.runs)
    if (auto answered = game.runs->answer_call(game, callable, args)) return std::move(*answered);
  auto r = call_function_nested(game, callable, script::CallReceiver{}, std::move(args), own_reference,
                                NestedCallContext{context, std::nullopt});
  if (!r) return fail_text(std::move(r.error()));
  return std::optional<ScriptValue>(std::move(*r));
}

void run_event_handler(Game& game, std::string_view name, std::vector<ScriptValue> values,
                       std::optional<FormId> own_reference) {
  if (game.runs) game.runs->event_raised(game, name, values, false);
  (void)run_event_handler(game, name, std::move(values), own_reference.has_value(), own_reference.value_or(0));
}

void dispatch_jip_event(Game& game, std::string_view name, std::span<const ScriptValue> values) {
  if (game.runs) game.runs->event_raised(game, name, values, true);
  const auto [receiver, args] = split_receiver(name, values);
  (void)dispatch_jip_event(game, name, receiver.has_value(), receiver.value_or(0),
                           std::vector<ScriptValue>(args.begin(), args.end()));
}

bool jip_handler_applies(const Game& game, const JipHandler& handler, std::span<const ScriptValue> values) {
  const auto [receiver, args] = split_receiver(handler.name, values);
  return jip_handler_applies(game, handler, receiver.has_value(), receiver.value_or(0), args);
}

}  // namespace ziz::game
