/*
 * Answers script commands that read, edit and cache JSON documents. The command table pairs each
 * name with a function, which takes its path or text from the first argument and, where it needs
 * one, a key from the second. The commands with a cache flag use it to choose between the game's
 * cached document and the file, and an edit goes back to the place it was loaded from. Edits share
 * one template that loads a copy, changes it and stores it, so a failed load changes nothing. Most
 * answers are numeric codes; two commands answer with a text or an array.
 */
#include "ziz/game/extender/nvse_json/nvse_json_commands.hpp"

#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "ziz/base/json_unique.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/nvse_json/json_cache.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;

// A cache flag is any number but 0; NaN counts as set.
bool flag_at(std::span<const ScriptValue> args, std::size_t index) {
  // A call that leaves the flag out works on the file, not on the cache.
  if (index >= args.size()) return false;
  const auto* n = args[index].as_num();
  return n != nullptr && !(n->value == 0);
}

// A missing or non-numeric argument reads as 0, so jsonsetvaluefloat without a value stores 0 and
// jsonerasearrayelement without an index aims at the first element.
double number_at(std::span<const ScriptValue> args, std::size_t index) {
  if (index >= args.size()) return 0;
  const auto* n = args[index].as_num();
  return n != nullptr ? n->value : 0;
}

// JSON has no text for infinity or NaN, so both are stored as null and their type code then reads
// 0.
JsonValue float_value(double x) { return std::isfinite(x) ? JsonValue(x) : JsonValue(nullptr); }

// The key must match byte for byte, so "N" does not find "n". The pointer leads into the object's
// own list: use it before members are added or removed.
JsonValue* member(JsonObject& o, std::string_view key) {
  for (JsonMember& m : o)
    if (m.key.view() == key) return &m.value;
  return nullptr;
}

// A new member goes to the end only for the moment, since the store sorts the keys again.
void set_member(JsonObject& o, std::string_view key, JsonValue value) {
  if (JsonValue* v = member(o, key)) *v = std::move(value);
  else o.push_back(JsonMember{JsonString(key), std::move(value)});
}

// Rebuilds the list without the entries `drop` names; JSON lists have no
// erase of their own.
template <class T, class Drop>
void remove_if(JsonList<T>& list, Drop drop) {
  JsonList<T> kept;
  kept.reserve(list.size());
  // `drop` sees the index in the old list and runs before the element is moved out. Dropping index
  // 1 of [10,20,30] therefore gives [10,30], in the old order.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!drop(i, list[i])) kept.push_back(std::move(list[i]));
  list = std::move(kept);
}

// The edit commands: load, refuse a document that is not an object, edit
// the copy, store it back even when the edit found nothing to do.
template <class Edit>
CommandResult edit_document(Game& game, std::string_view path, bool cached, Edit edit) {
  // This is a separate copy even when it comes from the cache, so nothing changes for others until
  // the store below.
  auto document = load_json_document(game, path, cached);
  if (!document) return number(document.error());
  JsonObject* o = document->get_if<JsonObject>();
  // A document such as [1] is valid JSON but has no keys, so it gets the same -3 as text that does
  // not parse.
  if (o == nullptr) return number(JSON_NOT_JSON);
  edit(*o);
  // `o` points into the document, so the move has to come after the edit. The edit reports nothing
  // back: erasing an absent key still answers 1 and rewrites the file in sorted, indented form.
  return number(store_json_document(game, path, cached, std::move(*document)));
}

int type_code(const JsonValue& v) {
  switch (v.kind()) {
    case JsonKind::null: return 0;
    case JsonKind::object: return 1;
    case JsonKind::array: return 2;
    case JsonKind::string: return 3;
    case JsonKind::boolean: return 4;
    // The unsigned, signed and real kinds all count as number, so 1 and 1.0 both give 5.
    default: return 5;
  }
}

// Only an existing array grows. A scalar or object under the key is replaced by a new one-element
// array: appending "a" to "n":7 leaves "n":["a"] and the 7 is gone.
void append(JsonObject& o, std::string_view key, JsonValue value) {
  if (JsonValue* v = member(o, key); v != nullptr && v->is_array()) {
    v->get_if<JsonArray>()->push_back(std::move(value));
    return;
  }
  JsonArray one;
  one.push_back(std::move(value));
  set_member(o, key, JsonValue(std::move(one)));
}

