/*
 * Answers a set of script commands: event handler registration, file digests, texture and bitmap
 * probes, and small queries on game state. A call enters through nvse_jg8_commands, which picks a
 * wrapper from COMMANDS by name; the wrapper unpacks the call and hands its arguments to a helper.
 * Bad or absent arguments end in a neutral result such as 0, an empty text or an empty array. What
 * must outlast a call is kept in Game: handlers in jg_handlers, the map marker and tuned radios in
 * the JgLiveState module. The event names are split by event_rule, whose row then decides how each
 * filter argument is stored.
 */
#include "ziz/game/extender/nvse_jg8/nvse_jg8.hpp"

#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/version.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/nvse_jg9/jg_live_state.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::number;

using script::CommandResult;
using Args = std::span<const ScriptValue>;

constexpr std::uint16_t SLEEP_WAIT_MENU = 1012;
constexpr FormId REF_ANY_SENTINEL = 0x3B;

CommandResult value(ScriptValue v) { return CommandResult{std::move(v)}; }

// Null covers both a missing argument and one that is not a text, so callers test once. The
// pointer looks into args and must not outlive them.
const std::string* text_arg(Args args, std::size_t i) {
  const ScriptValue::Str* s = i < args.size() ? args[i].as_str() : nullptr;
  return s != nullptr ? &s->text : nullptr;
}
// A missing or non-numeric argument reads as 0, so callers that must tell 0 from absent have to
// look at args themselves.
double number_arg(Args args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? n->value : 0.0;
}
// Goes through saturate_cast because a script number can lie far outside the 64-bit range, where a
// plain cast from double is undefined.
std::int64_t whole_arg(Args args, std::size_t i) { return saturate_cast<std::int64_t>(number_arg(args, i)); }

// ---- registrations -------------------------------------------------------------

enum class FilterRules : std::uint8_t { Plain, Strict, Kept, PositiveOnly };

// One row per event name. The row ties the name to a handler kind and to the treatment of that
// kind's filters.
struct EventRule {
  std::string_view rest;  // the name after "set", "johnny" and "on"
  std::uint8_t kind;
  // Positions count from 1 at the first filter argument, which is why 0 can stand for none:
  // filter_slot is never called with position 0.
  std::size_t own_position;  // 0: none
  FilterRules rules;
};

// Names are stored without their leading words, so one row serves both spellings of a command,
// with and without "johnny". Two rows may share a kind, as the two JG_MENU_SELECTION_CHANGE rows
// do; their handlers then count as twins of each other.
constexpr EventRule EVENT_RULES[] = {
    {"failquesteventhandler", JG_QUEST_FAILED, 0, FilterRules::Plain},
    {"limbgoneeventhandler", JG_LIMB_GONE, 2, FilterRules::Strict},
    {"seendataeventhandler", JG_SEEN_DATA, 0, FilterRules::Plain},
    {"processlevelchangeeventhandler", JG_PROCESS_LEVEL_CHANGE, 2, FilterRules::Strict},
    {"npcactorvaluechangeeventhandler", JG_NPC_ACTOR_VALUE_CHANGE, 2, FilterRules::Strict},
    {"reputationchangeeventhandler", JG_REPUTATION_CHANGE, 0, FilterRules::Plain},
    {"npcresponseeventhandler", JG_NPC_RESPONSE, 1, FilterRules::Strict},
    {"sleepwaiteventhandler", JG_SLEEP_WAIT, 1, FilterRules::Kept},
    {"generalsubtitleeventhandler", JG_GENERAL_SUBTITLE, 0, FilterRules::Plain},
    {"crosshaireventhandler", JG_CROSSHAIR, 2, FilterRules::Strict},
    {"settingsupdateeventhandler", JG_SETTINGS_UPDATE, 0, FilterRules::Plain},
    {"kbctrluideltahandler", JG_MENU_SELECTION_CHANGE, 1, FilterRules::PositiveOnly},
    {"keyboardcontrollerselectionchangeeventhandler", JG_MENU_SELECTION_CHANGE, 1, FilterRules::PositiveOnly},
    {"radiopostsoundattacheventhandler", JG_RADIO_SOUND_ATTACH, 0, FilterRules::Plain},
};
// Fallback for a name with no row. "setontakebackitemeventhandler" in COMMANDS ends here: its
// handler is still stored, under JG_UNSUPPORTED.
constexpr EventRule UNSUPPORTED_EVENT{{}, JG_UNSUPPORTED, 0, FilterRules::Plain};

