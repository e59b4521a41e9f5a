/*
 * Finds the JIP LN handlers of a raised event, filters them and runs them as nested calls.
 * Dispatch takes the handlers of the event's name, compares their filter values through a table of
 * slots, and copies the matches with their registration details before the first one runs. The
 * copies run from the highest serial down. Dialogue topics have a separate dispatch because each
 * handler's argument depends on what its filter matched. Failures pass through one reporter, which
 * logs the registration details as escaped text.
 */
#include "ziz/game/runs/jip_events.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_lists.hpp"
#include "ziz/game/data/queries.hpp"
#include "ziz/game/runs/dispatch.hpp"
#include "ziz/game/runs/game_ops.hpp"
#include "ziz/game/runs/handler_description.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::string_view LOG_TARGET = "ziz_game::jip_events";

// Says which part of an event one filter value is compared with: the reference the event happened
// on, or one of its arguments.
struct Slot {
  enum Kind : std::uint8_t { Receiver, Argument } kind = Receiver;
  std::uint8_t argument = 0;  // 1-based
  bool strict = false;        // a wildcard value is compared too
};

// Only the first count slots are meaningful; the unused ones are default receivers and must not be
// read.
struct SlotRule {
  std::array<std::string_view, 7> names{};
  std::array<Slot, 3> slots{};
  std::size_t count = 0;
};

constexpr Slot RECEIVER{Slot::Receiver, 0, false};
constexpr Slot ARG1{Slot::Argument, 1, false};
constexpr Slot ARG1_STRICT{Slot::Argument, 1, true};
constexpr Slot ARG2{Slot::Argument, 2, false};
constexpr Slot ARG2_STRICT{Slot::Argument, 2, true};

// The position of a slot is the position of the filter value it governs. A queststage handler's
// first value is held against argument 1 and its second against argument 2, where a zero is a real
// value to match and not a wildcard.
constexpr std::array<SlotRule, 6> SLOT_RULES{{
    {{"hit", "fireweapon", "healthdamage", "crippledlimb", "projectileimpact"}, {RECEIVER}, 1},
    {{"keydown", "keyup", "menuopen", "menuclose", "useaiditem", "dialogtopic", "mouseoverchange"}, {ARG1}, 1},
    {{"controldown", "controlup", "triggerdown", "triggerup"}, {ARG1_STRICT}, 1},
    {{"playgroup", "animaction"}, {RECEIVER, ARG1_STRICT}, 2},
    {{"criticalhit"}, {RECEIVER, ARG1, ARG2}, 3},
    {{"queststage"}, {ARG1, ARG2_STRICT}, 2},
}};

// An event that no rule names gets an empty span, so its handlers' filter values are not compared
// and every handler of that name applies.
std::span<const Slot> slots_of(std::string_view name) {
  for (const SlotRule& rule : SLOT_RULES)
    if (std::ranges::find(rule.names, name) != rule.names.end()) return {rule.slots.data(), rule.count};
  return {};
}

// The type is four raw characters, so it is compared by length rather than as a terminated string.
bool record_is_form_list(const Game& game, FormId form) {
  auto it = game.data.record_types.find(form);
  return it != game.data.record_types.end() && std::memcmp(it->second.data(), "FLST", 4) == 0;
}

// A form list: by its own record, or a temporary clone of one that keeps a
// member list of its own: members added at run time, or the copy that an
// extender list command edited.
bool is_form_list(const Game& game, FormId form) {
  if (record_is_form_list(game, form)) return true;
  if (!game.form_lists.contains(form) && !game.form_list_copies.contains(form)) return false;
  return record_is_form_list(game, clone_source(game, form));
}

