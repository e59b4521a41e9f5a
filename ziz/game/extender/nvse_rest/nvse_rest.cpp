/*
 * Runs extender commands from one table: nvse_rest_commands finds the called name in COMMANDS and
 * its handler reads the loosely typed arguments, acts on the game and answers. An unusable
 * argument generally leaves the game unchanged and answers 0; only set_string_setting reports a
 * failure with a message. The record setters write overrides and edits kept beside the loaded
 * data, so readers have to consult those first. Compiled script files are remembered by normalized
 * path in NvseRestState, failures included, until a call asks for a reload.
 */
#include "ziz/game/extender/nvse_rest/nvse_rest.hpp"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/game/ai/packages.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/functions/console/commands.hpp"
#include "ziz/game/rules/quest_ops.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/runs/menus.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

NvseRestState& nvse_rest_state(Game& game) { return game.modules.get<NvseRestState>(); }

namespace {

using answers::failed;

using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

using answers::number, answers::reference;

using readers::number_arg;

// A text argument, a number in its shortest decimal form, else empty.
std::string text_or_number(Args args, std::size_t i) { return arg_text(args, i).value_or(std::string()); }

// The type is looked up under the clone's source, so a form cloned in the running game passes as
// the type it was cloned from.
bool is_type(const Game& game, FormId form, std::string_view type) {
  return has_record_type(game.data, clone_source(game, form), type);
}

// The input commands answer by name through the table; this module only
// hands the arguments on and keeps its own answer.
CommandResult forward(Game& game, const CommandContext& context, std::string_view name, Args args) {
  (void)call_function_by_name(game, context, name, false, 0, args);
  // Whatever the forwarded command answered, a failure included, has been dropped. It also ran
  // without a receiver.
  return number(0);
}

// ---- user-defined functions -------------------------------------------------------

CommandResult compile_udf(Game& game, const DispatchCall& call) {
  // Works in the order path, cache, file, compile. Reference 0 stands for failure at each of these
  // steps, so the script cannot tell them apart from the answer.
  const Args args = call.args;
  const std::string text = text_or_number(args, 0);
  const std::optional<double> reload_arg = number_arg(args, 1);
  const bool reload = reload_arg && *reload_arg != 0;
  const std::optional<std::string> path = udf_file_path(text);
  // A refused path answers before the cache or the disk is touched, and is not remembered.
  if (!path) return reference(0);
  auto& cache = nvse_rest_state(game).udf_cache;
  // A remembered failure counts as a hit and answers 0 without looking at the disk, so a file
  // added later is seen only with a reload. A reload skips this lookup but still overwrites the
  // entry below.
  if (!reload)
    if (auto it = cache.find(*path); it != cache.end()) return reference(it->second.value_or(0));
  std::optional<FileBytes> bytes = find_mod_file_or_host(*path);
  if (!bytes) {
    log::info("ziz_game::nvse_rest", fmt::format("compile script: {}: not found as {}", text, *path));
    // Replaces an earlier good entry too: after a reload that finds no file, plain calls answer 0
    // as well.
    nvse_rest_state(game).udf_cache.insert_or_assign(*path, std::nullopt);
    return reference(0);
  }
  std::string source(bytes->begin(), bytes->end());
  // Plain ASCII is valid UTF-8 and passes unchanged. Text with other bytes that do not form UTF-8
  // is read as Windows-1252.
  if (!is_valid_utf8(source)) source = decode_windows_1252(source);
  // A failed compile leaves its own warning naming the label, cut to the
  // length of a printed message: a file's text shows in it.
  constexpr std::size_t MESSAGE_CHARS = 192;
  const std::optional<std::uint32_t> id =
      compile_script_text(game, fmt::format("CompileScript {}", *path), source, MESSAGE_CHARS);
  // The state is fetched anew, so no reference into it is held across the compile. A reload stores
  // a new function id; scripts that kept the earlier id are not told.
  nvse_rest_state(game).udf_cache.insert_or_assign(*path, id ? std::optional<FormId>(*id) : std::nullopt);
  return reference(id.value_or(0));
}

// ---- settings ---------------------------------------------------------------------

CommandResult set_string_setting(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // Both must already be text: a number is refused here, not turned into its decimal form as
  // text_or_number would do.
  if (args.size() < 2 || !args[0].is_str() || !args[1].is_str())
    return failed("SetStringSetting requires a setting name and string value");
  const std::string& name = args[0].as_str()->text;
  const snap::Setting* current = sim::game_setting(game.sim, name);
  if (current == nullptr) return failed(fmt::format("No game setting {}", name));
  // Tested before the write, so a number setting such as fNumber keeps its value and the caller
  // learns why.
  if (!std::holds_alternative<std::string>(*current)) return failed(fmt::format("{} is not a string setting", name));
  if (auto r = sim::set_game_setting(game.sim, name, snap::Setting(args[1].as_str()->text)); !r)
    return failed(r.error().message());
  return number(0);
}

CommandResult set_string_game_setting_ex(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::string text = text_or_number(args, 0);
  // Splits at the first bar only, so "sGreeting|a|b" sets sGreeting to "a|b". Without a bar
  // nothing is run.
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) return number(0);
  // The console command's own outcome, failures included, is not the caller's.
  if (const std::optional<ConsoleHandler> run = console_command_by_name("SetStringSetting")) {
    const std::string words[] = {text.substr(0, bar), text.substr(bar + 1)};
    (void)(*run)(game, ConsoleCall{std::nullopt, game.active_quest}, std::span<const std::string>(words));
  }
  return number(0);
}