// Expects a lower-case name, since both the prefixes and the table are compared exactly. The
// result refers to a constant with static lifetime, so callers may hold the reference.
const EventRule& event_rule(std::string_view lower_name) {
  // The words are stripped in this order, each one before the next is tried.
  // "setonsettingsupdateeventhandler" loses "set", then "on", leaving
  // "settingsupdateeventhandler". Trying "set" again after "on" would also eat the start of
  // "settings" and the row would not be found.
  for (std::string_view word : {"set", "johnny", "on"})
    while (lower_name.starts_with(word)) lower_name.remove_prefix(word.size());
  for (const EventRule& r : EVENT_RULES)
    if (r.rest == lower_name) return r;
  return UNSUPPORTED_EVENT;
}

// Turns one filter argument into what the handler stores; nullopt marks a slot that holds no
// filter value. The slot is still stored, so later filters keep their positions.
std::optional<ScriptValue> filter_slot(const EventRule& rule, std::size_t position, const ScriptValue& arg) {
  const bool own = position == rule.own_position;
  if (const ScriptValue::Num* n = arg.as_num()) {
    const double x = n->value;
    if (own) {
      switch (rule.rules) {
        // At its own slot a Strict kind keeps 0 as a real value and treats only negatives as no
        // filter. For "limbgoneeventhandler", 0 at position 2 is kept while 0 at position 1 is
        // dropped by the general rule below.
        case FilterRules::Strict: return x < 0 ? std::nullopt : std::optional(arg);
        // Kept takes every number literally here, negatives and 0 included.
        case FilterRules::Kept: return arg;
        case FilterRules::PositiveOnly: return x <= 0 ? std::nullopt : std::optional(arg);
        // Leaves the switch and falls to the general rule. The Plain rows have own_position 0, so
        // they do not reach this in practice.
        case FilterRules::Plain: break;
      }
    }
    // The general rule: 0 means no filter. PositiveOnly kinds drop negatives in their other slots
    // too, whereas Strict and Kept kinds keep a negative there.
    if (x == 0 || (rule.rules == FilterRules::PositiveOnly && x < 0)) return std::nullopt;
    return arg;
  }
  if (const ScriptValue::Ref* r = arg.as_ref()) {
    // 0x3B stands for "any reference" everywhere but at the kind's own slot.
    if (r->id == 0 || (r->id == REF_ANY_SENTINEL && !own)) return std::nullopt;
    return arg;
  }
  return arg;  // texts and arrays are kept; the dispatch matches none of them
}

// Argument order is on/off flag, callable, option, then filters. The answer is 0 on each path, so
// a script cannot tell success from refusal by it.
CommandResult register_handler(Game& game, std::string_view name, Args args) {
  if (args.size() < 2) return number(0);
  const ScriptValue& callable = args[1];
  // A numeric 0 in place of the callable is a null reference, and nothing is added or removed for
  // it.
  if (const ScriptValue::Num* n = callable.as_num(); n != nullptr && n->value == 0) return number(0);
  const EventRule& rule = event_rule(name);
  JgHandler handler;
  handler.callable = callable;
  handler.option = args.size() > 2 ? whole_arg(args, 2) : 0;
  handler.kind = rule.kind;
  // Filters start at args[3], which becomes position 1, matching the numbering of
  // EventRule::own_position.
  for (std::size_t i = 3; i < args.size(); ++i) handler.filters.push_back(filter_slot(rule, i - 2, args[i]));
  // Runs for both set and remove. Removing is just this step, and setting again replaces the old
  // entry instead of adding a second one. The option is left out of the comparison, so registering
  // the same handler with another option replaces the former one. It must come before the move
  // below, because the predicate reads handler by reference.
  game.jg_handlers.erase_twins(handler, [&](const JgHandler& h) {
    return h.kind == handler.kind && h.callable == handler.callable && h.filters == handler.filters;
  });
  // Only a numeric 0 means remove; a first argument of another type counts as set.
  const ScriptValue::Num* set = args[0].as_num();
  if (set == nullptr || set->value != 0)
    add_handler(game, game.jg_handlers, std::move(handler), "JohnnyGuitar event handlers");
  return number(0);
}

