/*
 * Answers a family of small script commands, from tweak settings, file checksums and lock states
 * to typewriter text on UI tiles. The handlers read what they need from the DispatchCall and
 * mostly put a default in place of a missing or mistyped argument, so a bad call tends to answer 0
 * rather than raise an error. What must outlast a call lives in the ExtenderModuleState of the
 * game or in the Game itself. Some handlers only rearrange arguments and pass them to another
 * command by name. COMMANDS ties names to handlers, ENTRY_COMMANDS joins the ySI rows to it, and
 * nvse_small_commands runs a call against the joined table.
 */
#include "ziz/game/extender/nvse_small/nvse_small_commands.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <zlib.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/terminal_locks.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/ini_setting_commands.hpp"
#include "ziz/game/extender/jip_shared/form_keys.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/nvse_small/ysi_traits.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/typewriter.hpp"
#include "ziz/game/extender/ui_functions/ui_functions.hpp"
#include "ziz/game/formats/tweaks.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/locks.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/game_state_lookups.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/library_helpers.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/ui/ops.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace {

using answers::number;
using answers::reference;

// Stands in for the receiver in the weapon commands when a script calls them on nothing, and
// answers the words "player" and "playerref" in split_to_refs.
constexpr FormId PLAYER = 0x14;

// The pointer looks into the caller's span, so it holds only as long as the arguments do; an index
// past the end gives null instead of a bad read.
const ScriptValue* arg(std::span<const ScriptValue> args, std::size_t i) { return i < args.size() ? &args[i] : nullptr; }
using readers::number_arg;
// A missing argument, one of another type and an empty string all come back as "", so callers
// cannot tell them apart.
std::string text(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue* a = arg(args, i);
  return a != nullptr && a->is_str() ? a->as_str()->text : std::string();
}
// On when a number other than 0; NaN is on.
using readers::nonzero;

// Turns a list of names into form references, in the order written and with repeats kept. A piece
// can be "plugin:hex id", the player's name or an editor ID; a piece that resolves to nothing is
// dropped without a word, so the result can be shorter than the list.
std::vector<ScriptValue> split_to_refs(const Game& game, std::string_view all, std::string_view separator) {
  // An empty piece names nothing, so the string built-ins' split, which
  // leaves them out, serves: one walk of the text whatever the separator.
  const std::vector<std::string> pieces =
      separator.empty() ? std::vector<std::string>{std::string(all)} : script::split_on_text(all, separator);
  std::vector<ScriptValue> out;
  for (std::string_view raw : pieces) {
    const std::string_view piece = trim_ascii_space(raw);
    if (piece.empty()) continue;
    if (const std::size_t colon = piece.find(':'); colon != std::string_view::npos) {
      const std::string_view plugin = trim_ascii_space(piece.substr(0, colon));
      const auto& names = game.data.plugin_names;
      // The position of the match is the plugin's load order index, which becomes the top byte of
      // the form ID below, so the names must stay in load order.
      const auto it = std::find_if(names.begin(), names.end(), [&](const std::string& p) { return iequals(p, plugin); });
      const std::optional<std::uint32_t> id = parse_hex_u32(trim_ascii_space(piece.substr(colon + 1)));
      if (it == names.end() || !id) continue;
      // Only the low 24 bits of the written ID count: "Some.esm:0100ABCD" with Some.esm at index 2
      // gives 0x0200ABCD, whatever top byte the script wrote.
      const FormId form = (static_cast<FormId>(it - names.begin()) << 24) | (*id & 0xFFFFFF);
      // A well-formed ID proves nothing by itself; it has to belong to a record that is loaded.
      if (game.data.record_types.find(form) == game.data.record_types.end()) continue;
      out.push_back(ScriptValue::ref(form));
      continue;
    }
    if (iequals(piece, "playerref") || iequals(piece, "player")) {
      out.push_back(ScriptValue::ref(PLAYER));
      continue;
    }
    // Editor IDs are tried last, so the two player words win over a record that happens to bear
    // the same name.
    if (const std::optional<FormId> form = form_by_editor_id(game.data, piece)) out.push_back(ScriptValue::ref(*form));
  }
  return out;
}

