/*
 * Answers script commands that look up values in JSON files, write text as a QR-code PNG, queue
 * screenshots and delete them. The exported functions at the end mostly hand the call's arguments
 * to helpers in the unnamed namespace, which read them by position and substitute defaults or
 * answer early when one is missing. JSON reads go through read_json_file, whose negative codes
 * reach the script unchanged; with the cache flag set, documents are shared through the data
 * modules' state. Screenshots are not taken here: a request is appended to the SUP state. File
 * names from scripts pass sanitize_script_path before they reach the game root or a request.
 */
#include "ziz/game/extender/sup_files/sup_media.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "ziz/base/json_unique.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/data_modules_state.hpp"
#include "ziz/game/extender/nvse_json/json_cache.hpp"
#include "ziz/game/extender/sup_files/sup_paths.hpp"
#include "ziz/game/extender/sup_files/sup_state.hpp"
#include "ziz/game/files/game_root_files.hpp"
#include "ziz/game/files/json_documents.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/menus/qr_image.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"

namespace ziz::game {

SupState& sup_state(Game& game) { return game.modules.get<SupState>(); }

namespace {

using answers::number;

using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

// Shared by capture_alt and delete_screenshot, so both address the same tree; capture does not use
// it.
constexpr std::string_view SCREENSHOT_FOLDER = "textures\\SUPScreenshots\\";
constexpr std::uint32_t QR_SCALE = 13;
constexpr std::uint32_t QR_BORDER = 1;

CommandResult list(Game& game, std::vector<ScriptValue> values) {
  return CommandResult{new_array_from_values(game, std::move(values))};
}

// An array index piece: unsigned decimal, one '+' allowed, within 64 bits.
std::optional<std::uint64_t> index_piece(std::string_view piece) { return parse_unsigned<std::uint64_t>(piece); }

// Gives null for a node that is not an object as well as for an absent key, so callers can step
// into a scalar without checking its kind first. The pointer refers into the document and lasts
// only as long as it does.
const JsonValue* member(const JsonValue& node, std::string_view key) {
  const JsonObject* o = node.get_if<JsonObject>();
  if (o == nullptr) return nullptr;
  for (const JsonMember& m : *o)
    if (m.key.view() == key) return &m.value;
  return nullptr;
}

// A member named by the whole path wins over the walk along its pieces.
const JsonValue* find_value(const JsonValue& root, std::string_view path) {
  // With {"a.b": 1, "a": {"b": 2}} the path "a.b" gives 1; the walk, which would give 2, is not
  // reached.
  if (const JsonValue* whole = member(root, path)) return whole;
  const JsonValue* node = &root;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t cut = path.find_first_of("./", at);
    const std::string_view piece = path.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at);
    // After the last piece this moves past path.size(), which ends the loop; the <= in the
    // condition lets an empty path through once, with an empty piece.
    at = cut == std::string_view::npos ? path.size() + 1 : cut + 1;
    // Leading, trailing and doubled separators have no effect: "/a//b" walks like "a.b". An empty
    // path with no member of that name therefore yields the root itself.
    if (piece.empty()) continue;
    // The node decides how a piece is read: in "items/0/name" the 0 is an index if items is an
    // array, but a key if it is an object.
    if (const JsonArray* a = node->get_if<JsonArray>()) {
      const std::optional<std::uint64_t> i = index_piece(piece);
      if (!i || *i >= a->size()) return nullptr;
      node = &(*a)[static_cast<std::size_t>(*i)];
    } else {
      node = member(*node, piece);
      if (node == nullptr) return nullptr;
    }
  }
  return node;
}

// The first element is a type code and a second one follows only for booleans, numbers and
// strings: true gives [4, 1], while an array gives just [2]. A path that leads nowhere gives [-2],
// distinct from the [0] of a JSON null.
std::vector<ScriptValue> typed_value(const JsonValue* v) {
  if (v == nullptr) return {ScriptValue::num(-2)};
  switch (v->kind()) {
    case JsonKind::null: return {ScriptValue::num(0)};
    case JsonKind::boolean: return {ScriptValue::num(4), ScriptValue::num(*v->get_if<bool>() ? 1 : 0)};
    // Script numbers are doubles, so integers beyond 2^53 may be rounded.
    case JsonKind::uint: return {ScriptValue::num(5), ScriptValue::num(static_cast<double>(*v->get_if<std::uint64_t>()))};
    case JsonKind::sint: return {ScriptValue::num(5), ScriptValue::num(static_cast<double>(*v->get_if<std::int64_t>()))};
    case JsonKind::real: return {ScriptValue::num(5), ScriptValue::num(*v->get_if<double>())};
    case JsonKind::string: return {ScriptValue::num(3), ScriptValue::str(v->get_if<JsonString>()->str())};
    case JsonKind::array: return {ScriptValue::num(2)};
    case JsonKind::object: break;
  }
  return {ScriptValue::num(1)};
}