// Every command names its file (or text) first and its key second.
std::string path_of(const DispatchCall& call) { return json_arg_text(call.args, 0); }
// A number works as a key through its shortest text, so 5 finds the member "5".
std::string key_of(const DispatchCall& call) { return json_arg_text(call.args, 1); }

CommandResult json_cache_file(Game& game, const DispatchCall& call) {
  const std::string path = path_of(call);
  // Reads the file even if the path is cached already, so a second call refreshes the entry, while
  // a failed load leaves the old entry in place.
  auto document = load_json_document(game, path, false);
  if (!document) return number(document.error());
  // The answer can be dropped because a store into the cache has no failing branch. Success is 0
  // here, not the 1 of the edit commands.
  store_json_document(game, path, true, std::move(*document));
  return number(0);
}

CommandResult json_cache_file_from_string(Game& game, const DispatchCall& call) {
  // Here the first argument is the JSON text itself, and the second, read as `key`, is the path to
  // cache it under.
  const std::string path = path_of(call);
  const std::string key = key_of(call);
  // The text is parsed whole, at the run's cost; past what it has left the cache stays as it was.
  if (!charge_work(game, path.size())) return number(JSON_NOT_JSON);
  Result<JsonValue> parsed = parse_json_unique_keys(path);
  if (!parsed) return number(JSON_NOT_JSON);
  store_json_document(game, key, true, std::move(*parsed));
  return number(0);
}

CommandResult json_close_file(Game& game, const DispatchCall& call) {
  const std::string path = path_of(call);
  // Without a set flag the command refuses with -5 and the entry stays cached.
  if (!flag_at(call.args, 1)) return number(-5);
  // Closing a path that was never cached removes nothing and still answers 0.
  if (DataModuleState* data = game.modules.find<DataModuleState>()) data->json_cache.erase(json_cache_key(path));
  return number(0);
}

// Gives a pointer into the cache without the copy, or its cost, that load_json_document has. It
// must not be kept once the entry may be replaced or erased.
const JsonValue* cached_document(const Game& game, const std::string& path) {
  const DataModuleState* state = game.modules.find<DataModuleState>();
  if (state == nullptr) return nullptr;
  const auto it = state->json_cache.find(json_cache_key(path));
  return it != state->json_cache.end() ? &it->second : nullptr;
}

CommandResult json_is_file_cached(Game& game, const DispatchCall& call) {
  return number(cached_document(game, path_of(call)) != nullptr ? 1 : 0);
}

CommandResult json_to_string(Game& game, const DispatchCall& call) {
  const JsonValue* cached = cached_document(game, path_of(call));
  // An uncached path, a failed conversion and a spent budget all give the empty text, so a script
  // cannot tell them apart.
  if (cached == nullptr) return CommandResult{ScriptValue::str({})};
  Result<std::string> text = to_json_text(*cached);
  // The text is the run's to pay for, byte by byte.
  if (!text || !charge_work(game, text->size())) return CommandResult{ScriptValue::str({})};
  return CommandResult{ScriptValue::str(std::move(*text))};
}

CommandResult json_get_value_type(Game& game, const DispatchCall& call) {
  const std::string key = key_of(call);
  auto document = load_json_document(game, path_of(call), flag_at(call.args, 2));
  JsonObject* o = document ? document->get_if<JsonObject>() : nullptr;
  const JsonValue* v = o != nullptr ? member(*o, key) : nullptr;
  // The load's own code goes first; otherwise a missing file would answer -2, the code for an
  // absent key. A top-level array does answer -2, unlike the -3 of the edits.
  if (!document) return number(document.error());
  return number(v != nullptr ? type_code(*v) : -2);
}

