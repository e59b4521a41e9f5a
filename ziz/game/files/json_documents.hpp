#pragma once
// JSON files of the mod-file commands: loading a document, placing a value
// at a JSON Pointer, and carrying script values to and from JSON.
//
// A reference travels as "@Plugin.esm:0000001F": the plugin by its name in
// the load order, the id's low 24 bits as eight hexadecimal digits.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/base/json.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// The cached document when asked for and held, else the game-root file read
// as UTF-8 and parsed, a repeated key kept once with its last value (as
// every reader of mods' JSON files here takes them); `absent` for a missing
// file or one that is not JSON. The running script pays for the bytes read
// or the values copied: `unpaid` when it cannot, and then a writer must not
// take the file for a missing one and write over it.
enum class JsonLoadFailure : std::uint8_t { absent, unpaid };
[[nodiscard]]
std::expected<JsonValue, JsonLoadFailure> load_mod_json_document(Game& game, std::string_view path, bool use_cache);

// The values a document holds, itself and every element and member value:
// the work of copying or converting it.
std::uint64_t json_values(const JsonValue& value);

// Splits a pointer's text after its leading '/' into tokens, "~1" read as
// '/' and then "~0" as '~'.
class JsonPointerSplitter {
 public:
  explicit JsonPointerSplitter(std::string_view rest) : rest_(rest) {}
  bool done() const { return done_; }

 private:
  friend std::optional<std::string> json_pointer_token(JsonPointerSplitter& splitter);
  std::string_view rest_;
  bool done_ = false;
};
std::optional<std::string> json_pointer_token(JsonPointerSplitter& splitter);

// The value a pointer names: the whole document for the empty pointer, a
// member by its name, an array element by its index written as plain digits
// without leading zeros; null when it names nothing.
const JsonValue* json_pointer_find(const JsonValue& root, std::string_view pointer);

// Levels of arrays and objects in a value: 0 for a number, 1 for [1].
std::size_t json_levels(const JsonValue& value);

// Places the value at the pointer, creating the last member or element only;
// false (the value dropped) when the way there does not exist, or when the
// value would stand deeper in the document than JSON_MAX_DEPTH levels. A
// null root becomes an empty object first.
bool json_pointer_set(JsonValue& root, std::string_view pointer, JsonValue value);

// Arrays met past this depth are written as null.
inline constexpr int SCRIPT_JSON_DEPTH_LIMIT = 63;
// One conversion makes at most this many values; the rest read as null.
inline constexpr std::size_t JSON_CONVERSION_VALUE_LIMIT = 1000000;

script::ScriptValue json_to_script_value(script::ArrayStore& arrays, std::span<const std::string> plugins,
                                         const JsonValue& value);
JsonValue script_value_to_json(const script::ArrayStore& arrays, std::span<const std::string> plugins,
                               const script::ScriptValue& value, int depth = 0);

// The same on a game's arrays and load order.
script::ScriptValue json_to_script_value(Game& game, const JsonValue& value);
JsonValue script_value_to_json(const Game& game, const script::ScriptValue& value, int depth = 0);

// "@plugin:id" as a reference; nothing when the text is not of that form.
// An unknown plugin gives the null reference.
std::optional<script::FormId> reference_text_id(std::string_view text, std::span<const std::string> plugins);

}  // namespace ziz::game