// Tells whether a filter value accepts anything: a null reference, a form list with no first
// member, or the number zero. Text and arrays are never wildcards.
bool is_wildcard(const Game& game, std::string_view event, const ScriptValue& v) {
  if (const auto* r = v.as_ref()) {
    if (r->id == 0) return true;
    if (event == "criticalhit" && r->id == 0x3B) return true;
    return is_form_list(game, r->id) && !form_list_member(game, r->id, 0);
  }
  // Comparing the bits accepts only positive zero; -0.0 equals 0 but has its sign bit set, so it
  // is treated as an ordinary value.
  if (const auto* n = v.as_num()) return std::bit_cast<std::uint64_t>(n->value) == 0;
  return false;
}

// Holds a copy of the handler and its registration details, so a handler that removes itself or
// others during the pass cannot pull away what is still to be run or reported.
struct CallRecord {
  JipHandler handler;
  SharedRegistration context;
};

// The sort is stable, so records with equal serials keep the order in which they were collected.
std::vector<CallRecord> by_serial_descending(std::vector<CallRecord> records) {
  std::ranges::stable_sort(records, [](const CallRecord& a, const CallRecord& b) {
    return a.handler.serial > b.handler.serial;
  });
  return records;
}

// Null means no details were kept for that serial, which the error report handles as a case of its
// own.
SharedRegistration registration_of(const Game& game, std::uint64_t serial) {
  auto it = game.registration_contexts.find(serial);
  return it == game.registration_contexts.end() ? nullptr : it->second;
}

// Runs the records with the arguments each takes; answers the successes.
std::uint64_t run_records(Game& game, std::string_view name, std::string_view label,
                          const std::vector<CallRecord>& records, bool has_receiver, FormId receiver,
                          const std::vector<std::vector<ScriptValue>>& arguments) {
  // The receiver is given twice: as the object the function is called on, and below as the
  // implicit reference of the run's context.
  const script::CallReceiver on =
      has_receiver ? script::CallReceiver{script::CallReceiver::Ref{receiver}} : script::CallReceiver{};
  RunContext context;
  if (has_receiver) context.self_reference = receiver;
  std::uint64_t successes = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CallRecord& record = records[i];
    // The arguments are matched to the records by index, so callers must pass one list for each
    // record, in the same order.
    const std::vector<ScriptValue>& args = arguments[i];
    // A function with one parameter is skipped for an event with two values, and does not count as
    // a success. When the arity cannot be told, the call goes ahead and any failure is reported
    // below.
    if (auto count = callable_arity(game, record.handler.callable); count && *count < args.size()) {
      log::info(LOG_TARGET, fmt::format("jip: a {} handler takes fewer than the event's {} values and does not run",
                                        name, args.size()));
      continue;
    }
    auto run = call_function_nested(game, record.handler.callable, on, args, std::nullopt,
                                    NestedCallContext{context, {}});
    if (run) {
      ++successes;
      continue;
    }
    report_handler_error(game, label, run.error(),
                         handler_description(record.handler, has_receiver, receiver, args.size()), record.context);
  }
  return successes;
}

std::string optional_ref_text(const std::optional<FormId>& id) {
  return id ? fmt::format("0x{:08X}", *id) : std::string("<none>");
}

// Decides which characters may appear in a log as they are; the rest are written as escapes.
bool printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // surrogates
  if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return false;  // private use
  // The mask catches the last two code points of every plane, such as U+FFFE and U+1FFFF.
  if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) return false;  // noncharacters
  // Line and paragraph separators, the zero-width space and the byte order mark would be invisible
  // or break the line.
  if (c == 0x2028 || c == 0x2029 || c == 0x200B || c == 0xFEFF) return false;
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F))
    return false;  // combining marks that extend the character before them
  return true;
}

// The escaped text of at most `max_chars` characters, with "<truncated>"
// when more followed.
std::string escaped_prefix(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t pos = 0;
  std::size_t n = 0;
  while (pos < text.size() && n < max_chars) {
    // Bytes that do not decode become U+FFFD. The limit counts characters read from the text, not
    // the length of the output, so one character may add several.
    const char32_t c = next_utf8(text, pos).value_or(0xFFFD);
    ++n;
    switch (c) {
      case 0: out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'"': out += "\\\""; break;
      case U'\'': out += "\\'"; break;
      case U'\\': out += "\\\\"; break;
      default:
        if (printable(c)) append_utf8(out, c);
        else out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    }
  }
  // Input left over means the limit ended the loop; a text of exactly max_chars characters gets no
  // mark.
  if (pos < text.size()) out += "<truncated>";
  return out;
}

}  // namespace

