#include "ziz/game/extender/nvse_json/nvse_json_commands.hpp"

#include <cmath>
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
  if (index >= args.size()) return false;
  const auto* n = args[index].as_num();
  return n != nullptr && !(n->value == 0);
}

double number_at(std::span<const ScriptValue> args, std::size_t index) {
  if (index >= args.size()) return 0;
  const auto* n = args[index].as_num();
  return n != nullptr ? n->value : 0;
}

JsonValue float_value(double x) { return std::isfinite(x) ? JsonValue(x) : JsonValue(nullptr); }

JsonValue* member(JsonObject& o, std::string_view key) {
  for (JsonMember& m : o)
    if (m.key.view() == key) return &m.value;
  return nullptr;
}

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
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!drop(i, list[i])) kept.push_back(std::move(list[i]));
  list = std::move(kept);
}

// The edit commands: load, refuse a document that is not an object, edit
// the copy, store it back even when the edit found nothing to do.
template <class Edit>
CommandResult edit_document(Game& game, std::string_view path, bool cached, Edit edit) {
  auto document = load_json_document(game, path, cached);
  if (!document) return number(document.error());
  JsonObject* o = document->get_if<JsonObject>();
  if (o == nullptr) return number(JSON_NOT_JSON);
  edit(*o);
  return number(store_json_document(game, path, cached, std::move(*document)));
}

int type_code(const JsonValue& v) {
  switch (v.kind()) {
    case JsonKind::null: return 0;
    case JsonKind::object: return 1;
    case JsonKind::array: return 2;
    case JsonKind::string: return 3;
    case JsonKind::boolean: return 4;
    default: return 5;
  }
}

void append(JsonObject& o, std::string_view key, JsonValue value) {
  if (JsonValue* v = member(o, key); v != nullptr && v->is_array()) {
    v->get_if<JsonArray>()->push_back(std::move(value));
    return;
  }
  JsonArray one;
  one.push_back(std::move(value));
  set_member(o, key, JsonValue(std::move(one)));
}

}  // namespace

CommandResult nvse_json_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                 std::optional<FormId>, std::span<const ScriptValue> args) {
  if (!NVSE_JSON_NAMES.find(name)) return CommandResult{CommandResult::NotMine{}};
  const std::string path = json_arg_text(args, 0);
  const std::string key = json_arg_text(args, 1);

  if (name == "jsoncachefile") {
    auto document = load_json_document(game, path, false);
    if (!document) return number(document.error());
    store_json_document(game, path, true, std::move(*document));
    return number(0);
  }
  if (name == "jsoncachefilefromstring") {
    // The text is parsed whole, at the run's cost; past what it has left the cache stays as it was.
    if (!charge_work(game, path.size())) return number(JSON_NOT_JSON);
    Result<JsonValue> parsed = parse_json_unique_keys(path);
    if (!parsed) return number(JSON_NOT_JSON);
    store_json_document(game, key, true, std::move(*parsed));
    return number(0);
  }
  if (name == "jsonclosefile") {
    if (!flag_at(args, 1)) return number(-5);
    if (DataModuleState* data = game.modules.find<DataModuleState>()) data->json_cache.erase(json_cache_key(path));
    return number(0);
  }
  if (name == "jsonisfilecached" || name == "jsontostring") {
    const DataModuleState* state = game.modules.find<DataModuleState>();
    const JsonValue* cached = nullptr;
    if (state != nullptr) {
      const auto it = state->json_cache.find(json_cache_key(path));
      if (it != state->json_cache.end()) cached = &it->second;
    }
    if (name == "jsonisfilecached") return number(cached != nullptr ? 1 : 0);
    if (cached == nullptr) return CommandResult{ScriptValue::str({})};
    Result<std::string> text = to_json_text(*cached);
    // The text is the run's to pay for, byte by byte.
    if (!text || !charge_work(game, text->size())) return CommandResult{ScriptValue::str({})};
    return CommandResult{ScriptValue::str(std::move(*text))};
  }
  if (name == "jsongetvaluetype" || name == "jsongetvaluearray") {
    const bool array = name == "jsongetvaluearray";
    auto document = load_json_document(game, path, flag_at(args, 2));
    JsonObject* o = document ? document->get_if<JsonObject>() : nullptr;
    const JsonValue* v = o != nullptr ? member(*o, key) : nullptr;
    if (array) {
      if (v == nullptr || !(v->is_array() || v->is_object())) return CommandResult{ScriptValue::array(0)};
      return CommandResult{json_to_array(game, *v)};
    }
    if (!document) return number(document.error());
    return number(v != nullptr ? type_code(*v) : -2);
  }
  if (name == "jsonsetvaluefloat" || name == "jsonsetvaluestring" || name == "jsonappendvaluefloat" ||
      name == "jsonappendvaluestring") {
    const bool is_float = name.ends_with("float");
    JsonValue value = is_float ? float_value(number_at(args, 2)) : JsonValue(json_arg_text(args, 2));
    const bool append_it = name.starts_with("jsonappend");
    return edit_document(game, path, flag_at(args, 3), [&](JsonObject& o) {
      if (append_it) append(o, key, std::move(value));
      else set_member(o, key, std::move(value));
    });
  }
  if (name == "jsonclearkey") {
    return edit_document(game, path, flag_at(args, 2), [&](JsonObject& o) {
      if (JsonValue* v = member(o, key)) {
        if (v->is_array()) *v = JsonValue(JsonArray{});
        else if (v->is_object()) *v = JsonValue(JsonObject{});
      }
    });
  }
  if (name == "jsonerasekey") {
    return edit_document(game, path, flag_at(args, 2), [&](JsonObject& o) {
      remove_if(o, [&](std::size_t, const JsonMember& m) { return m.key.view() == key; });
    });
  }
  // jsonerasearrayelement
  const double index = number_at(args, 2);
  return edit_document(game, path, flag_at(args, 3), [&](JsonObject& o) {
    JsonValue* v = member(o, key);
    if (v == nullptr || !v->is_array() || !(index >= 0)) return;
    JsonArray& a = *v->get_if<JsonArray>();
    const double whole = std::trunc(index);
    if (whole >= static_cast<double>(a.size())) return;
    const auto at = saturate_cast<std::size_t>(whole);
    remove_if(a, [&](std::size_t i, const JsonValue&) { return i == at; });
  });
}

}  // namespace ziz::game