// The type check has to come first: it is what makes b.as_num() non-null on the next line. Numbers
// are then compared by value alone, other types by their own equality.
bool same_key(const ScriptValue& a, const ScriptValue& b) {
  if (a.v.index() != b.v.index()) return false;
  if (const auto* x = a.as_num()) return x->value == b.as_num()->value;
  return a == b;
}

// Takes the first source that has an answer: the view's current value, then the value requested
// for it, then the INI default, then a fixed number. Index 1 of both camera arrays is the first
// person view and index 0 the world view.
double camera_fov(Game& game, bool first_person) {
  const std::size_t view = first_person ? 1 : 0;
  if (game.camera.fov[view]) return *game.camera.fov[view];
  if (game.camera.fov_requested[view]) return *game.camera.fov_requested[view];
  const std::vector<ScriptValue> key{
      ScriptValue::str(first_person ? "fDefault1stPersonFOV:Display" : "fDefaultWorldFOV:Display")};
  const CommandResult r = ini_setting_commands(game, "getnumericinisetting", key);
  // The test above 0 also turns away NaN, so a missing, non-numeric or senseless setting ends at
  // the fixed 55 or 75 below.
  if (const auto* v = std::get_if<ScriptValue>(&r.v); v != nullptr && v->is_num() && v->as_num()->value > 0)
    return v->as_num()->value;
  return first_person ? 55 : 75;
}

// Reads the weapon and slot that key the weapon state table, or nothing when either is missing or
// the slot is outside 1 to 19.
std::optional<std::pair<FormId, std::uint8_t>> oc_weapon_slot(std::span<const ScriptValue> args) {
  const std::optional<FormId> weapon = arg_form_id(args, 0);
  const std::optional<double> slot = number_arg(args, 1);
  if (!weapon || !slot) return std::nullopt;
  const std::int64_t s = saturate_cast<std::int64_t>(*slot);
  // The range is tested on the wide integer, before the narrowing; slot 257 is refused here, where
  // a cast to 8 bits would have made it slot 1.
  if (s < 1 || s > 19) return std::nullopt;
  return std::pair{*weapon, static_cast<std::uint8_t>(s)};
}

// A tweaks value text: a number when it reads as one, else the text
// without its quotes.
ScriptValue tweaks_text_value(const std::string& text) {
  if (const std::optional<double> x = parse_f64(text)) return ScriptValue::num(*x);
  // The number test has already run on the raw text, so a quoted "5" stays a string. All quotes at
  // either end come off, not just one pair, and a text of nothing but quotes becomes empty.
  std::string_view t = text;
  while (!t.empty() && t.front() == '"') t.remove_prefix(1);
  while (!t.empty() && t.back() == '"') t.remove_suffix(1);
  return ScriptValue::str(std::string(t));
}

// The key is written "setting:section", as in "fCriticalDamageMult:Critical Hits", and is cut at
// its first colon. Sources are asked in turn, and a key without a colon or one that no source
// knows answers 0.
ScriptValue tweaks_value(Game& game, std::string_view key) {
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return ScriptValue::num(0);
  const std::string_view setting = key.substr(0, colon), section = key.substr(colon + 1);
  // With emulation on, these two settings come from the game's own tweak fields and hide whatever
  // the later sources hold for them.
  if (game.tweaks_emulation != 0) {
    if (iequals(section, "Critical Hits") && iequals(setting, "fCriticalDamageMult"))
      return ScriptValue::num(game.tweaks.fCriticalDamageMult);
    if (iequals(section, "tweaks") && iequals(setting, "bCritChanceIgnoresFireRate"))
      return ScriptValue::num(game.tweaks.bCritChanceIgnoresFireRate ? 1 : 0);
  }
  if (const std::optional<double> x = tweaks_setting(game, setting, section)) return ScriptValue::num(*x);
  // The main INI and the INI folder, with the texts this game's scripts wrote.
  const std::optional<std::string> value = tweaks_ini_value(game.mod_files, setting, section);
  return value ? tweaks_text_value(*value) : ScriptValue::num(0);
}

// Writes every typewriter's alphas at the session clock into the tiles and
// drops the entries that have ended (their last alphas still written).
void advance_typewriters(Game& game) {
  auto& typewriters = module_state(game).typewriters;
  std::vector<std::pair<std::string, double>> alphas;
  // typewriter_step does two jobs here: it appends the entry's alphas to the list and its answer
  // says whether the entry goes on. The tiles are written only after the walk is over.
  std::erase_if(typewriters, [&](const TypewriterEntry& entry) { return !typewriter_step(game.time, entry, alphas); });
  // The check comes after the step, so typewriters run out on the game clock even while there is
  // no UI to draw them.
  if (!game.ui) return;
  for (auto& [path, alpha] : alphas) (void)ui::set_trait_at_path(*game.ui, path, false, alpha);
}

}  // namespace

