/*
 * Adapts the calls the game core makes through its run seam to the free functions of the script,
 * dialogue, magic and extender code. Each method converts its arguments to the form the callee
 * takes, makes the call and converts the answer back; no method keeps state between calls, so the
 * Game passed in carries whatever changes. Condition parameters take one of two conversions: one
 * argument per parameter with its kind kept for built-in functions, or a flat list of script
 * values for extender commands. Several methods share a name with the function they call and reach
 * it through the game:: prefix.
 */
#include "ziz/game/host/subsystem_runs.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/dialogue/idle_requests.hpp"
#include "ziz/game/dialogue/said.hpp"
#include "ziz/game/dialogue/say.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/dispatcher.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/rules/effect_start.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/machinery.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// An index past the end, a value that is no reference and a reference to 0 all count as absent.
// With values {ref 0x14, ref 0}, k = 0 gives 0x14, while k = 1 and k = 2 give nothing.
std::optional<FormId> nonzero_ref(std::span<const ScriptValue> values, std::size_t k) {
  const ScriptValue::Ref* r = k < values.size() ? values[k].as_ref() : nullptr;
  return r != nullptr && r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
}

// The event's value that a block's `begin` parameter is held against.
BlockArg event_argument(std::span<const ScriptValue> extra) {
  // The test for empty has to come first, since front() on an empty span is undefined. Only the
  // first value is looked at, and a reference to 0 stays a reference here, unlike in nonzero_ref.
  if (extra.empty()) return BlockArg::none();
  if (const auto* r = extra.front().as_ref()) return BlockArg::ref(r->id);
  if (const auto* n = extra.front().as_num()) return BlockArg::num(n->value);
  return BlockArg::none();
}

// A condition's parameter as a built-in function takes it: a form id is a
// reference, the other tags keep their kind.
CallArg call_arg(const snap::ArgValue& param) {
  return std::visit(
      [](const auto& p) -> CallArg {
        using P = std::decay_t<decltype(p)>;
        // The branches are chosen at compile time by exact type. A snap::Value is taken to hold
        // either an id or a double, as std::get<double> throws for anything else.
        if constexpr (std::is_same_v<P, snap::Value>) {
          if (const auto* id = std::get_if<std::uint32_t>(&p)) return CallArg{CallArg::Number{true, *id, 0}};
          return CallArg{CallArg::Number{false, 0, std::get<double>(p)}};
        } else if constexpr (std::is_same_v<P, std::uint16_t>) {
          return CallArg{CallArg::Code{p}};
        } else if constexpr (std::is_same_v<P, char32_t>) {
          return CallArg{CallArg::Axis{p}};
        } else if constexpr (std::is_same_v<P, std::string>) {
          return CallArg{CallArg::Text{p}};
        } else if constexpr (std::is_same_v<P, std::vector<snap::Value>>) {
          std::vector<script::Value> values;
          for (const snap::Value& v : p) {
            if (const auto* id = std::get_if<std::uint32_t>(&v)) values.push_back(script::Value::ref(*id));
            else values.push_back(script::Value::num(std::get<double>(v)));
          }
          return CallArg{CallArg::List{std::move(values)}};
        } else {
          // Any alternative not named above ends here; the braces refuse a narrowing conversion at
          // compile time.
          return CallArg{CallArg::Int32{p}};
        }
      },
      param);
}

ScriptValue snap_value(const snap::Value& v) {
  if (const auto* id = std::get_if<std::uint32_t>(&v)) return ScriptValue::ref(*id);
  return ScriptValue::num(std::get<double>(v));
}

// A condition's parameters as an extender command takes them; the values
// after a format text stand each as its own argument, as a script writes them.
std::vector<ScriptValue> command_args(std::span<const snap::ArgValue> params) {
  // The result can be longer than the parameters, so positions need not match: a text followed by
  // a list of two values gives three arguments, and an empty list adds none.
  std::vector<ScriptValue> out;
  for (const snap::ArgValue& param : params) {
    std::visit(
        [&](const auto& p) {
          using P = std::decay_t<decltype(p)>;
          if constexpr (std::is_same_v<P, snap::Value>) {
            out.push_back(snap_value(p));
          } else if constexpr (std::is_same_v<P, char32_t>) {
            // This needs its own branch: in the last one U'X' would become the number 88 instead
            // of the text "X". The cast keeps one byte, so the character has to fit in a char.
            out.push_back(ScriptValue::str(std::string(1, static_cast<char>(p))));
          } else if constexpr (std::is_same_v<P, std::string>) {
            out.push_back(ScriptValue::str(p));
          } else if constexpr (std::is_same_v<P, std::vector<snap::Value>>) {
            for (const snap::Value& v : p) out.push_back(snap_value(v));
          } else {
            // Codes and other integers lose their kind here and become plain numbers: a
            // std::uint16_t of 16 is passed as 16.0, where call_arg keeps it a Code.
            out.push_back(ScriptValue::num(static_cast<double>(p)));
          }
        },
        param);
  }
  return out;
}

}  // namespace

