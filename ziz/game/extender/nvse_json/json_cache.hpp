#pragma once
// JSON documents of the extender's JSON commands: named by a path under the
// game's root folder, cached per game under a folded key, kept with every
// object's keys in byte order, written four spaces a level.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The result codes the JSON commands answer with.
inline constexpr int JSON_STORED = 1;
inline constexpr int JSON_NOT_JSON = -3;
inline constexpr int JSON_NO_DOCUMENT = -4;  // not cached, unreadable or unwritable

// The path without Unicode white space at its ends, '/' as '\', A-Z lower
// case: paths that differ only so share one cache entry.
std::string json_cache_key(std::string_view path);

// Every object's members sorted by the keys' UTF-8 bytes (stable), at every
// level; scalars unchanged.
void json_normalize(JsonValue& value);

// A copy of the cached document, or the file under the game root parsed;
// JSON_NO_DOCUMENT or JSON_NOT_JSON when there is none.
[[nodiscard]] std::expected<JsonValue, int> load_json_document(Game& game, std::string_view path, bool cached);

// Into the cache, or pretty-printed into the file: JSON_STORED or
// JSON_NO_DOCUMENT.
int store_json_document(Game& game, std::string_view path, bool cached, JsonValue document);

// Numbers, texts, and new arrays (lists for arrays, string maps for objects)
// for every container met.
script::ScriptValue json_to_array(Game& game, const JsonValue& value);

// An argument as the JSON commands read texts: a number in its shortest
// decimal form, a string as it is, anything else and a missing one empty.
std::string json_arg_text(std::span<const script::ScriptValue> args, std::size_t index);

}  // namespace ziz::game