// The step at which each character of a typewriter starts to appear.
std::vector<std::uint64_t> typewriter_order(std::size_t n, std::int64_t mode, bool reverse) {
  // This list holds character indexes in the order they appear; it is turned round into one step
  // per character at the end. Modes 2 and 3 order by distance from the middle, 5 and 6 shuffle,
  // and other modes run from first to last or, reversed, from last to first.
  std::vector<std::size_t> positions(n);
  for (std::size_t i = 0; i < n; ++i) positions[i] = i;
  if (mode == 2 || mode == 3) {
    // The cast comes before the subtraction so that an empty text gives -0.5 rather than an
    // unsigned wrap. With 4 characters the middle is 1.5, between the two inner ones.
    const double middle = (static_cast<double>(n) - 1) / 2;
    // A stable sort keeps the left one first among characters equally far out. For 5 characters
    // the order is 2, 1, 3, 0, 4, which gives the steps 3, 1, 0, 2, 4; reversed, the order is 0,
    // 4, 1, 3, 2.
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
      const double da = std::abs(static_cast<double>(a) - middle), db = std::abs(static_cast<double>(b) - middle);
      return reverse ? da > db : da < db;
    });
  } else if (mode == 5 || mode == 6) {
    // The same shuffle on every call: the generator starts afresh.
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    // Swaps from the end down, with state % k choosing among the first k places, so each character
    // keeps exactly one place. Texts of 0 or 1 characters skip the loop. The reverse flag has no
    // effect on this order; set_ui_typewriter carries it in the entry's inverted field instead.
    for (std::size_t k = n; k >= 2; --k) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      std::swap(positions[k - 1], positions[state % k]);
    }
  } else if (reverse) {
    std::reverse(positions.begin(), positions.end());
  }
  std::vector<std::uint64_t> steps(n);
  // Inverts the list: positions[k] is the character shown k-th, while steps[c] is the step at
  // which character c starts.
  for (std::size_t k = 0; k < n; ++k) steps[positions[k]] = k;
  return steps;
}

// Gives the checksum of a mod file as a number from 0 to 4294967295, or -1 when the path is
// refused or the file cannot be read. An empty file has a checksum of 0, so 0 is not a failure.
double file_crc32(Game& game, std::string_view path) {
  std::string key(path);
  // Folding case and slashes lets "Data/A.esp" and "data\a.esp" share one cache entry. The read
  // further down still uses the path as the script wrote it.
  for (char& c : key) c = c == '/' ? '\\' : ascii_lower(c);
  ExtenderModuleState& side = module_state(game);
  if (auto it = side.file_crc_cache.find(key); it != side.file_crc_cache.end()) return it->second;
  double answer = -1;
  // The file layer's rule for a script's paths holds before the host is asked.
  if (!path.empty() && check_relative_path({}, path))
    if (const std::optional<FileBytes> bytes = read_mod_file(path)) {
      uLong crc = crc32(0L, Z_NULL, 0);
      // zlib takes at most 4 GiB - 1 bytes at a time.
      for (std::size_t at = 0; at < bytes->size();) {
        // Pieces of 1 GiB fit zlib's 32-bit length, and the running value is fed back in, so a
        // file of 2.5 GiB takes three rounds and gives the same checksum as one pass would.
        const std::size_t n = std::min<std::size_t>(bytes->size() - at, 1u << 30);
        crc = crc32(crc, bytes->data() + at, static_cast<uInt>(n));
        at += n;
      }
      answer = static_cast<double>(static_cast<std::uint32_t>(crc));
    }
  // Failures are kept as well, so a path that gave -1 goes on giving it, and a file already summed
  // is not read again, for as long as the entry stands.
  side.file_crc_cache.insert_or_assign(std::move(key), answer);
  return answer;
}

