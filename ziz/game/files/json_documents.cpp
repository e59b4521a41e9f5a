/*
 * Loads JSON text into a document tree, finds or places values in it by pointer, and converts
 * between that tree and script values. Lookup and placement share one tokenizer, so both unescape
 * a pointer the same way. The two converters are short-lived objects, built anew for a call, that
 * carry a value count through their recursion. They meet in the reference text form, which one
 * writes and the other tries on strings before taking them as plain text. Loading pays from the
 * game's work budget ahead of the costly step.
 */
#include "ziz/game/files/json_documents.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/json_unique.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::ArrayElement;
using script::ArrayKind;
using script::ArrayStore;
using script::ScriptValue;

// Walks with its own stack rather than by recursion, so nesting depth costs heap and not call
// stack. Keys are not counted: {"a":[1,2]} gives 4, for the object, the array and two numbers.
std::uint64_t json_values(const JsonValue& value) {
  std::uint64_t values = 0;
  std::vector<const JsonValue*> open{&value};
  while (!open.empty()) {
    const JsonValue* at = open.back();
    open.pop_back();
    ++values;
    if (const JsonArray* a = at->get_if<JsonArray>()) {
      for (const JsonValue& e : *a) open.push_back(&e);
    } else if (const JsonObject* o = at->get_if<JsonObject>()) {
      for (const JsonMember& m : *o) open.push_back(&m.value);
    }
  }
  return values;
}

