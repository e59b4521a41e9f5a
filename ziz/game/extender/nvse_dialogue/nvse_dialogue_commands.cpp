/*
 * Reads and changes dialogue infos and topics for scripts. Arguments become ids through info_arg
 * and topic_arg, reads go through lookup views, and writes go through edited records or the
 * dialogue edit functions. Several commands both read and write: without a usable value argument
 * they answer the current state. Bad arguments give 0, an empty text or an empty array instead of
 * an error. Work that grows with the game data is paid for with charge_work before it is done, and
 * a view should be gone before a write begins.
 */
#include "ziz/game/extender/nvse_dialogue/nvse_dialogue_commands.hpp"

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/filters.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/dialogue/selection.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;
using answers::text;

// Null means that the argument is missing or not a number, which callers use to tell reading from
// writing. The pointer leads into args and is good only as long as they are.
const double* number_at(std::span<const ScriptValue> args, std::size_t i) {
  return i < args.size() && args[i].as_num() ? &args[i].as_num()->value : nullptr;
}

// Empty both when the argument holds no form id and when the id names no info, so callers need a
// single test.
std::optional<FormId> info_arg(const Game& game, std::span<const ScriptValue> args, std::size_t i) {
  return dialogue_info_id(game.data, arg_form_id(args, i));
}
std::optional<FormId> topic_arg(const Game& game, std::span<const ScriptValue> args, std::size_t i) {
  return dialogue_topic_id(game.data, arg_form_id(args, i));
}