// The answer is a list even on failure: a single negative code, either -2 for a value not found or
// one of the SUP_JSON codes for the document.
CommandResult json_get_value(Game& game, Args args) {
  const std::string file = sup_arg_text(args, 0).value_or(std::string());
  const std::string path = sup_arg_text(args, 1).value_or(std::string());
  const bool cached = sup_arg_number(args, 2).value_or(0) != 0;
  std::optional<JsonValue> document;
  if (cached)
    if (const DataModuleState* state = game.modules.find<DataModuleState>()) {
      // A hit is answered without touching the file, so changes on disk since it was cached are
      // not seen.
      const auto it = state->json_cache.find(json_cache_key(file));
      if (it != state->json_cache.end()) {
        // The run pays for the copy of a cached document as for a read one.
        if (!charge_work(game, json_values(it->second))) return list(game, {ScriptValue::num(SUP_JSON_UNREADABLE)});
        document = it->second;
      }
    }
  if (!document) {
    std::expected<JsonValue, int> read = read_json_file(game, file);
    // Failures return before the cache is filled, so a later call tries the file again.
    if (!read) return list(game, {ScriptValue::num(read.error())});
    document = std::move(*read);
    if (cached) {
      // The extender's own JSON commands keep their documents with sorted
      // members; the lookups here do not depend on member order.
      JsonValue copy = *document;
      json_normalize(copy);
      data_modules_state(game).json_cache.insert_or_assign(json_cache_key(file), std::move(copy));
    }
  }
  // The pointer from find_value refers into the local document, which must stay alive until
  // typed_value has built its list.
  return list(game, typed_value(find_value(*document, path)));
}

// The file name is argument 0 and the text argument 1. The answer is 0 whether or not an image was
// written.
CommandResult text_to_qr_code(Game& game, Args args) {
  const std::optional<std::string> text = sup_arg_text(args, 1);
  const std::optional<std::string> file = sup_arg_text(args, 0);
  std::optional<std::string> path = file ? sanitize_script_path(*file) : std::nullopt;
  if (!path || !text) return number(0);
  // The test ignores case, so "code.PNG" is kept and "code" becomes "code.png".
  if (!ends_with_ignoring_case(*path, ".png")) *path += ".png";
  const std::optional<QrImage> image = text_to_qr_image(*text, QR_SCALE, QR_BORDER);
  if (!image) return number(0);
  std::optional<std::vector<std::uint8_t>> png = write_png(image->size, image->size, image->pixels);
  // A code of a few letters is still a quarter of a million pixel bytes and
  // as many bytes of file: the run pays for both, and one that cannot
  // writes nothing.
  if (png && charge_work(game, image->pixels.size() + png->size()))
    write_game_root_bytes(game.mod_files, *path, std::move(*png));
  return number(0);
}

// A missing argument counts as 0, and NaN, which has no place in an integer range, is made 0
// before the cast. Format 0 gets the jpg extension.
std::uint8_t format_number(Args args, std::size_t index) {
  const double x = sup_arg_number(args, index).value_or(0);
  return std::isnan(x) ? 0 : saturate_cast<std::uint8_t>(x);
}

// Numbers outside 1 to 5 name a jpg, yet the request still carries the number as given.
std::string_view format_extension(std::uint8_t format) {
  switch (format) {
    case 1: return "bmp";
    case 2: return "gif";
    case 3: return "tiff";
    case 4: return "png";
    case 5: return "dds";
    default: return "jpg";
  }
}

bool blank(const std::string& text) { return trim_white_space(text).empty(); }

CommandResult capture(Game& game, Args args) {
  std::optional<std::string> name = sup_arg_text(args, 0);
  // A missing or blank name gets a default, whereas a name the sanitizer refuses queues nothing.
  if (!name || blank(*name)) name = "a_Screenshot";
  const std::optional<std::string> clean = sanitize_script_path(*name);
  if (!clean) return number(0);
  const std::uint8_t format = format_number(args, 1);
  sup_state(game).screenshot_requests.push_back(
      {*clean + "." + std::string(format_extension(format)), std::nullopt, 1, 1, format});
  return number(0);
}