// ---- game files ----------------------------------------------------------------

bool starts_with_lower(std::string_view path, std::string_view prefix) {
  return path.size() >= prefix.size() && iequals(path.substr(0, prefix.size()), prefix);
}

// A "data\" path is looked up among the Data files, any other below the game
// folder (the parent of the last root).
std::optional<FileBytes> read_game_file(std::string_view path, bool ask_host) {
  // The check comes before either lookup, so no later step sees a path that failed it.
  if (!is_safe_game_path(path)) return std::nullopt;
  // A size above 4 guarantees the five characters of the prefix, so substr(5) cannot throw.
  // "data\textures\a.dds" is looked up as "textures\a.dds".
  if (path.size() > 4 && starts_with_lower(path, "data\\")) {
    const std::string_view rest = path.substr(5);
    if (auto bytes = find_mod_file(rest)) return bytes;
    // Mod files win over the host. With ask_host false, a file that only the host could supply
    // counts as absent; the digests ask that way, the bitmap reader does not.
    return ask_host ? host_read_file(rest) : std::nullopt;
  }
  const std::optional<std::filesystem::path> root = last_root();
  if (!root) return std::nullopt;
  const std::filesystem::path parent = root->parent_path();
  // A root without a parent gives an empty path, and a filesystem root is its own parent. Neither
  // has a folder above it to search.
  if (parent.empty() || parent == *root) return std::nullopt;
  const std::optional<std::filesystem::path> file = check_relative_path(parent, path);
  if (!file) return std::nullopt;
  return read_file_bytes(*file);
}

// Two digits per byte, high half first, so leading zeros stay: bytes 0x0A 0xF3 give "0AF3".
std::string upper_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(DIGITS[b >> 4]);
    out.push_back(DIGITS[b & 15]);
  }
  return out;
}

// nettle 3.10 dropped the length argument of the digest calls.
#if NETTLE_VERSION_MAJOR > 3 || (NETTLE_VERSION_MAJOR == 3 && NETTLE_VERSION_MINOR >= 10)
#define ZIZ_NETTLE_DIGEST(fn, ctx, size, out) fn(ctx, out)
#else
#define ZIZ_NETTLE_DIGEST(fn, ctx, size, out) fn(ctx, size, out)
#endif

std::string md5_hex(const FileBytes& bytes) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, bytes.size(), bytes.data());
  std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
  ZIZ_NETTLE_DIGEST(md5_digest, &ctx, digest.size(), digest.data());
  return upper_hex(digest);
}

std::string sha1_hex(const FileBytes& bytes) {
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, bytes.size(), bytes.data());
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest{};
  ZIZ_NETTLE_DIGEST(sha1_digest, &ctx, digest.size(), digest.data());
  return upper_hex(digest);
}

// An absent path and an unreadable file both answer an empty text. A successful digest is 32
// digits for MD5 or 40 for SHA-1, so the two outcomes cannot be confused.
CommandResult file_digest(Args args, bool sha1) {
  const std::string* path = text_arg(args, 0);
  if (path == nullptr) return value(ScriptValue::str({}));
  const std::optional<FileBytes> bytes = read_game_file(*path, false);
  if (!bytes) return value(ScriptValue::str({}));
  return value(ScriptValue::str(sha1 ? sha1_hex(*bytes) : md5_hex(*bytes)));
}