namespace {

// The commands a script may call that change nothing here.
CommandResult answers_zero(Game&, const DispatchCall&) { return number(0); }

// Switches of the menus: on when the first argument is a number other than 0.
template <bool ExtenderModuleState::*Switch>
CommandResult set_switch(Game& game, const DispatchCall& call) {
  // The field is a template argument, so one body serves several switches and each instance still
  // has the plain handler signature that the command table needs.
  module_state(game).*Switch = nonzero(call.args, 0);
  return number(0);
}

CommandResult toggle_muzzle_flash_lights(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  bool& lights = module_state(game).muzzle_flash_lights;
  // A call with a number sets the lights on or off; a call without one flips them.
  lights = number_arg(args, 0) ? nonzero(args, 0) : !lights;
  return number(0);
}

// Commands that hand on to another.
CommandResult cell_regions_command(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId> cell = value_form_id(arg(args, 0));
  // Stays empty for an interior cell or an argument that names no form, so the script gets an
  // array to loop over in every case.
  std::vector<ScriptValue> regions;
  if (cell && !cell_is_interior(game, *cell))
    for (const FormId region : cell_regions(game, *cell)) regions.push_back(ScriptValue::ref(region));
  return CommandResult{new_array_from_values(game, std::move(regions))};
}

CommandResult plugins_with_versions(Game& game, const DispatchCall&) {
  // The load order's names beside the version numbers kept for them (32-bit floats).
  const std::vector<std::string>& names = game.data.plugin_names;
  const std::vector<std::uint32_t>& versions = game.data.plugin_versions;
  std::vector<ScriptValue> plugins;
  // Stops at the shorter list, so a name without a version is left out instead of reading past the
  // end.
  for (std::size_t i = 0; i < std::min(names.size(), versions.size()); ++i) {
    // The stored integer is the bit pattern of a float: 0x3F800000 reads as 1.0, where an ordinary
    // conversion would give 1065353216. Each entry is an array of name, version and an empty
    // string.
    std::vector<ScriptValue> entry{ScriptValue::str(names[i]),
                                   ScriptValue::num(std::bit_cast<float>(versions[i])), ScriptValue::str("")};
    plugins.push_back(new_array_from_values(game, std::move(entry)));
  }
  return CommandResult{new_array_from_values(game, std::move(plugins))};
}

// Only the script's first argument travels on, with the mode fixed at 2; further arguments are
// dropped, and a call with none asks about key -1.
CommandResult is_key_pressed_alt(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const CommandContext& context = call.context;
  // The key test that counts a disabled key that is held.
  const std::vector<ScriptValue> key_and_mode{args.empty() ? ScriptValue::num(-1) : args[0], ScriptValue::num(2)};
  return call_function_by_name(game, context, "iskeypressed", false, 0, key_and_mode);
}

CommandResult quest_failed_alt(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId>& receiver = call.receiver;
  const CommandContext& context = call.context;
  // The receiver travels as a flag and an ID; the 0 is only a filler for when the flag is false.
  return call_function_by_name(game, context, "getquestfailed", receiver.has_value(), receiver.value_or(0), args);
}

CommandResult selected_item_base_ref(Game& game, const DispatchCall& call) {
  const std::optional<FormId>& receiver = call.receiver;
  const CommandContext& context = call.context;
  const CommandResult r = call_function_by_name(game, context, "getselecteditemref", receiver.has_value(),
                                                receiver.value_or(0), std::span<const ScriptValue>{});
  const auto* v = std::get_if<ScriptValue>(&r.v);
  // The inner command may answer something other than a reference, or a null one; both end as a
  // null reference before the ID is used.
  if (v == nullptr || !v->is_ref() || v->as_ref()->id == 0) return reference(0);
  // An ID that does not resolve is returned as it is, so a selected item never turns into a null
  // reference at this step.
  return reference(resolve_form_id(game, v->as_ref()->id).value_or(v->as_ref()->id));
}

CommandResult create_light_clone(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const CommandContext& context = call.context;
  const std::optional<FormId> light = value_form_id(arg(args, 0));
  // Lets only light records through to the general clone command, which would otherwise be handed
  // a form of some other type.
  if (!light || record_type(game.data, *light) != "LIGH") return reference(0);
  const std::vector<ScriptValue> one{ScriptValue::ref(*light)};
  return call_function_by_name(game, context, "tempcloneform", false, 0, one);
}

CommandResult print_active_ui_component(Game& game, const DispatchCall& call) {
  const std::optional<FormId>& receiver = call.receiver;
  const CommandContext& context = call.context;
  const CommandResult r =
      ui_functions_commands(game, DispatchCall{context, "getactiveuicomponentfullname", false, 0, receiver});
  // An answer that is not a string prints nothing; the script receives 0 either way.
  if (const auto* v = std::get_if<ScriptValue>(&r.v); v != nullptr && v->is_str())
    game.console_output.push_back(v->as_str()->text);
  return number(0);
}

CommandResult show_book_menu(Game& game, const DispatchCall& call) {
  const std::optional<FormId>& receiver = call.receiver;
  // Opens the book by running Activate on the receiver with the player as the activator. A call on
  // nothing, or on a reference that does not resolve, does nothing.
  if (receiver && resolve_form_id(game, *receiver)) {
    const Result<CommandOutcome> run =
        run_vanilla_command_by_name(game, receiver, "Activate", {"PlayerREF"}, "ShowBookMenu");
    // The failure is shown on the console only; the script still gets 0 and runs on.
    if (!run) game.console_output.push_back(fmt::format("Script error: ShowBookMenu: {}", run.error().message));
  }
  return number(0);
}

// Camera and frame.
CommandResult frames_per_second(Game& game, const DispatchCall&) {
  // Derived from the configured frame length rather than measured: 0.02 seconds gives 50. A length
  // of 0 or less answers 0 instead of dividing by it.
  return number(game.config.frame_seconds > 0 ? 1 / game.config.frame_seconds : 0);
}

CommandResult set_fov_ratio(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  // Both halves are replaced on each call, so leaving out the second argument resets it to 0
  // rather than keeping the earlier one.
  module_state(game).fov_ratio =
      std::pair{number_arg(args, 0).value_or(75), std::clamp(number_arg(args, 1).value_or(0), 0.0, 1.0)};
  return number(0);
}

CommandResult camera_fov_command(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  return number(camera_fov(game, nonzero(args, 0)));
}

// TTW.
CommandResult file_crc32_command(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  return number(file_crc32(game, text(args, 0)));
}

CommandResult show_gene_projector(Game& game, const DispatchCall&) {
  // The mode and the flag are set before the menu opens, so that code run by the opening finds
  // them in place. Keep that order.
  game.race_menu_mode = 0;
  game.gene_projector = true;
  open_menu(game, 1036);
  return number(0);
}

CommandResult equipped_weapon_skill(Game& game, const DispatchCall& call) {
  const std::optional<FormId>& receiver = call.receiver;
  // Despite its name, has_equipped_weapon yields the weapon's form ID, or nothing when there is
  // none.
  const std::optional<FormId> weapon = has_equipped_weapon(game, receiver.value_or(PLAYER));
  if (!weapon) return number(0);
  // Read through the field lookup of the weapon record; a field that is absent or not a number
  // counts as 0.
  const std::optional<ScriptValue> skill = get_form_field(game, *weapon, "DNAM", "skill");
  return number(skill && skill->is_num() ? skill->as_num()->value : 0);
}

// The OC tables.
CommandResult oc_setting(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::int64_t key = saturate_cast<std::int64_t>(number_arg(args, 0).value_or(0));
  // Checked before the narrowing to 8 bits, so key 300 answers 0 and does not wrap to 44. The
  // setter stores only keys 1 to 12, so other keys in this range find nothing and answer 0 as
  // well.
  if (key < 0 || key >= 256) return number(0);
  const ExtenderModuleState* side = module_state_if(game);
  if (side == nullptr) return number(0);
  const auto it = side->oc_settings.find(static_cast<std::uint8_t>(key));
  return number(it == side->oc_settings.end() ? 0 : it->second);
}

CommandResult set_oc_setting(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  if (const std::optional<double> key = number_arg(args, 0)) {
    const std::int64_t k = saturate_cast<std::int64_t>(*key);
    // Keys outside 1 to 12 are ignored without an error, while a good key without a value stores
    // 0.
    if (k >= 1 && k <= 12)
      module_state(game).oc_settings.insert_or_assign(static_cast<std::uint8_t>(k), number_arg(args, 1).value_or(0));
  }
  return number(0);
}

// Serves both the getter and the setter, told apart by the call's name. A bad weapon or slot
// answers 0 and stores nothing.
CommandResult oc_weapon_state(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId>& receiver = call.receiver;
  const std::string_view n = call.name;
  const std::optional<std::pair<FormId, std::uint8_t>> slot = oc_weapon_slot(args);
  if (!slot) return number(0);
  // States are kept per actor, weapon and slot, so the same weapon held by two actors has separate
  // values. A call without a receiver means the player.
  const std::tuple key{receiver.value_or(PLAYER), slot->first, slot->second};
  if (n == "setocweaponstate") {
    const double value = number_arg(args, 2).value_or(0);
    module_state(game).oc_weapon_states.insert_or_assign(key, value);
    // The setter echoes what it stored, which is 0 when the third argument is missing.
    return number(value);
  }
  const ExtenderModuleState* side = module_state_if(game);
  if (side == nullptr) return number(0);
  const auto it = side->oc_weapon_states.find(key);
  return number(it == side->oc_weapon_states.end() ? 0 : it->second);
}

CommandResult tweaks_value_command(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  return CommandResult{tweaks_value(game, text(args, 0))};
}

// Forms, cells and references.
CommandResult split_string_to_refs(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  return CommandResult{new_array_from_values(game, split_to_refs(game, text(args, 0), text(args, 1)))};
}

CommandResult set_worldspace_map_bounds(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId> world = arg_form_id(args, 0);
  if (world && record_type(game.data, *world) == "WRLD") {
    // The order matches arguments 1 to 4 of the call, so moving a name here would send a script's
    // number to the wrong corner.
    static constexpr std::string_view FIELDS[] = {"nw_cell_x", "nw_cell_y", "se_cell_x", "se_cell_y"};
    for (std::size_t i = 0; i < 4; ++i) {
      // A missing number counts as 0, and so does NaN. The rest are cut toward zero to whole
      // cells, so -3.7 becomes -3. The result goes in as a field edit on the worldspace.
      const double x = number_arg(args, i + 1).value_or(0);
      set_form_field(game.field_edits, *world, fmt::format("MNAM/{}", FIELDS[i]),
                     ScriptValue::num(std::isnan(x) ? 0 : std::trunc(x)));
    }
  }
  return number(0);
}

// Answers 0 for open, 1 for locked and 2 for a lock that is broken or a terminal that is locked
// out. Terminals take their own path because their state is kept apart from the locks of the
// world.
CommandResult locked_alt(Game& game, const DispatchCall& call) {
  const std::optional<FormId>& receiver = call.receiver;
  if (!receiver) return number(0);
  if (is_terminal_ref(game, *receiver)) {
    if (auto it = game.terminals.find(*receiver); it != game.terminals.end())
      return number(it->second == TerminalState::LockedOut ? 2 : 0);
    // Reached only when play has left no entry for this terminal. A flag of 0 means not locked;
    // otherwise a second lookup of 5 or more gives 2, and below that the flag itself is the
    // answer.
    const std::uint8_t state = form_flag_lookup(game, *receiver);
    if (state == 0) return number(0);
    return number(form_u32_lookup(game, *receiver) >= 5 ? 2 : state);
  }
  const sim::SimResult<bool> locked = sim::ref_is_locked(game.sim, *receiver);
  // A lock query that fails counts as not locked.
  if (!locked || !*locked) return number(0);
  // Broken locks are listed under the reference that holds the lock, which need not be the
  // receiver, so the lookup goes through lock_holder.
  return number(game.locks.broken.contains(sim::lock_holder(game.sim, *receiver)) ? 2 : 1);
}

CommandResult is_player_idle_playing(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId> idle = arg_form_id(args, 0);
  const auto player = game.extra.find(PLAYER);
  // Answers 0 when the argument names no form or the player has no entry, so a missing idle never
  // matches a player who plays none.
  return number(idle && player != game.extra.end() && player->second.playing_idle == *idle ? 1 : 0);
}

CommandResult outgoing_weather(Game& game, const DispatchCall&) {
  const ExtenderModuleState* side = module_state_if(game);
  return reference(side != nullptr ? side->outgoing_weather.value_or(0) : 0);
}

CommandResult set_frame_controller_loop(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const ScriptValue key = args.empty() ? ScriptValue::num(0) : args[0];
  auto& loops = module_state(game).frame_controller_loops;
  // Removing first keeps at most one loop for an ordinary key. A call whose second argument is off
  // ends here, which is how a script stops a loop.
  std::erase_if(loops, [&](const FrameControllerLoop& l) { return same_key(l.key, key); });
  if (nonzero(args, 1)) {
    const double period = std::max(number_arg(args, 2).value_or(0), 0.0);
    const std::uint64_t count = saturate_cast<std::uint64_t>(number_arg(args, 3).value_or(0));
    // std::max returns its first argument when that is NaN, so the line above does not catch it
    // and this test is needed.
    const double step = std::isnan(period) ? 0 : period;
    loops.push_back(FrameControllerLoop{{}, key, step, count, step});
  }
  return number(0);
}

// Tile scripts.
CommandResult set_ui_typewriter(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const CommandContext& context = call.context;
  const std::string path = text(args, 0);
  auto& typewriters = module_state(game).typewriters;
  // The old entry goes before the new text is looked at, so a repeated call restarts the effect,
  // and a call with duration 0 simply stops it. Tile paths match in any case.
  std::erase_if(typewriters, [&](const TypewriterEntry& entry) { return iequals(entry.tile_path, path); });
  // At most 260 characters; a byte that is no UTF-8 stands for U+FFFD.
  const std::string written = text(args, 1);
  std::vector<std::string> characters;
  // The limit counts characters, not bytes. The loop has no increment of its own because next_utf8
  // moves the position on.
  for (std::size_t at = 0; at < written.size() && characters.size() < 260;) {
    std::string character;
    append_utf8(character, next_utf8(written, at).value_or(U'\uFFFD'));
    characters.push_back(std::move(character));
  }
  auto ui_call = [&](std::string_view command, ScriptValue trait, ScriptValue value) {
    // The call takes only a view of its arguments, so this local has to live until the command
    // returns.
    const std::vector<ScriptValue> two{std::move(trait), std::move(value)};
    (void)ui_functions_commands(game, DispatchCall{context, command, false, 0, std::nullopt, two});
  };
  // Every character has its own numbered trait: the third character of the tile "Menu/Title" goes
  // to "Menu/Title_TS2", and its alpha belongs in "Menu/Title_TA2".
  for (std::size_t i = 0; i < characters.size(); ++i)
    ui_call("setuistring", ScriptValue::str(fmt::format("{}_TS{}", path, i)), ScriptValue::str(characters[i]));
  const double duration = number_arg(args, 2).value_or(0);
  const double fade = number_arg(args, 3).value_or(0);
  // A NaN or endless duration spreads the characters over no time that ever
  // ends, and an endless fade never lifts an alpha above 0: such a
  // typewriter shows nothing and keeps no entry, as one of duration 0 does.
  if (!(duration > 0 && std::isfinite(duration)) || fade == INFINITY) {
    for (std::size_t i = 0; i < characters.size(); ++i)
      ui_call("setuifloat", ScriptValue::str(fmt::format("{}_TA{}", path, i)), ScriptValue::num(0));
    return number(0);
  }
  const std::int64_t mode = saturate_cast<std::int64_t>(number_arg(args, 4).value_or(0));
  const bool reverse = nonzero(args, 5);
  TypewriterEntry entry;
  entry.tile_path = path;
  entry.reveal_order = typewriter_order(characters.size(), mode, reverse);
  entry.start = game.time;
  entry.duration = duration;
  // A negative or NaN fade fails the comparison and becomes 0.
  entry.fade = fade > 0 ? fade : 0;
  entry.there_and_back = mode == 1 || mode == 4 || mode == 6;
  // The shuffled order takes no notice of reverse, so for modes 5 and 6 the flag is carried here;
  // in the other modes typewriter_order has already used it.
  entry.inverted = (mode == 5 || mode == 6) && reverse;
  typewriters.push_back(std::move(entry));
  // Writes the starting alphas within this call, so the new text is not left showing old ones. It
  // steps all the typewriters, not just the new one.
  advance_typewriters(game);
  return number(0);
}

// Both the setting and the removing command come here. Either way the tile's earlier script goes
// first, so a path has at most one; removal then has nothing more to do.
CommandResult set_tile_script(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::string_view n = call.name;
  const std::string path = text(args, 0);
  auto& scripts = module_state(game).tile_scripts;
  std::erase_if(scripts, [&](const auto& entry) { return iequals(entry.first, path); });
  if (n == "settilescript") {
    const ScriptValue callable = args.size() >= 2 ? args[1] : ScriptValue::num(0);
    // A non-null reference, a string or an array can serve as the callable. With a number or a
    // null reference, settilescript adds nothing and so works as a removal.
    const bool added = (callable.is_ref() && callable.as_ref()->id != 0) || callable.is_str() || callable.is_array();
    if (added) scripts.emplace_back(path, callable);
    log::info("ziz_game::nvse_small", fmt::format("tile script: path={} callable={}", path, added ? "true" : "false"));
  }
  return number(0);
}

// Names are written in lower case, and the handlers that serve two commands compare the call's
// name with these exact spellings, so a change here must be made there too.
constexpr ModuleCommand COMMANDS[] = {
    {"stewval", tweaks_value_command},
    {"stewiegetvalue", tweaks_value_command},
    {"sfcl", set_frame_controller_loop},
    {"getfps", frames_per_second},
    {"togeck", answers_zero},
    {"sandbox", answers_zero},
    {"ttw_crc32", file_crc32_command},
    {"writetoxml", answers_zero},
    {"setfovratio", set_fov_ratio},
    {"getcamerafov", camera_fov_command},
    {"getlockedalt", locked_alt},
    {"nx_getqvevfl", answers_zero},
    {"showbookmenu", show_book_menu},
    {"settilescript", set_tile_script},
    {"getocsettings", oc_setting},
    {"setocsettings", set_oc_setting},
    {"updatetubemesh", answers_zero},
    {"ttw_getplugins", plugins_with_versions},
    {"getcellregions", cell_regions_command},
    {"iskeypressedalt", is_key_pressed_alt},
    {"setuitypewriter", set_ui_typewriter},
    {"removetilescript", set_tile_script},
    {"splitstringtoref", split_string_to_refs},
    {"fakequantitymenu", answers_zero},
    {"getocweaponstate", oc_weapon_state},
    {"setocweaponstate", oc_weapon_state},
    {"getquestfailedalt", quest_failed_alt},
    {"getocweaponconfig", answers_zero},
    {"getoutgoingweather", outgoing_weather},
    {"getrockitammocount", answers_zero},
    {"getgamehotreloaded", answers_zero},
    {"createoclightclone", create_light_clone},
    {"ttw_enableradiofix", set_switch<&ExtenderModuleState::radio_fix>},
    {"isplayeridleplaying", is_player_idle_playing},
    {"getbutcherpeteversion", answers_zero},
    {"ttw_showgeneprojector", show_gene_projector},
    {"setframecontrollerloop", set_frame_controller_loop},
    {"getselecteditembaseref", selected_item_base_ref},
    {"setworldspacemapbounds", set_worldspace_map_bounds},
    {"togglemuzzleflashlights", toggle_muzzle_flash_lights},
    {"toggleitemquantitysuffix", set_switch<&ExtenderModuleState::item_quantity_suffix>},
    {"getcommandextenderversion", answers_zero},
    {"ttw_getequippedweaponskill", equipped_weapon_skill},
    {"printactiveuicomponentfullname", print_active_ui_component},
    {"togglecontainermenuitemtransfer", set_switch<&ExtenderModuleState::container_item_transfer>},
    {"quitmeshinwithmeandupdatealready", answers_zero},
};

// Packs only the names of the table above, at compile time; the ySI traits are not among them.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

// The entry also answers the ySI sorting traits, which keep their own file
// beside the matcher they use.
constexpr auto ENTRY_COMMANDS = [] {
  // Sized from both tables, so the two loops fill it exactly and a new row in either needs no
  // change here.
  std::array<ModuleCommand, std::size(COMMANDS) + std::size(YSI_TRAIT_COMMANDS)> all{};
  std::size_t at = 0;
  for (const ModuleCommand& c : COMMANDS) all[at++] = c;
  for (const ModuleCommand& c : YSI_TRAIT_COMMANDS) all[at++] = c;
  return all;
}();

}  // namespace

// A view of PACKED, which lives as long as the program does.
constinit const CommandNames NVSE_SMALL_NAMES = PACKED.names();

// Gives out the same joined table that the dispatcher below searches, so the list and what can be
// run cannot drift apart.
std::span<const ModuleCommand> nvse_small_command_list() { return ENTRY_COMMANDS; }

CommandResult nvse_small_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(ENTRY_COMMANDS, game, call);
}

}  // namespace ziz::game