CommandResult json_get_value_array(Game& game, const DispatchCall& call) {
  const std::string key = key_of(call);
  auto document = load_json_document(game, path_of(call), flag_at(call.args, 2));
  JsonObject* o = document ? document->get_if<JsonObject>() : nullptr;
  const JsonValue* v = o != nullptr ? member(*o, key) : nullptr;
  // A failed load, an absent key and a scalar all answer with array id 0.
  if (v == nullptr || !(v->is_array() || v->is_object())) return CommandResult{ScriptValue::array(0)};
  return CommandResult{json_to_array(game, *v)};
}

// jsonsetvaluefloat, jsonsetvaluestring, jsonappendvaluefloat,
// jsonappendvaluestring.
template <bool Float, bool Append>
CommandResult json_set_or_append(Game& game, const DispatchCall& call) {
  const std::string key = key_of(call);
  // The float form keeps a double, so 5 is written as 5.0. The string form turns a number into
  // text, so 2.5 becomes "2.5".
  JsonValue value = Float ? float_value(number_at(call.args, 2)) : JsonValue(json_arg_text(call.args, 2));
  // The value takes the third argument, which moves the cache flag to the fourth. The lambda may
  // move `value` out because the edit runs at most once.
  return edit_document(game, path_of(call), flag_at(call.args, 3), [&](JsonObject& o) {
    if (Append) append(o, key, std::move(value));
    else set_member(o, key, std::move(value));
  });
}

CommandResult json_clear_key(Game& game, const DispatchCall& call) {
  const std::string key = key_of(call);
  return edit_document(game, path_of(call), flag_at(call.args, 2), [&](JsonObject& o) {
    if (JsonValue* v = member(o, key)) {
      // Only containers are emptied, each keeping its kind. A scalar stays as it is and the
      // command still answers 1.
      if (v->is_array()) *v = JsonValue(JsonArray{});
      else if (v->is_object()) *v = JsonValue(JsonObject{});
    }
  });
}

CommandResult json_erase_key(Game& game, const DispatchCall& call) {
  const std::string key = key_of(call);
  return edit_document(game, path_of(call), flag_at(call.args, 2), [&](JsonObject& o) {
    remove_if(o, [&](std::size_t, const JsonMember& m) { return m.key.view() == key; });
  });
}

CommandResult json_erase_array_element(Game& game, const DispatchCall& call) {
  const std::string key = key_of(call);
  const double index = number_at(call.args, 2);
  return edit_document(game, path_of(call), flag_at(call.args, 3), [&](JsonObject& o) {
    JsonValue* v = member(o, key);
    // Written as a negation so that NaN is refused too. The test comes before the truncation, or
    // -0.5 would become 0 and erase the first element.
    if (v == nullptr || !v->is_array() || !(index >= 0)) return;
    JsonArray& a = *v->get_if<JsonArray>();
    const double whole = std::trunc(index);
    // Compared as doubles before the cast, so a huge or infinite index ends here. An index of 1.9
    // passes as 1.
    if (whole >= static_cast<double>(a.size())) return;
    const auto at = saturate_cast<std::size_t>(whole);
    remove_if(a, [&](std::size_t i, const JsonValue&) { return i == at; });
  });
}

// The one list behind dispatch and the packed names; a new command needs only its function and a
// row here.
constexpr ModuleCommand COMMANDS[] = {
    {"jsoncachefile", json_cache_file},
    {"jsoncachefilefromstring", json_cache_file_from_string},
    {"jsonclosefile", json_close_file},
    {"jsonisfilecached", json_is_file_cached},
    {"jsontostring", json_to_string},
    {"jsongetvaluetype", json_get_value_type},
    {"jsongetvaluearray", json_get_value_array},
    {"jsonsetvaluefloat", json_set_or_append<true, false>},
    {"jsonsetvaluestring", json_set_or_append<false, false>},
    {"jsonappendvaluefloat", json_set_or_append<true, true>},
    {"jsonappendvaluestring", json_set_or_append<false, true>},
    {"jsonclearkey", json_clear_key},
    {"jsonerasekey", json_erase_key},
    {"jsonerasearrayelement", json_erase_array_element},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes this a compile-time initialisation, so static initialisers elsewhere can already
// use the names.
constinit const CommandNames NVSE_JSON_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_json_command_list() { return COMMANDS; }

CommandResult nvse_json_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