// The names are matched byte for byte in lower case. Having a receiver does not mean that filters
// look at it: useaiditem and dialogtopic happen on a reference, yet their slot is the first
// argument.
bool jip_event_has_receiver(std::string_view name) {
  static constexpr std::array<std::string_view, 12> ON_A_REFERENCE{
      "hit",         "criticalhit",  "healthdamage", "crippledlimb", "ragdoll",   "playgroup",
      "reloadweapon", "animaction", "useaiditem",   "dialogtopic",  "fireweapon", "projectileimpact"};
  return std::ranges::find(ON_A_REFERENCE, name) != ON_A_REFERENCE.end();
}

// A text never has more characters than bytes, so its size as the limit means that nothing is cut.
std::string escape_text(std::string_view text) { return escaped_prefix(text, text.size()); }

// The last line takes whatever is not a number, reference or array to be text and reads it without
// a check. Text is cut at 32 characters.
std::string format_extender_value(const ScriptValue& value) {
  if (const auto* n = value.as_num()) return "number:" + shortest_text(n->value);
  if (const auto* r = value.as_ref()) return fmt::format("ref:0x{:08X}", r->id);
  if (const auto* a = value.as_array()) return fmt::format("array:{}", a->id);
  return "string:\"" + escaped_prefix(value.as_str()->text, 32) + "\"";
}

// Answers whether every filter value that has a slot accepts the event. The first mismatch
// decides, and a handler without filter values applies.
bool jip_handler_applies(const Game& game, const JipHandler& handler, bool has_receiver, FormId receiver,
                         std::span<const ScriptValue> arguments) {
  const std::span<const Slot> slots = slots_of(handler.name);
  // Values beyond the slots are ignored and slots beyond the values are open: a criticalhit
  // handler with one value is checked against the receiver only.
  const std::size_t n = std::min(slots.size(), handler.values.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Slot& slot = slots[i];
    const ScriptValue& v = handler.values[i];
    // Wildcards are skipped before the event is looked at, so they pass even when the receiver or
    // argument is absent. In a strict slot, a controldown filter of 0 is compared like any other
    // number.
    if (!slot.strict && is_wildcard(game, handler.name, v)) continue;
    ScriptValue event_value;
    if (slot.kind == Slot::Receiver) {
      if (!has_receiver) return false;
      event_value = ScriptValue::ref(receiver);
    } else {
      if (arguments.size() < slot.argument) return false;
      // Slots count arguments from 1, so argument 2 is element 1 of the span.
      event_value = arguments[slot.argument - 1];
    }
    if (!event_filter_match(game, v, event_value, 0)) return false;
  }
  return true;
}

// The probe carries just the name, which is what identifies a JIP handler's kind; the predicate
// states the same condition and must stay in step with it. The pointers lead into the game's list,
// so callers copy what they need before running scripts.
std::vector<const JipHandler*> jip_handlers_of(const Game& game, std::string_view name) {
  JipHandler probe;
  probe.name = std::string(name);
  return game.jip_handlers.of_kind(probe, [&](const JipHandler& h) { return h.name == name; });
}

std::uint64_t dispatch_jip_event(Game& game, std::string_view name, bool has_receiver, FormId receiver,
                                 std::vector<ScriptValue> arguments) {
  std::vector<CallRecord> records;
  for (const JipHandler* h : jip_handlers_of(game, name))
    if (jip_handler_applies(game, *h, has_receiver, receiver, arguments))
      records.push_back({*h, registration_of(game, h->serial)});
  if (records.empty()) return 0;
  records = by_serial_descending(std::move(records));
  // Every handler gets the same arguments here, so building the lists after the sort cannot
  // mismatch them.
  const std::vector<std::vector<ScriptValue>> args(records.size(), arguments);
  return run_records(game, name, fmt::format("JIP {} handler", name), records, has_receiver, receiver, args);
}