[[nodiscard]]
std::expected<JsonValue, JsonLoadFailure> load_mod_json_document(Game& game, std::string_view path, bool use_cache) {
  if (use_cache) {
    const auto& cache = game.mod_files.json_documents;
    if (auto it = cache.find(backslash_path(path)); it != cache.end()) {
      // Paid before the return below copies the whole document, so a script that cannot pay causes
      // no copy.
      if (!charge_work(game, json_values(it->second))) return std::unexpected(JsonLoadFailure::unpaid);
      return it->second;
    }
  }
  const std::optional<std::string> text = read_game_root_utf8(game.mod_files, path);
  if (!text) return std::unexpected(JsonLoadFailure::absent);
  // The charge is the byte count and comes before parsing, so text that then fails to parse has
  // been paid for too.
  if (!charge_work(game, text->size())) return std::unexpected(JsonLoadFailure::unpaid);
  std::string_view rest = *text;
  while (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  Result<JsonValue> parsed = parse_json_unique_keys(rest);
  // Text that does not parse is reported just as a missing file is; the caller cannot tell the two
  // apart.
  if (!parsed) return std::unexpected(JsonLoadFailure::absent);
  return std::move(*parsed);
}

namespace {

// Each "~" + `code` read as `c`, left to right.
std::string unescape(std::string_view raw, char code, char c) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A "~" at the very end, or before some other character, is copied as it stands. The output is
    // not scanned again within a pass.
    if (raw[i] == '~' && i + 1 < raw.size() && raw[i + 1] == code) {
      out.push_back(c);
      ++i;
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

}  // namespace

// The end is marked by done_ and not by an empty rest, because an empty token is a valid one: "a/"
// gives "a" and then "", and empty text gives one empty token. The pointer "/" therefore names the
// member whose key is "".
std::optional<std::string> json_pointer_token(JsonPointerSplitter& sp) {
  if (sp.done_) return std::nullopt;
  const std::size_t cut = sp.rest_.find('/');
  std::string_view raw = sp.rest_.substr(0, cut);
  if (cut == std::string_view::npos) sp.done_ = true;
  else sp.rest_.remove_prefix(cut + 1);
  // The order matters. "~01" passes the first step unchanged and then becomes "~1"; with "~0"
  // handled first it would turn into "/" and name something else.
  return unescape(unescape(raw, '1', '/'), '0', '~');
}

// The result points into root, so it holds only while root is alive and that part of it is not
// changed.
const JsonValue* json_pointer_find(const JsonValue& root, std::string_view pointer) {
  if (pointer.empty()) return &root;
  if (!pointer.starts_with('/')) return nullptr;
  const JsonValue* at = &root;
  JsonPointerSplitter sp(pointer.substr(1));
  while (auto token = json_pointer_token(sp)) {
    if (const JsonArray* a = at->get_if<JsonArray>()) {
      const std::string& t = *token;
      // "0" passes, while "01", "-" and the empty token name no element.
      if (t.empty() || (t.size() > 1 && t.front() == '0') || !std::ranges::all_of(t, [](char c) { return c >= '0' && c <= '9'; }))
        return nullptr;
      const std::optional<std::uint64_t> index = parse_unsigned<std::uint64_t>(t);
      if (!index || *index >= a->size()) return nullptr;
      at = &(*a)[static_cast<std::size_t>(*index)];
    } else if (const JsonObject* o = at->get_if<JsonObject>()) {
      const JsonValue* next = nullptr;
      for (const JsonMember& m : *o)
        if (m.key == *token) {
          next = &m.value;
          break;
        }
      if (next == nullptr) return nullptr;
      at = next;
    } else {
      // Tokens remain but a number, string, boolean or null has nothing below it.
      return nullptr;
    }
  }
  return at;
}

std::size_t json_levels(const JsonValue& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const JsonValue*, std::size_t>> open{{&value, 0}};
  while (!open.empty()) {
    // Copied out, not bound by reference, since pop_back destroys the stack entry. The second part
    // counts the containers around the value, so [1,[2]] gives 2, and an empty array still counts
    // as 1.
    const auto [at, above] = open.back();
    open.pop_back();
    if (const JsonArray* a = at->get_if<JsonArray>()) {
      deepest = std::max(deepest, above + 1);
      for (const JsonValue& e : *a) open.emplace_back(&e, above + 1);
    } else if (const JsonObject* o = at->get_if<JsonObject>()) {
      deepest = std::max(deepest, above + 1);
      for (const JsonMember& m : *o) open.emplace_back(&m.value, above + 1);
    }
  }
  return deepest;
}

bool json_pointer_set(JsonValue& root, std::string_view pointer, JsonValue value) {
  if (pointer.empty()) {
    if (json_levels(value) > JSON_MAX_DEPTH) return false;
    root = std::move(value);
    return true;
  }
  if (!pointer.starts_with('/')) return false;
  // Tokens are gathered before the walk so that the depth check can refuse the value while root is
  // still untouched.
  std::vector<std::string> tokens;
  JsonPointerSplitter sp(pointer.substr(1));
  while (auto t = json_pointer_token(sp)) tokens.push_back(std::move(*t));
  // Each token opens one level above the value: a document deeper than the
  // reader takes could be neither saved nor read again, and calls that each
  // place a value at the tip would nest it without bound.
  if (tokens.size() + json_levels(value) > JSON_MAX_DEPTH) return false;
  // This happens ahead of the walk, so a null root stays an empty object even when the walk then
  // returns false, as with "/a/b".
  if (root.is_null()) root = JsonValue(JsonObject{});
  JsonValue* at = &root;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    const bool last = i + 1 == tokens.size();
    if (JsonArray* a = at->get_if<JsonArray>()) {
      // "-" stands for the place after the last element, so it can only end a pointer; nothing
      // exists there to step into.
      if (token == "-") {
        if (!last) return false;
        a->push_back(std::move(value));
        return true;
      }
      const std::optional<std::uint64_t> index = parse_unsigned<std::uint64_t>(token);
      if (!index) return false;
      if (!last) {
        if (*index >= a->size()) return false;
        at = &(*a)[static_cast<std::size_t>(*index)];
        continue;
      }
      // An index at or past the end appends without filling a gap: index 9 on a two-element array
      // makes element 2.
      if (*index >= a->size()) a->push_back(std::move(value));
      else (*a)[static_cast<std::size_t>(*index)] = std::move(value);
      return true;
    }
    if (JsonObject* o = at->get_if<JsonObject>()) {
      JsonMember* member = nullptr;
      for (JsonMember& m : *o) {
        if (m.key == token) {
          member = &m;
          break;
        }
      }
      if (!last) {
        // Missing steps along the way are not created; "/a/b" needs "a" to be there already.
        if (member == nullptr) return false;
        at = &member->value;
        continue;
      }
      // Replacing keeps the member's position, and a new key goes to the end.
      if (member != nullptr) member->value = std::move(value);
      else o->push_back(JsonMember{JsonString(token), std::move(value)});
      return true;
    }
    return false;
  }
  return false;
}

// With Plugin.esm third in the list, "@Plugin.esm:0000001F" gives 0x0200001F. The top byte comes
// from the list position, and whatever the text holds in those eight bits is masked off.
std::optional<script::FormId> reference_text_id(std::string_view text, std::span<const std::string> plugins) {
  if (!text.starts_with('@')) return std::nullopt;
  // The last colon splits the text, so a colon inside the plugin name does no harm.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view plugin = trim_white_space(text.substr(1, colon - 1));
  const std::optional<std::uint32_t> number = parse_hex_u32(trim_white_space(text.substr(colon + 1)));
  if (!number) return std::nullopt;
  const std::uint32_t id = *number;
  // The position has to fit the id's top byte, hence the stop at 256.
  for (std::size_t i = 0; i < plugins.size() && i < 256; ++i)
    if (iequals(plugins[i], plugin)) return static_cast<script::FormId>((id & 0xFFFFFF) | (i << 24));
  return script::FormId{0};
}

namespace {

// Arrays that hold themselves more than once would otherwise unfold into
// more values than any file could hold.

struct ToJson {
  const ArrayStore& arrays;
  std::span<const std::string> plugins;
  // Shared by the whole recursion. Once it passes the limit, arrays still open go on to their end
  // with nulls, so their lengths and keys are kept.
  std::size_t values = 0;

  JsonValue convert(const ScriptValue& v, int depth) {
    if (++values > JSON_CONVERSION_VALUE_LIMIT) return JsonValue();
    // JSON has no way to write NaN or infinity.
    if (const auto* n = v.as_num()) return std::isfinite(n->value) ? JsonValue(n->value) : JsonValue();
    if (const auto* r = v.as_ref()) {
      // The top byte must index a listed plugin: 0x0200001F needs at least three, otherwise null
      // is written.
      if (r->id == 0 || (r->id >> 24) >= plugins.size()) return JsonValue();
      return JsonValue(fmt::format("@{}:{:08X}", plugins[r->id >> 24], r->id & 0xFFFFFF));
    }
    if (const auto* s = v.as_str()) return JsonValue(s->text);
    // Numbers, references and strings have returned by now, so the value is taken as an array
    // without a check.
    const script::ArrayEntry* entry = script::array_get(arrays, v.as_array()->id);
    // Counting from depth 0, arrays at depths 0 to 63 are written and one at 64 becomes null. This
    // also ends an array that contains itself.
    if (entry == nullptr || depth > SCRIPT_JSON_DEPTH_LIMIT) return JsonValue();
    if (entry->kind == ArrayKind::List) {
      JsonArray out;
      out.reserve(entry->entries.size());
      for (const ArrayElement& e : entry->entries) out.push_back(convert(e.second, depth + 1));
      return JsonValue(std::move(out));
    }
    JsonObject out;
    out.reserve(entry->entries.size());
    for (const ArrayElement& e : entry->entries) {
      // JSON keys are text, so a numeric key is written as its text and comes back as a string
      // key.
      std::string key = e.first.as_str() ? *e.first.as_str() : value_text(ScriptValue::num(*e.first.as_num()));
      out.push_back(JsonMember{JsonString(key), convert(e.second, depth + 1)});
    }
    return JsonValue(std::move(out));
  }
};

}  // namespace

namespace {

struct FromJson {
  ArrayStore& arrays;
  std::span<const std::string> plugins;
  std::size_t values = 0;

  // Children are converted before their container is made, so inner arrays enter the store ahead
  // of the outer one.
  ScriptValue convert(const JsonValue& value) {
    // Past the budget a value reads as JSON null does, and makes no array.
    if (++values > JSON_CONVERSION_VALUE_LIMIT) return ScriptValue::num(0);
    switch (value.kind()) {
      case JsonKind::null: return ScriptValue::num(0);
      // Script values have no boolean here, so true goes back to JSON as the number 1.
      case JsonKind::boolean: return ScriptValue::num(*value.get_if<bool>() ? 1 : 0);
      // Doubles hold integers exactly up to 2^53; 9007199254740993 arrives as 9007199254740992.
      case JsonKind::uint: return ScriptValue::num(static_cast<double>(*value.get_if<std::uint64_t>()));
      case JsonKind::sint: return ScriptValue::num(static_cast<double>(*value.get_if<std::int64_t>()));
      case JsonKind::real: return ScriptValue::num(*value.get_if<double>());
      case JsonKind::string: {
        const std::string_view text = *value.get_if<JsonString>();
        // Text of the reference form whose plugin is not listed becomes the null reference, not a
        // string.
        if (auto id = reference_text_id(text, plugins)) return ScriptValue::ref(*id);
        return ScriptValue::str(std::string(text));
      }
      case JsonKind::array: {
        std::vector<ArrayElement> elements;
        double i = 0;
        for (const JsonValue& v : *value.get_if<JsonArray>()) elements.emplace_back(i++, convert(v));
        return ScriptValue::array(script::new_array(arrays, ArrayKind::List, std::move(elements)));
      }
      case JsonKind::object: break;
    }
    std::vector<ArrayElement> elements;
    for (const JsonMember& m : *value.get_if<JsonObject>()) elements.emplace_back(m.key.str(), convert(m.value));
    return ScriptValue::array(script::new_array(arrays, ArrayKind::StringMap, std::move(elements)));
  }
};

}  // namespace

ScriptValue json_to_script_value(ArrayStore& arrays, std::span<const std::string> plugins, const JsonValue& value) {
  return FromJson{arrays, plugins}.convert(value);
}

// A starting depth above 0 leaves fewer levels: from 60, arrays at 60 to 63 are still written.
JsonValue script_value_to_json(const ArrayStore& arrays, std::span<const std::string> plugins, const ScriptValue& value,
                               int depth) {
  return ToJson{arrays, plugins}.convert(value, depth);
}

// Arrays and objects in the document become new entries in the game's own array store.
ScriptValue json_to_script_value(Game& game, const JsonValue& value) {
  return json_to_script_value(game.arrays, game.data.plugin_names, value);
}

JsonValue script_value_to_json(const Game& game, const ScriptValue& value, int depth) {
  return script_value_to_json(game.arrays, game.data.plugin_names, value, depth);
}

}  // namespace ziz::game