// An empty list still makes an array, so a script can loop over the answer without checking it
// first.
CommandResult refs_array(Game& game, const std::vector<FormId>& ids) {
  std::vector<ScriptValue> values;
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

// Returns a copy, and the view ends with the call, so callers can write straight afterwards. An
// unknown info reads as 0.
std::uint16_t info_flags(const Game& game, FormId info) {
  const InfoView record = dialogue_info_lookup(game, info);
  return record ? record->flags : 0;
}

// topicinfosetflagslow writes the high byte, topicinfosetflagshigh the low.
CommandResult flags_byte(Game& game, bool low, std::span<const ScriptValue> args) {
  const std::optional<FormId> info = info_arg(game, args, 0);
  const double* v = number_at(args, 1);
  // No number given: answer the byte instead of writing it. With flags 0x1234, low answers 0x12
  // and high answers 0x34.
  if (v == nullptr) {
    const std::uint16_t flags = info ? info_flags(game, *info) : 0;
    return number(low ? flags >> 8 : flags & 0xFF);
  }
  if (!info) return number(0);
  // Saturated first, because converting a double outside the integer's range is undefined; then
  // only the lowest eight bits are kept, so 258 writes 2 and -1 writes 255.
  const auto b = static_cast<std::uint16_t>(saturate_cast<std::int64_t>(*v) & 0xFF);
  const std::uint16_t flags = info_flags(game, *info);
  // The other byte is kept. Writing 0x56 over flags 0x1234 gives 0x5634 with low and 0x1256
  // without.
  set_info_flags(game, *info, low ? static_cast<std::uint16_t>((b << 8) | (flags & 0x00FF))
                                  : static_cast<std::uint16_t>(b | (flags & 0xFF00)));
  return number(0);
}

// topicsetflags, topicsetpriority.
CommandResult topic_setter(Game& game, bool priority, std::span<const ScriptValue> args) {
  const std::optional<FormId> topic = topic_arg(game, args, 0);
  const double* v = number_at(args, 1);
  // An infinite or NaN priority is treated like a missing one: the command answers the current
  // priority and changes nothing.
  if (v == nullptr || (priority && !std::isfinite(*v))) {
    // Declared inside this block so that the view is gone before the record is edited below.
    const TopicView record = topic ? topic_record_lookup(game, *topic) : TopicView{};
    if (!record) return number(0);
    return number(priority ? static_cast<double>(record->float_value) : record->setting_byte);
  }
  // The change orders every topic of the game data again: the running
  // script's steps pay for them first, and a run that cannot pay changes
  // nothing.
  if (!topic || !charge_work(game, game.data.dialogue_records.size())) return number(0);
  snap::TopicData* record = edited_topic(game, *topic);
  if (record == nullptr) return number(0);
  // The priority is stored as a float, so 0.1 reads back as the nearest float rather than as the
  // same double.
  if (priority) record->float_value = static_cast<float>(*v);
  else record->setting_byte = static_cast<std::uint8_t>(saturate_cast<std::int64_t>(*v) & 0xFF);
  // Has to follow the write, or the topics would be ordered by the old values.
  rebuild_top_level_topics(game);
  return number(0);
}

// The choice is a template argument, so one body serves two table rows that each need a plain
// function of the same signature.
template <bool Low>
CommandResult flags_byte_command(Game& game, const DispatchCall& call) {
  return flags_byte(game, Low, call.args);
}

template <bool Priority>
CommandResult topic_setter_command(Game& game, const DispatchCall& call) {
  return topic_setter(game, Priority, call.args);
}

CommandResult get_topic_info(Game& game, const DispatchCall& call) {
  const std::optional<FormId> topic = topic_arg(game, call.args, 0);
  // Optional: without a quest, all infos of the topic are listed.
  const std::optional<FormId> quest = arg_form_id(call.args, 1);
  std::vector<FormId> infos;
  if (topic)
    for (FormId info : topic_info_ids(game.data, *topic)) {
      if (quest) {
        const auto it = game.data.dialogue_entries.find(info);
        // With a quest given, an info without an entry is left out, because its quest cannot be
        // read. Without one, the ids are passed on without this lookup.
        if (it == game.data.dialogue_entries.end() || info_quest(it->second) != quest) continue;
      }
      infos.push_back(info);
    }
  return refs_array(game, infos);
}

CommandResult get_said_once(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = info_arg(game, call.args, 0);
  return number(info && info_said(game, *info) ? 1 : 0);
}

CommandResult set_said_once_command(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = info_arg(game, call.args, 0);
  const double* said = number_at(call.args, 1);
  const double* direct = number_at(call.args, 2);
  // Any number but zero counts as true, negative ones and NaN included; a missing argument counts
  // as false. So calling with the info alone clears the mark.
  if (info) set_said_once(game, *info, said != nullptr && !(*said == 0), direct != nullptr && !(*direct == 0));
  return number(0);
}

CommandResult topic_info_set_said_once(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = info_arg(game, call.args, 0);
  const double* v = number_at(call.args, 1);
  // Here a missing value reads the mark, whereas setsaidonce takes it as false and writes.
  if (v == nullptr) return number(info && info_said(game, *info) ? 1 : 0);
  if (info) set_said_once(game, *info, !(*v == 0), false);
  return number(0);
}

// The parent topic is found by searching the info lists of every topic:
// the running script's steps pay for the infos of the game data first.
CommandResult get_parent_topic(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = info_arg(game, call.args, 0);
  // The charge comes before the search, and a run that cannot pay gets no parent.
  const auto paid_parent = [&](FormId i) {
    return charge_work(game, game.data.dialogue_entries.size()) ? info_topic(game, i) : std::nullopt;
  };
  // Reference 0 stands for an unknown info, an info without a parent and a search that could not
  // be paid for; the script cannot tell them apart.
  return CommandResult{ScriptValue::ref(info ? paid_parent(*info).value_or(0) : 0)};
}

CommandResult dialog_response_related_get_all(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = info_arg(game, call.args, 0);
  const double* list = number_at(call.args, 1);
  // Without a number, list 0 is read.
  const std::int64_t kind = list != nullptr ? saturate_cast<std::int64_t>(*list) : 0;
  std::vector<FormId> topics;
  // The range is checked before narrowing to eight bits, where 256 would turn into 0 and pick a
  // valid list. The view lives until the end of this if statement, so the list it leads to can be
  // copied inside it.
  if (const InfoView record = info ? dialogue_info_lookup(game, *info) : InfoView{}; record && kind >= 0 && kind <= 2)
    if (const auto* related = related_list(*record, static_cast<std::uint8_t>(kind)))
      topics.assign(related->begin(), related->end());
  return refs_array(game, topics);
}

CommandResult dialog_response_add_related_topic(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId> info = info_arg(game, args, 0);
  const double* list = number_at(args, 2);
  // The list has to be named when adding; there is no default as there is when reading. NaN is
  // refused before it reaches the integer conversion.
  if (!info || list == nullptr || std::isnan(*list)) return number(0);
  const std::int64_t kind = saturate_cast<std::int64_t>(*list);
  if (kind < 0 || kind > 2) return number(0);
  // The second argument is read as an info for list 2 and as a topic for lists 0 and 1, so an id
  // of the wrong kind gives no target and nothing is added.
  const std::optional<FormId> target = kind == 2 ? info_arg(game, args, 1) : topic_arg(game, args, 1);
  const double* index = number_at(args, 3);
  // A link-from topic is linked to the info's parent topic, which is searched for.
  if (kind == LINK_FROM_TOPICS && !charge_work(game, game.data.dialogue_entries.size())) return number(0);
  // A missing index is passed on as -1.
  if (target)
    add_related_topic(game, *info, *target, static_cast<std::uint8_t>(kind), index != nullptr ? *index : -1, false);
  return number(0);
}

CommandResult topic_info_add_choice(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = info_arg(game, call.args, 0);
  const std::optional<FormId> topic = topic_arg(game, call.args, 1);
  const double* index = number_at(call.args, 2);
  // Always works on the choices list, and passes true as the last argument where the general
  // command passes false.
  if (info && topic) add_related_topic(game, *info, *topic, CHOICES, index != nullptr ? *index : -1, true);
  return number(0);
}

CommandResult topic_info_replace_choice(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = info_arg(game, call.args, 0);
  const std::optional<FormId> topic = topic_arg(game, call.args, 1);
  const double* index = number_at(call.args, 2);
  // Unlike adding, replacing has no default index: without a number nothing happens.
  if (info && topic && index != nullptr) replace_choice(game, *info, *topic, *index);
  return number(0);
}

CommandResult topic_info_set_prompt(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId> info = info_arg(game, args, 0);
  if (!info) return text({});
  // Only a text as second argument writes; anything else there is ignored and the prompt is read.
  if (args.size() >= 2 && args[1].as_str()) {
    snap::DialogueInfo* record = edited_info(game, *info);
    if (record != nullptr) {
      const std::string& prompt = args[1].as_str()->text;
      // An empty text removes the prompt rather than storing an empty one. Both read back as an
      // empty text.
      record->prompt = prompt.empty() ? std::nullopt : std::optional<std::string>(prompt);
    }
    // Writing answers an empty text, not the new prompt.
    return text({});
  }
  const InfoView record = dialogue_info_lookup(game, *info);
  return text(record && record->prompt ? *record->prompt : std::string{});
}

CommandResult topic_info_set_nth_response_string(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId> info = info_arg(game, args, 0);
  const double* index = number_at(args, 1);
  // Written as a negated comparison so that NaN is refused along with negative numbers; a test for
  // "less than 0" would let NaN through.
  if (!info || index == nullptr || args.size() < 3 || !args[2].as_str() || !(*index >= 0)) return number(0);
  // The lookup's view holds the edit overlay: let it go before writing, or
  // the write copies the whole overlay.
  const std::optional<std::size_t> responses = [&]() -> std::optional<std::size_t> {
    const InfoView record = dialogue_info_lookup(game, *info);
    return record ? std::optional(record->responses.size()) : std::nullopt;
  }();
  // Compared as doubles, so a huge index is refused without ever being converted to an integer.
  // With three responses, 2.9 counts as 2 and passes, while 3 is refused.
  if (!responses || std::trunc(*index) >= static_cast<double>(*responses)) return number(0);
  // The view ended with the lambda above, and only the count was kept.
  snap::DialogueInfo* edited = edited_info(game, *info);
  if (edited == nullptr) return number(0);
  dialogue_edit_text(*index, args[2].as_str()->text, *edited);
  // Reached only when every check has passed, so 0 tells the script that the call was refused.
  return number(1);
}

// The arguments are checked; the responses are kept as they are.
CommandResult topic_info_set_response_strings(Game& game, const DispatchCall& call) {
  const std::optional<FormId> info = info_arg(game, call.args, 0);
  // Answers 1 when the info is known and the second argument is an array, whatever the array
  // holds.
  return number(info && call.args.size() >= 2 && call.args[1].as_array() ? 1 : 0);
}

// The two flag commands and the two topic commands share one body each and differ only in the
// template argument, so swapping the arguments here would swap what the names do.
constexpr ModuleCommand COMMANDS[] = {
    {"getsaidonce", get_said_once},
    {"setsaidonce", set_said_once_command},
    {"topicinfosetsaidonce", topic_info_set_said_once},
    {"gettopicinfo", get_topic_info},
    {"getparenttopic", get_parent_topic},
    {"dialogresponserelatedgetall", dialog_response_related_get_all},
    {"dialogresponseaddrelatedtopic", dialog_response_add_related_topic},
    {"topicinfoaddchoice", topic_info_add_choice},
    {"topicinforeplacechoice", topic_info_replace_choice},
    {"topicinfosetprompt", topic_info_set_prompt},
    {"topicinfosetnthresponsestring", topic_info_set_nth_response_string},
    {"topicinfosetresponsestrings", topic_info_set_response_strings},
    {"topicinfosetflagslow", flags_byte_command<true>},
    {"topicinfosetflagshigh", flags_byte_command<false>},
    {"topicsetflags", topic_setter_command<false>},
    {"topicsetpriority", topic_setter_command<true>},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// Made from the same table that nvse_dialogue_commands searches, so the published names and the
// commands that run cannot drift apart.
constinit const CommandNames NVSE_DIALOGUE_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_dialogue_command_list() { return COMMANDS; }

CommandResult nvse_dialogue_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