// Reads four bytes as little-endian: 00 01 00 00 gives 256. There is no bounds check, so the
// caller must have made sure that at + 3 lies inside the buffer. The casts keep the shifts
// unsigned for a top byte of 0x80 or more.
std::uint32_t u32_at(const FileBytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// ---- textures ------------------------------------------------------------------

enum class TextureField : std::uint8_t { Width, Height, MipMaps, Format };

// One past the FourCC at bytes 84 to 87, the furthest bytes texture_field reads; a single size
// check against it covers all reads there.
constexpr std::size_t DDS_HEADER_END = 88;

// Answers one DDS header field, or 0 when the file is missing, too short or not a DDS. The file is
// read again on each call, even when a script asks for several fields of one texture.
CommandResult texture_field(Args args, TextureField field) {
  const std::string* given = text_arg(args, 0);
  std::string path = given != nullptr ? *given : std::string();
  // Scripts may leave out the folder: "a\b.dds" becomes "textures\a\b.dds". The test ignores case,
  // so "Textures\a.dds" is not prefixed twice.
  if (!starts_with_lower(path, "textures\\")) path = "textures\\" + path;
  if (!is_safe_game_path(path)) return number(0);
  std::optional<FileBytes> bytes = find_mod_file(path);
  if (!bytes) bytes = host_read_file(path);
  if (!bytes || bytes->size() < DDS_HEADER_END) return number(0);
  const FileBytes& b = *bytes;
  if (b[0] != 'D' || b[1] != 'D' || b[2] != 'S' || b[3] != ' ') return number(0);
  switch (field) {
    // In a DDS header the height at offset 12 comes before the width at 16.
    case TextureField::Width: return number(u32_at(b, 16));
    case TextureField::Height: return number(u32_at(b, 12));
    case TextureField::MipMaps: return number(u32_at(b, 28));
    case TextureField::Format: break;
  }
  // "DXT1" to "DXT5" give 1 to 5. Another code, such as "DX10", falls through to 0.
  if (b[84] == 'D' && b[85] == 'X' && b[86] == 'T' && b[87] >= '1' && b[87] <= '5') return number(b[87] - '0');
  // A FourCC of four zero bytes reads as its last byte less '0'.
  if (b[84] == 0 && b[85] == 0 && b[86] == 0 && b[87] == 0) return number(-48);
  return number(0);
}

// ---- BMP pixel -----------------------------------------------------------------

std::optional<std::array<std::uint8_t, 3>> bmp_pixel(const FileBytes& b, std::int64_t x, std::int64_t y) {
  // 30 bytes reach to the end of the bit count at offset 28, the last header field read below.
  if (b.size() < 30 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  // The offset arithmetic below assumes three bytes per pixel, so other depths are refused.
  if ((b[28] | b[29] << 8) != 24) return std::nullopt;
  const std::uint64_t offset = u32_at(b, 10);
  // Both sizes are signed in the file, and are widened to 64 bits so that negating the lowest
  // 32-bit height cannot overflow. A zero or negative width fails the range test for every x.
  const std::int64_t width = static_cast<std::int32_t>(u32_at(b, 18));
  const std::int64_t height = static_cast<std::int32_t>(u32_at(b, 22));
  const std::int64_t rows = height < 0 ? -height : height;
  if (x < 0 || y < 0 || x >= width || y >= rows) return std::nullopt;
  // A positive height means rows are stored bottom-up, so y = 0, the top row, is the last one in
  // the file. A negative height means they are stored top-down.
  const auto row = static_cast<std::uint64_t>(height > 0 ? height - 1 - y : y);
  // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16. With pixel data
  // at 54, height 3, x = 1 and y = 0, the row is 2 and the pixel starts at 54 + 32 + 3 = 89.
  const auto stride = static_cast<std::uint64_t>((3 * width + 3) / 4 * 4);
  // row < 2^31 and stride < 2^33: the sum stays inside 64 bits.
  const std::uint64_t at = offset + row * stride + 3 * static_cast<std::uint64_t>(x);
  // The first test keeps the subtraction from wrapping below zero, so its order matters.
  if (at > b.size() || b.size() - at < 3) return std::nullopt;
  // The file stores blue, green, red; the result is red, green, blue.
  return std::array{b[at + 2], b[at + 1], b[at]};
}

// Answers an array of three numbers, or an empty one when any step fails. Missing coordinates read
// as 0.
CommandResult pixel_from_bmp(Game& game, Args args) {
  std::vector<ScriptValue> rgb;
  if (const std::string* path = text_arg(args, 0))
    if (const std::optional<FileBytes> bytes = read_game_file(*path, true))
      if (const auto pixel = bmp_pixel(*bytes, whole_arg(args, 1), whole_arg(args, 2)))
        for (std::uint8_t c : *pixel) rgb.push_back(ScriptValue::num(c));
  return value(new_array_from_values(game, std::move(rgb)));
}

// ---- colours, marker, radio, menus ----------------------------------------------

std::optional<std::array<std::uint8_t, 3>> system_color(const Game& game, Args args) {
  // Indexes 1 to 5 are valid; a missing argument reads as 0 and is refused.
  const std::int64_t index = whole_arg(args, 0);
  if (index < 1 || index > 5) return std::nullopt;
  // A colour held in JipModuleState takes precedence over the built-in defaults below. The module
  // may not exist yet, hence the null test.
  if (const JipModuleState* state = game.modules.find<JipModuleState>())
    if (auto it = state->system_colors.find(index); it != state->system_colors.end()) return it->second;
  if (index == 2) return std::array<std::uint8_t, 3>{255, 67, 42};
  if (index == 3) return std::array<std::uint8_t, 3>{33, 231, 121};
  // Default for indexes 1, 4 and 5.
  return std::array<std::uint8_t, 3>{255, 182, 66};
}

// The marker is tied to the space the player is in when it is set; without a player cell nothing
// is stored and the answer is 0.
CommandResult set_custom_map_marker(Game& game, Args args) {
  const std::optional<FormId> cell = reference_cell(game, PLAYER_REF);
  if (!cell) return number(0);
  std::optional<FormId> space;
  if (game.sim.world_data) space = sim::cell_worldspace(*game.sim.world_data, *cell);
  // A cell with no worldspace, or missing world data, makes the cell itself the marker's space. A
  // new marker overwrites the former one.
  jg_live_state(game).jg8.custom_map_marker =
      CustomMapMarker{space.value_or(*cell), number_arg(args, 0), number_arg(args, 1), number_arg(args, 2)};
  return number(1);
}

// 0 means the menu is not open, 2 that it is open for sleeping, 1 that it is open otherwise,
// including when no live state exists.
CommandResult sleep_wait_menu_state(const Game& game) {
  if (!menu_mode(game, SLEEP_WAIT_MENU)) return number(0);
  const JgLiveState* state = game.modules.find<JgLiveState>();
  return number(state != nullptr && state->jg8.sleep_menu_is_sleep ? 2 : 1);
}

CommandResult is_bsa_loaded(Args args) {
  const std::string* name = text_arg(args, 0);
  if (name == nullptr || name->empty()) return number(0);
  // The whole name must match, ignoring case.
  for (const std::string& archive : loaded_archive_names())
    if (iequals(archive, *name)) return number(1);
  return number(0);
}

// ---- arrays --------------------------------------------------------------------

const script::ArrayEntry* array_arg(const Game& game, Args args, bool& given) {
  const ScriptValue::Array* a = !args.empty() ? args[0].as_array() : nullptr;
  given = a != nullptr;
  return a != nullptr ? script::array_get(game.arrays, a->id) : nullptr;
}

CommandResult shuffle(Game& game, Args args) {
  bool given = false;
  const script::ArrayEntry* source = array_arg(game, args, given);
  if (source == nullptr || source->entries.empty()) return value(ScriptValue::array(0));
  // The work is charged before copying, so a refused call does no work in proportion to the array
  // and draws no random numbers.
  if (!charge_work(game, source->entries.size())) return value(ScriptValue::array(0));
  std::vector<ScriptValue> values;
  values.reserve(source->entries.size());
  // Only values are carried over; the keys are lost and the source array stays as it was.
  for (const script::ArrayElement& e : source->entries) values.push_back(e.second);
  // Fisher-Yates from the end, one draw per step, so n values take n - 1 draws from the game's
  // generator. With a, b, c and draws 7 and 4: 7 % 3 = 1 gives a, c, b, then 4 % 2 = 0 gives c, a,
  // b.
  for (std::size_t i = values.size(); i >= 2; --i) {
    const std::uint32_t r = game.rng.next_u32();
    const std::size_t j = r < i ? r : r % i;
    std::swap(values[i - 1], values[j]);
  }
  return value(new_array_from_values(game, std::move(values)));
}

// Runtime editor ids hide those from the game data. Values that are not references, or have no
// editor id, get an empty key and so sort first in ascending order.
std::string sort_key(const Game& game, const ScriptValue& v) {
  const ScriptValue::Ref* r = v.as_ref();
  if (r == nullptr) return {};
  if (auto it = game.runtime_editor_ids.find(r->id); it != game.runtime_editor_ids.end())
    return ascii_lowercase(it->second);
  if (auto it = game.data.editor_ids.find(r->id); it != game.data.editor_ids.end())
    return ascii_lowercase(it->second);
  return {};
}

CommandResult sort_by_editor_id(Game& game, Args args) {
  bool given = false;
  const script::ArrayEntry* source = array_arg(game, args, given);
  // A first argument that is no array answers the number 0, while an array id without an entry
  // goes on and yields a new empty array.
  if (!given) return number(0);
  if (source != nullptr && !charge_work(game, source->entries.size())) return number(0);
  std::vector<std::pair<std::string, ScriptValue>> keyed;
  if (source != nullptr)
    for (const script::ArrayElement& e : source->entries) keyed.emplace_back(sort_key(game, e.second), e.second);
  // Keys were computed once per element, not per comparison. The stable sort keeps equal keys in
  // their source order.
  std::ranges::stable_sort(keyed, {}, &std::pair<std::string, ScriptValue>::first);
  const ScriptValue::Num* descending = args.size() > 1 ? args[1].as_num() : nullptr;
  // Reversing the sorted list also reverses ties: keys b, a, a for values 1, 2, 3 give 2, 3, 1
  // ascending and 1, 3, 2 descending.
  if (descending != nullptr && descending->value != 0) std::ranges::reverse(keyed);
  std::vector<ScriptValue> values;
  values.reserve(keyed.size());
  for (auto& [key, v] : keyed) values.push_back(std::move(v));
  return value(new_array_from_values(game, std::move(values)));
}

}  // namespace

// Applies the relative path check against an empty base and keeps only its verdict, so nothing is
// looked up under a real folder here. An empty path is refused.
bool is_safe_game_path(std::string_view path) {
  return !path.empty() && check_relative_path(std::filesystem::path(), path).has_value();
}

namespace {

// Passes the command name on, because one function serves all the registration commands and
// event_rule tells them apart by it.
CommandResult register_handler_command(Game& game, const DispatchCall& call) {
  return register_handler(game, call.name, call.args);
}
CommandResult md5_file(Game&, const DispatchCall& call) { return file_digest(call.args, false); }
CommandResult sha1_file(Game&, const DispatchCall& call) { return file_digest(call.args, true); }
CommandResult texture_width(Game&, const DispatchCall& call) { return texture_field(call.args, TextureField::Width); }
CommandResult texture_height(Game&, const DispatchCall& call) {
  return texture_field(call.args, TextureField::Height);
}
CommandResult texture_mipmap_count(Game&, const DispatchCall& call) {
  return texture_field(call.args, TextureField::MipMaps);
}
CommandResult texture_format(Game&, const DispatchCall& call) {
  return texture_field(call.args, TextureField::Format);
}
CommandResult pixel_from_bmp_command(Game& game, const DispatchCall& call) { return pixel_from_bmp(game, call.args); }
CommandResult get_system_color(Game& game, const DispatchCall& call) {
  const auto c = system_color(game, call.args);
  // Packs the colour as 0xRRGGBB: index 2 with its default 255, 67, 42 gives 16728874. An invalid
  // index gives 0, the same as black; the alternative command below returns an empty array
  // instead.
  return number(c ? (*c)[0] * 65536.0 + (*c)[1] * 256.0 + (*c)[2] : 0.0);
}
CommandResult get_system_color_alt(Game& game, const DispatchCall& call) {
  std::vector<ScriptValue> rgb;
  if (const auto c = system_color(game, call.args))
    for (std::uint8_t v : *c) rgb.push_back(ScriptValue::num(v));
  return value(new_array_from_values(game, std::move(rgb)));
}
CommandResult set_custom_map_marker_command(Game& game, const DispatchCall& call) {
  return set_custom_map_marker(game, call.args);
}
CommandResult clear_custom_map_marker(Game& game, const DispatchCall&) {
  // Clearing succeeds even if no live state or marker exists.
  if (JgLiveState* live = game.modules.find<JgLiveState>()) live->jg8.custom_map_marker.reset();
  return number(1);
}
CommandResult tune_radio_ref(Game& game, const DispatchCall& call) {
  // Needs both a station argument and a receiver. Each receiver has one station, and tuning again
  // replaces it. The answer is 0 either way.
  if (const std::optional<FormId> station = arg_form_id(call.args, 0); station && call.receiver)
    jg_live_state(game).jg8.tuned_radio_refs.insert_or_assign(*call.receiver, *station);
  return number(0);
}
CommandResult is_radio_ref_playing(Game&, const DispatchCall&) { return number(0); }
CommandResult get_sleep_wait_menu_state(Game& game, const DispatchCall&) { return sleep_wait_menu_state(game); }
CommandResult is_bsa_loaded_command(Game&, const DispatchCall& call) { return is_bsa_loaded(call.args); }
CommandResult ar_shuffle(Game& game, const DispatchCall& call) { return shuffle(game, call.args); }
CommandResult ar_sort_editor(Game& game, const DispatchCall& call) { return sort_by_editor_id(game, call.args); }

// Names are lower case, as event_rule requires of those it receives. A new registration command
// also needs a row in EVENT_RULES, or its handlers are stored as JG_UNSUPPORTED.
constexpr ModuleCommand COMMANDS[] = {
    {"setonfailquesteventhandler", register_handler_command},
    {"setjohnnyonfailquesteventhandler", register_handler_command},
    {"setonlimbgoneeventhandler", register_handler_command},
    {"setjohnnyonlimbgoneeventhandler", register_handler_command},
    {"setseendataeventhandler", register_handler_command},
    {"setjohnnyseendataeventhandler", register_handler_command},
    {"setonprocesslevelchangeeventhandler", register_handler_command},
    {"setonnpcactorvaluechangeeventhandler", register_handler_command},
    {"setonreputationchangeeventhandler", register_handler_command},
    {"setonnpcresponseeventhandler", register_handler_command},
    {"setjohnnyonsleepwaiteventhandler", register_handler_command},
    {"setongeneralsubtitleeventhandler", register_handler_command},
    {"setjohnnyoncrosshaireventhandler", register_handler_command},
    {"setonsettingsupdateeventhandler", register_handler_command},
    {"setjohnnyonsettingsupdateeventhandler", register_handler_command},
    {"setonkbctrluideltahandler", register_handler_command},
    {"setjohnnyonkeyboardcontrollerselectionchangeeventhandler", register_handler_command},
    {"setjohnnyonradiopostsoundattacheventhandler", register_handler_command},
    {"setontakebackitemeventhandler", register_handler_command},
    {"md5file", md5_file},
    {"sha1file", sha1_file},
    {"gettexturewidth", texture_width},
    {"gettextureheight", texture_height},
    {"gettexturemipmapcount", texture_mipmap_count},
    {"gettextureformat", texture_format},
    {"getpixelfrombmp", pixel_from_bmp_command},
    {"getsystemcolor", get_system_color},
    {"getsystemcoloralt", get_system_color_alt},
    {"setcustommapmarker", set_custom_map_marker_command},
    {"clearcustommapmarker", clear_custom_map_marker},
    {"tuneradioref", tune_radio_ref},
    {"isradiorefplaying", is_radio_ref_playing},
    {"getsleepwaitmenustate", get_sleep_wait_menu_state},
    {"isbsaloaded", is_bsa_loaded_command},
    {"ar_shuffle", ar_shuffle},
    {"ar_sorteditor", ar_sort_editor},
};
// Built at compile time from COMMANDS, so the published names cannot drift from the table that
// runs the calls.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit guarantees initialisation before any dynamic initialiser runs, so start-up code
// elsewhere can read the names.
constinit const CommandNames NVSE_JG8_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_jg8_command_list() { return COMMANDS; }

CommandResult nvse_jg8_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