// ---- records ----------------------------------------------------------------------

CommandResult set_eyes(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId>& receiver = call.receiver;
  const std::optional<FormId> eyes = arg_form_id(args, 0);
  if (!receiver || !eyes) return number(0);
  // The receiver may be a placed actor or the base itself. The edit belongs to the base, so it is
  // not confined to the one reference the script named.
  const FormId npc = resolve_form_id(game, *receiver).value_or(*receiver);
  if (!is_type(game, npc, "NPC_") || !is_type(game, *eyes, "EYES")) return number(0);
  set_form_field(game.field_edits, npc, "ENAM/", ScriptValue::ref(*eyes));
  // Only a stored edit answers 1; every refusal above answers 0.
  return number(1);
}

CommandResult set_actor_base_flags_high(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId>& receiver = call.receiver;
  // The second argument wins over the receiver, so the command also works when called on nothing.
  std::optional<FormId> base = arg_form_id(args, 1);
  if (!base) base = receiver;
  if (!base) return number(0);
  const std::optional<double> v = number_arg(args, 0);
  // fmax returns its other operand for NaN, so NaN and negative numbers both become 0, which
  // clears the high half. Values too large for 32 bits are held at the maximum, whose low 16 bits
  // are all set.
  const auto value = v ? saturate_cast<std::uint32_t>(std::fmax(0.0, *v)) : 0u;
  set_actor_base_flags_half(game, base_form_of_ref(game, *base), value, true);
  return number(0);
}

CommandResult set_ref_count(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId>& receiver = call.receiver;
  const std::optional<double> count = number_arg(args, 0);
  // Tested before the cast: 0.5 is refused rather than cut to 0, while 7.9 passes and is stored as
  // 7.
  if (!count || !std::isfinite(*count) || *count < 1 || !receiver) return number(0);
  const FormId r = *receiver;
  // An inventory reference stands for an item in a container, so its count is not changed through
  // this command.
  if (temp_inventory_pair(game, r)) return number(0);
  if (auto ref = sim::ref_mut(game.sim, r)) (*ref)->count = saturate_cast<std::int32_t>(*count);
  return number(0);
}

CommandResult set_nth_package(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId>& receiver = call.receiver;
  const std::optional<FormId> package = arg_form_id(args, 0);
  if (!package || !receiver || !is_type(game, *package, "PACK")) return reference(0);
  const std::optional<FormId> base = resolve_form_id(game, *receiver);
  if (!base) return reference(0);
  // Starts from the list now in force, so an earlier replacement is kept when another entry is
  // replaced.
  std::vector<FormId> list = package_list_of(game, *receiver);
  const std::optional<double> index = number_arg(args, 1);
  if (!index || !std::isfinite(*index)) return reference(0);
  // Cut toward zero before the comparisons: 0.7 means entry 0, and -1.9 becomes -1, the last
  // entry.
  const double i = std::trunc(*index);
  std::size_t at = 0;
  if (i == -1) {
    // Without this test the size minus 1 would wrap around to a huge index.
    if (list.empty()) return reference(0);
    at = list.size() - 1;
  } else if (i >= 0 && i < static_cast<double>(list.size())) {
    // The range was checked as a double first, so the cast cannot leave the list. An index equal
    // to the size is refused: the command replaces and never appends.
    at = saturate_cast<std::size_t>(i);
  } else {
    return reference(0);
  }
  const FormId replaced = std::exchange(list[at], *package);
  // The package readers look the override up under the actor's base.
  game.package_list_overrides.insert_or_assign(*base, std::move(list));
  return reference(replaced);
}

CommandResult set_package_target_value(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> package = arg_form_id(args, 0);
  if (!package) return number(0);
  const snap::PackageData* current = package_record(game, *package);
  // Only a package that has a target can be edited; none is created for it.
  if (current == nullptr || !current->target) return number(0);
  snap::PackageData edited = *current;
  // The count and the distance command share this handler because both write the same number. A
  // missing one is written as 0.
  edited.target->number = saturate_cast<std::int32_t>(number_arg(args, 1).value_or(0));
  // An edit that changes nothing is not stored, so the package gets no needless override.
  if (!(edited == *current)) game.package_edits.insert_or_assign(*package, std::move(edited));
  return number(0);
}

CommandResult set_current_quest(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> quest = arg_form_id(args, 0);
  if (!quest || !game.data.quests.contains(*quest)) return number(0);
  // Makes the quest's running state if it has none and leaves an existing one as it is, before the
  // quest becomes the active one.
  game.quests.try_emplace(*quest);
  set_active_quest(game, *quest);
  return number(0);
}

