#include "ziz/game/extender/nvse_json/json_cache.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "ziz/base/json_pretty.hpp"
#include "ziz/base/json_unique.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/files/json_documents.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

DataModuleState& data_modules_state(Game& game) { return game.modules.get<DataModuleState>(); }

using script::ScriptValue;

std::string json_cache_key(std::string_view path) {
  std::string key(trim_white_space(path));
  for (char& c : key) {
    if (c == '/') c = '\\';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// Documents come from the reader or from the commands' one-level edits, so
// their depth is held to the reader's limit and so is the recursion.
void json_normalize(JsonValue& value) {
  if (auto* a = value.get_if<JsonArray>()) {
    for (JsonValue& e : *a) json_normalize(e);
  } else if (auto* o = value.get_if<JsonObject>()) {
    for (JsonMember& m : *o) json_normalize(m.value);
    std::stable_sort(o->begin(), o->end(),
                     [](const JsonMember& x, const JsonMember& y) { return x.key.view() < y.key.view(); });
  }
}

[[nodiscard]] std::expected<JsonValue, int> load_json_document(Game& game, std::string_view path, bool cached) {
  if (cached) {
    const DataModuleState* state = game.modules.find<DataModuleState>();
    if (state == nullptr) return std::unexpected(JSON_NO_DOCUMENT);
    const auto it = state->json_cache.find(json_cache_key(path));
    if (it == state->json_cache.end()) return std::unexpected(JSON_NO_DOCUMENT);
    // The copy is the run's to pay for, value by value; past what it has
    // left there is no document, and an edit stores nothing.
    if (!charge_work(game, json_values(it->second))) return std::unexpected(JSON_NO_DOCUMENT);
    return it->second;
  }
  const std::optional<std::string> text = read_game_root_utf8(game.mod_files, path);
  // The run pays for the bytes parsed; past what it has left there is no document.
  if (!text || !charge_work(game, text->size())) return std::unexpected(JSON_NO_DOCUMENT);
  Result<JsonValue> parsed = parse_json_unique_keys(*text);
  if (!parsed) return std::unexpected(JSON_NOT_JSON);
  json_normalize(*parsed);
  return std::move(*parsed);
}

int store_json_document(Game& game, std::string_view path, bool cached, JsonValue document) {
  json_normalize(document);
  if (cached) {
    data_modules_state(game).json_cache.insert_or_assign(json_cache_key(path), std::move(document));
    return JSON_STORED;
  }
  std::string text;
  if (!write_json_pretty(document, text, JSON_MAX_DEPTH, 4)) return JSON_NO_DOCUMENT;
  // The file is written whole: a run that cannot pay for its bytes leaves it as it was.
  if (!charge_work(game, text.size())) return JSON_NO_DOCUMENT;
  return write_game_root_text(game.mod_files, path, text, FileEncoding::utf8) ? JSON_STORED : JSON_NO_DOCUMENT;
}

ScriptValue json_to_array(Game& game, const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::null:
      return ScriptValue::num(0);
    case JsonKind::boolean:
      return ScriptValue::num(*value.get_if<bool>() ? 1 : 0);
    case JsonKind::uint:
      return ScriptValue::num(static_cast<double>(*value.get_if<std::uint64_t>()));
    case JsonKind::sint:
      return ScriptValue::num(static_cast<double>(*value.get_if<std::int64_t>()));
    case JsonKind::real:
      return ScriptValue::num(*value.get_if<double>());
    case JsonKind::string:
      return ScriptValue::str(value.get_if<JsonString>()->str());
    case JsonKind::array: {
      std::vector<script::ArrayElement> elements;
      const JsonArray& a = *value.get_if<JsonArray>();
      elements.reserve(a.size());
      for (std::size_t i = 0; i < a.size(); ++i)
        elements.emplace_back(static_cast<double>(i), json_to_array(game, a[i]));
      return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::List, std::move(elements)));
    }
    case JsonKind::object: {
      std::vector<script::ArrayElement> elements;
      const JsonObject& o = *value.get_if<JsonObject>();
      elements.reserve(o.size());
      for (const JsonMember& m : o) elements.emplace_back(m.key.str(), json_to_array(game, m.value));
      return ScriptValue::array(script::new_array(game.arrays, script::ArrayKind::StringMap, std::move(elements)));
    }
  }
  return ScriptValue::num(0);
}

std::string json_arg_text(std::span<const ScriptValue> args, std::size_t index) {
  return arg_text(args, index).value_or(std::string{});
}

}  // namespace ziz::game