void SubsystemRuns::script_index_entry(Game& game, std::size_t script_index, const ScriptRunContext& context) {
  RunContext run;
  run.self_reference = context.own_reference;
  run.third_reference = context.running_quest;
  run_script_top(game, script_index, run);
}

// The meaning of `extra` depends on the owner's kind: for an effect its first two values become
// the context's references, otherwise its first value is matched against the block's parameter.
// `owner.container` is likewise the holder of an item, but the reference itself for
// Kind::Reference.
bool SubsystemRuns::run_block_scripts(Game& game, const BlockOwner& owner, FormId script, std::uint16_t block_type,
                                      std::span<const ScriptValue> extra) {
  RunContext context;
  switch (owner.kind) {
    case BlockOwner::Kind::Effect:
      // An effect script runs on its target, caused by its caster (the two
      // values the effect's blocks are given).
      context.self_reference = nonzero_ref(extra, 0);
      context.action_reference = nonzero_ref(extra, 1);
      return game::run_script_blocks(game, InstanceOwner::effect(owner.effect_id), script, block_type,
                                     BlockArg::none(), context);
    case BlockOwner::Kind::Item:
      // An item in an inventory has no reference of its own: its blocks
      // find their container through their owner, and the event's value
      // (the equipping actor, the container added to, the one hit) is what
      // their `begin` parameter names.
      return game::run_block_scripts(game, InstanceOwner::held_item(owner.container, owner.item), script, block_type,
                                     event_argument(extra), context);
    case BlockOwner::Kind::Reference:
      context.self_reference = owner.container;
      // Without game:: the name would find this member, which hides the free function.
      return game::run_block_scripts(game, InstanceOwner::ref(owner.container), script, block_type,
                                     event_argument(extra), context);
  }
  // Reached only when the kind is none of the three above; no block is run then.
  return false;
}

void SubsystemRuns::run_conversation(Game&, std::size_t) {}

bool SubsystemRuns::has_vanilla_function(std::uint16_t opcode) const {
  return vanilla_function_by_opcode(opcode) != nullptr;
}

Result<double> SubsystemRuns::call_vanilla_function(Game& game, const ScriptCall& call,
                                                    std::span<const snap::ArgValue> params) {
  std::vector<CallArg> args;
  args.reserve(params.size());
  // Each parameter gives exactly one argument, so positions stay as the condition has them.
  for (const snap::ArgValue& p : params) args.push_back(call_arg(p));
  // The dispatcher answers every call: a failing handler gives 0 and a
  // game event, which is what a condition reads too.
  return game::call_vanilla_function(game, call, args, std::nullopt).as_number();
}

// Tries the names listed for the opcode in turn with the same arguments and returns the first
// number or reference. A number 0 is an answer too and ends the search. A result of another kind,
// such as text, is passed over like a failure, and nothing is returned once the names run out.
std::optional<double> SubsystemRuns::extender_condition_value(Game& game, const ScriptCall& call,
                                                              std::optional<FormId> run_on,
                                                              std::span<const snap::ArgValue> params) {
  const std::vector<ScriptValue> args = command_args(params);
  const CommandContext context{call.self_ref, call.action_ref, call.quest, std::nullopt};
  for (const std::string& name : names_by_opcode(call.opcode)) {
    const script::CommandResult r =
        call_function_by_name(game, context, ascii_lowercase(name), run_on.has_value(), run_on.value_or(0), args);
    const auto* value = std::get_if<ScriptValue>(&r.v);
    if (value == nullptr) continue;  // not this command's name, or it failed: the next name may answer
    if (const auto* n = value->as_num()) return n->value;
    // A double holds every 32-bit id exactly: reference 0x14 reads as 20.0.
    if (const auto* ref = value->as_ref()) return static_cast<double>(ref->id);
  }
  return std::nullopt;
}