CommandResult set_owning_faction_required_rank(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId>& receiver = call.receiver;
  if (!receiver) return number(0);
  const std::int32_t rank = saturate_cast<std::int32_t>(number_arg(args, 0).value_or(0));
  // The signed rank is stored as its bit pattern, so -1 becomes 4294967295. A number beyond the
  // signed range was already held at its limit: 3e10 gives 2147483647.
  game.owning_rank_overrides.insert_or_assign(*receiver, static_cast<std::uint32_t>(rank));
  return number(0);
}

// ---- the input and menu commands -------------------------------------------------

CommandResult hold_key(Game& game, const DispatchCall& call) {
  return forward(game, call.context, "holdkey", call.args);
}

CommandResult release_key(Game& game, const DispatchCall& call) {
  return forward(game, call.context, "releasekey", call.args);
}

CommandResult set_alt_control(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const ScriptValue none = ScriptValue::num(-1);
  // Missing controls are sent as -1. The third argument is fixed at 1, whatever the script passed
  // there.
  const ScriptValue three[] = {args.size() > 0 ? args[0] : none, args.size() > 1 ? args[1] : none,
                               ScriptValue::num(1)};
  return forward(game, call.context, "setcontrol", three);
}

// The print and documentation commands.
CommandResult print_or_document(Game&, const DispatchCall&) { return number(0); }

CommandResult show_level_up_menu(Game& game, const DispatchCall&) {
  open_menu(game, LEVEL_UP_MENU);
  return number(0);
}

CommandResult decompile_script(Game& game, const DispatchCall&) {
  // Makes a new empty list on each call, so two answers are never the same array.
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, {}))};
}

// Several names may share a handler, which then cannot differ between them. A command added here
// also enters the packed names below.
constexpr ModuleCommand COMMANDS[] = {
    {"menuholdkey", hold_key},
    {"mhk", hold_key},
    {"menureleasekey", release_key},
    {"mrk", release_key},
    {"setaltcontrol", set_alt_control},
    {"printf", print_or_document},
    {"printdf", print_or_document},
    {"printdebugf", print_or_document},
    {"ar_dumpf", print_or_document},
    {"dumpdocs", print_or_document},
    {"dumpwikidoc", print_or_document},
    {"dumpcommandwikidoc", print_or_document},
    {"showlevelupmenu", show_level_up_menu},
    {"decompilescript", decompile_script},
    {"compilescript", compile_udf},
    {"getudffromfile", compile_udf},
    {"setstringsetting", set_string_setting},
    {"setstringgamesettingex", set_string_game_setting_ex},
    {"seteyes", set_eyes},
    {"setactorbaseflagshigh", set_actor_base_flags_high},
    {"setrefcount", set_ref_count},
    {"setnthpackage", set_nth_package},
    {"setpackagetargetcount", set_package_target_value},
    {"setpackagetargetdistance", set_package_target_value},
    {"setcurrentquest", set_current_quest},
    {"setowningfactionrequiredrank", set_owning_faction_required_rank},
};

constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit makes the names ready before any dynamic initialization, so other static objects may
// read them at startup.
constinit const CommandNames NVSE_REST_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_rest_command_list() { return COMMANDS; }

std::optional<std::string> udf_file_path(std::string_view text) {
  // The test for ':' covers the whole text, so a drive is refused wherever it stands and not just
  // at the front.
  if (text.empty() || text.find('\0') != std::string_view::npos || text.find(':') != std::string_view::npos ||
      text.front() == '/' || text.front() == '\\')
    return std::nullopt;
  // The two starting folders are ordinary parts that ".." may remove. "..\other\fn.txt" gives
  // "nvse\other\fn.txt", and two ".." leave "fn.txt".
  std::vector<std::string> parts{"nvse", "user_defined_functions"};
  std::size_t start = 0;
  // The bound includes the size so that a last part without a separator is taken. For it `end` is
  // the size and `start` becomes one more, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Must come before pop_back, which is undefined on an empty vector. A third ".." in a row
      // ends here.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out.push_back('\\');
    out += p;
  }
  // Lower case and one kind of separator give differently written names of one file the same cache
  // key.
  return ascii_lowercase(out);
}

void set_actor_base_flags_half(Game& game, FormId base, std::uint32_t value, bool high) {
  const std::uint32_t current = actor_base_flags(game, base);
  const std::uint32_t low16 = value & 0xFFFFu;
  // With flags 0x00020008 and a value of 1, the high form gives 0x00010008: the old high half goes
  // and bit 3 stays. Bits of the value above 15 were masked off before.
  const std::uint32_t flags = high ? (low16 << 16) | (current & 0xFFFFu) : (current & 0xFFFF0000u) | low16;
  // Both stores take the same combined flags. Writing only one would let readers of the override
  // and readers of the record field disagree.
  game.base_flags_overrides.insert_or_assign(base, flags);
  set_form_field(game.field_edits, base, "ACBS/flags", ScriptValue::num(static_cast<double>(flags)));
}

CommandResult nvse_rest_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