// Each handler receives one value, the topic or the info, according to its filter. The event
// always has the speaker as its receiver.
void dispatch_dialogtopic_event(Game& game, FormId speaker, FormId topic, FormId info) {
  const ScriptValue topic_value = ScriptValue::ref(topic);
  const ScriptValue info_value = ScriptValue::ref(info);
  std::vector<std::pair<CallRecord, ScriptValue>> taken;
  for (const JipHandler* handler : jip_handlers_of(game, "dialogtopic")) {
    const JipHandler& h = *handler;
    std::optional<ScriptValue> value;
    // An open filter gets the topic. Otherwise the info is tried first, so a form list holding
    // both the info and the topic yields the info; a handler that matches neither is left out.
    if (h.values.empty() || is_wildcard(game, h.name, h.values[0])) value = topic_value;
    else if (event_filter_match(game, h.values[0], info_value, 0)) value = info_value;
    else if (event_filter_match(game, h.values[0], topic_value, 0)) value = topic_value;
    if (value) taken.emplace_back(CallRecord{h, registration_of(game, h.serial)}, *value);
  }
  // Record and value are sorted as a pair, since splitting them first would hand arguments to the
  // wrong handlers.
  std::ranges::stable_sort(taken, [](const auto& a, const auto& b) { return a.first.handler.serial > b.first.handler.serial; });
  std::vector<CallRecord> records;
  std::vector<std::vector<ScriptValue>> args;
  for (auto& [record, value] : taken) {
    records.push_back(std::move(record));
    args.push_back({value});
  }
  (void)run_records(game, "dialogtopic", "JIP dialogtopic handler", records, true, speaker, args);
}

void report_handler_error(Game& game, std::string_view label, std::string_view error, std::string_view description,
                          const SharedRegistration& context) {
  // A failure told once already (a missing function script) is not logged again either.
  if (!report_script_error(game, std::string(label), std::string(error))) return;
  // Without registration details the log entry is shorter and marks the registrar as unregistered.
  // With them, absent fields are written as placeholders, so the entry keeps the same set of keys.
  if (context) {
    const RegistrationContext& r = *context;
    std::string source = r.source ? escape_text(*r.source) : std::string("<unavailable>");
    // The mark is added after escaping and only to a source that exists, so an unavailable source
    // is never shown as truncated.
    if (r.source && r.source_truncated) source += "<truncated>";
    log::warn("ziz_game::game", "extender handler failed",
              {{"frame", game.tick},
               {"unit", std::string(label)},
               {"error", std::string(error)},
               {"handler_context", std::string(description)},
               {"registrar_kind", escape_text(r.kind)},
               {"registrar_unit", escape_text(r.unit)},
               {"registrar_plugin", r.plugin ? escape_text(*r.plugin) : std::string("<none>")},
               {"registrar_source", source},
               {"registrar_source_status", escape_text(r.source_status)},
               {"registrar_compiled_id", r.compiled_id ? fmt::format("0x{:08X}", *r.compiled_id) : std::string("<none>")},
               {"registrar_owner_form", optional_ref_text(r.owner_form)},
               {"registrar_self_ref", optional_ref_text(r.self_reference)},
               {"registrar_action_ref", optional_ref_text(r.action_reference)},
               {"registrar_quest", optional_ref_text(r.quest)}});
  } else {
    log::warn("ziz_game::game", "extender handler failed",
              {{"frame", game.tick},
               {"unit", std::string(label)},
               {"error", std::string(error)},
               {"handler_context", std::string(description)},
               {"registrar_kind", "unregistered"}});
  }
}

}  // namespace ziz::game