// Both parts are sanitized separately before they are joined, and a missing or refused one fails
// the pair.
std::optional<std::pair<std::string, std::string>> folder_and_name(Args args) {
  const std::optional<std::string> folder = sup_arg_text(args, 0);
  const std::optional<std::string> name = sup_arg_text(args, 1);
  std::optional<std::string> f = folder ? sanitize_script_path(*folder) : std::nullopt;
  std::optional<std::string> n = name ? sanitize_script_path(*name) : std::nullopt;
  if (!f || !n) return std::nullopt;
  return std::pair{std::move(*f), std::move(*n)};
}

// Arguments are folder, name, four area numbers, format and a flag. Folder "Trip", name "cave" and
// format 4 queue "textures\SUPScreenshots\Trip\cave.png".
CommandResult capture_alt(Game& game, Args args) {
  const auto parts = folder_and_name(args);
  if (!parts) return number(0);
  const std::uint8_t format = format_number(args, 6);
  std::array<float, 4> area{};
  for (std::size_t i = 0; i < 4; ++i) area[i] = static_cast<float>(sup_arg_number(args, 2 + i).value_or(0));
  const std::uint8_t flag = sup_arg_number(args, 7).value_or(0) != 0 ? 1 : 0;
  std::string path = std::string(SCREENSHOT_FOLDER) + parts->first + "\\" + parts->second + "." +
                     std::string(format_extension(format));
  sup_state(game).screenshot_requests.push_back({std::move(path), area, 0, flag, format});
  return number(0);
}

// Answers 1 when the file was deleted, -1 when it was not, and -2 when folder or name is missing
// or refused. No extension is added, so the name must include it: "cave.png", where capture_alt
// was given "cave".
CommandResult delete_screenshot(Game& game, Args args) {
  const auto parts = folder_and_name(args);
  if (!parts) return number(-2);
  const std::string path = std::string(SCREENSHOT_FOLDER) + parts->first + "\\" + parts->second;
  return number(delete_game_root_file(game.mod_files, path) ? 1 : -1);
}

}  // namespace

// The checks run in a fixed order that decides which code is reported: name, path, reading and
// payment, then parsing. Surrounding white space is trimmed first, so " a.JSON " passes the name
// test.
[[nodiscard]] std::expected<JsonValue, int> read_json_file(Game& game, std::string_view path) {
  const std::string_view trimmed = trim_white_space(path);
  if (!ends_with_ignoring_case(trimmed, ".json")) return std::unexpected(SUP_JSON_NOT_JSON_NAME);
  const std::optional<std::string> clean = sanitize_script_path(trimmed);
  if (!clean) return std::unexpected(SUP_JSON_REFUSED);
  const std::optional<FileBytes> bytes = read_game_root_bytes(game.mod_files, *clean);
  // The run pays for the bytes parsed; past what it has left the file is
  // as one that cannot be read.
  if (!bytes || !charge_work(game, bytes->size())) return std::unexpected(SUP_JSON_UNREADABLE);
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The UTF-8 byte order mark is not part of the JSON text and has to go before parsing.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Bytes that are not UTF-8 are read as the extender's own JSON commands
  // read them (a text a script wrote as it was given, else invalid
  // sequences as U+FFFD), so that a file they load is not called invalid.
  std::optional<std::string> decoded;
  if (!is_valid_utf8(text)) {
    decoded = read_game_root_utf8(game.mod_files, *clean);
    if (!decoded) return std::unexpected(SUP_JSON_UNREADABLE);
    text = *decoded;
  }
  Result<JsonValue> parsed = parse_json_unique_keys(text);
  if (!parsed) return std::unexpected(SUP_JSON_INVALID);
  return std::move(*parsed);
}

// A missing argument becomes an empty name, which fails the extension test and answers -6. A file
// that parses answers 1.
CommandResult json_is_file_valid(Game& game, const DispatchCall& call) {
  const std::expected<JsonValue, int> read = read_json_file(game, sup_arg_text(call.args, 0).value_or(std::string()));
  return number(read ? 1 : read.error());
}
CommandResult json_get_value_command(Game& game, const DispatchCall& call) { return json_get_value(game, call.args); }
CommandResult text_to_qr_code_command(Game& game, const DispatchCall& call) {
  return text_to_qr_code(game, call.args);
}
CommandResult capture_screenshot(Game& game, const DispatchCall& call) { return capture(game, call.args); }
CommandResult capture_screenshot_alt(Game& game, const DispatchCall& call) { return capture_alt(game, call.args); }
CommandResult delete_screenshot_command(Game& game, const DispatchCall& call) {
  return delete_screenshot(game, call.args);
}

}  // namespace ziz::game