std::optional<FormId> SubsystemRuns::say_topic(Game& game, FormId speaker, std::optional<FormId> target, FormId topic,
                                               InfoMode kind) {
  return say_topic_line(game, speaker, target, topic, false, false, kind);
}

void SubsystemRuns::reputation_after_equip(Game& game, const std::map<FormId, FloatPair>& before) {
  note_hidden_reputation_change(game, before);
}

std::vector<CastEffect> SubsystemRuns::apply_magic_item(Game& game, const MagicCast& cast,
                                                        const MagicOptions& options) {
  MagicItemOptions item_options;
  item_options.magnitude_mult = options.magnitude_mult;
  item_options.duration_mult = options.duration_mult;
  item_options.negative_rad_level_mult = options.third_mult;
  item_options.positive_health_mult = options.fourth_mult;
  // The core's casts name their caster by reference id, 0 for nobody.
  MagicCast by_someone = cast;
  // Left in place, the 0 would be passed on as a caster with id 0 instead of no caster. An already
  // empty caster compares unequal to 0 and stays empty.
  if (by_someone.caster == FormId{0}) by_someone.caster.reset();
  // Each applied effect gives one entry in the order returned, inactive ones included with their
  // flag. The code is set only when the effect carries a change.
  std::vector<CastEffect> out;
  for (const AppliedEffect& e : game::apply_magic_item(game, by_someone, false, item_options))
    out.push_back(
        CastEffect{e.id, e.change ? std::optional(e.change->code) : std::nullopt, e.inactive, e.effect, e.change, e.duration});
  return out;
}

void SubsystemRuns::revert_effect_value(Game& game, std::uint32_t effect_id) {
  take_back_effect_change(game, effect_id);
}

std::optional<DialogueInfoRecord> SubsystemRuns::dialogue_info_lookup(const Game& game, FormId info) {
  const InfoView record = game::dialogue_info_lookup(game, info);
  if (!record) return std::nullopt;
  DialogueInfoRecord out;
  if (record->value_a) out.begin_script = static_cast<std::size_t>(*record->value_a);
  if (record->value_b) out.end_script = static_cast<std::size_t>(*record->value_b);
  const std::vector<std::size_t> order = ordered_response_indices(*record);
  for (std::size_t i : order) out.responses.push_back(record->responses[i].text_a);
  // This is an index into the record's own response list, not into `out.responses`. If the order
  // is {2, 0, 1}, the texts are those of responses 2, 0 and 1, and first_response is 2. With no
  // responses it keeps its default.
  if (!order.empty()) out.first_response = order.front();
  out.quest = info_quest(*record);
  out.flags = record->flags;
  return out;
}

void SubsystemRuns::book_info_said(Game& game, FormId speaker, FormId info, std::uint32_t flag) {
  record_said_info(game, speaker, info, flag != 0);
}

double SubsystemRuns::info_spoken_length(Game& game, FormId speaker, FormId info) {
  // Nothing to say takes no time, where a conversation's line still gives
  // the listener a moment.
  const InfoView record = game::dialogue_info_lookup(game, info);
  // The record is tested first because a failed look-up must not be dereferenced.
  return !record || record->responses.empty() ? 0.0 : line_duration(game, speaker, info);
}

// Unlike info_spoken_length, an unknown info or one without ordered responses still goes to
// line_duration instead of giving 0. Otherwise the response timed is the one dialogue_info_lookup
// reports as first_response, as both take the front of the same order.
double SubsystemRuns::first_response_length(Game& game, FormId speaker, FormId info) {
  const InfoView record = game::dialogue_info_lookup(game, info);
  const std::vector<std::size_t> order = record ? ordered_response_indices(*record) : std::vector<std::size_t>{};
  return order.empty() ? line_duration(game, speaker, info) : response_duration(game, speaker, info, order.front());
}

void SubsystemRuns::play_dialogue_idles(Game& game, FormId speaker, std::optional<FormId> listener, FormId info,
                                        std::size_t response) {
  // An absent listener is passed as false with id 0, so the flag, not the id, tells that there is
  // none.
  game::play_dialogue_idles(game, speaker, listener.has_value(), listener.value_or(0), info, response);
}

}  // namespace ziz::game
