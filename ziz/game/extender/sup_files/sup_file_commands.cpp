/*
 * Answers script commands on files, spreadsheets, JSON, screenshots and the desktop, all through
 * one table of names and handlers. The handlers defined here cover file sizes and times, the load
 * order log, and the commands for dialogs, web and clipboard, which give fixed answers without
 * reaching outside the game. The spreadsheet, JSON, QR code and screenshot handlers are defined
 * elsewhere and only listed in the table. File access goes through game.mod_files, and a failure
 * comes back to the script as -1, 0, an empty text or an empty array.
 */
#include "ziz/game/extender/sup_files/sup_file_commands.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/sup_files/sup_media.hpp"
#include "ziz/game/extender/sup_files/sup_paths.hpp"
#include "ziz/game/extender/sup_files/sup_sheets.hpp"
#include "ziz/game/files/mod_files.hpp"
#include "ziz/game/menus/next_frame.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::text;

using script::ArrayElement;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using Args = std::span<const ScriptValue>;

constexpr std::string_view LOAD_ORDER_LOG = "SUPNVSE.log";

CommandResult string_map(Game& game, std::vector<ArrayElement> elements) {
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, ArrayKind::StringMap, std::move(elements)))};
}

// The second argument, which the two file time commands hand on to file_time; 0 when it is missing
// or not a number.
double selector(Args args) { return sup_arg_number(args, 1).value_or(0); }

CommandResult get_file_size(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::string> path = sanitize_script_path(sup_arg_text(args, 0).value_or(std::string()));
  // A path that sanitize_script_path refuses and a file with no size to report both answer -1,
  // which keeps them apart from an empty file's 0.
  const std::optional<std::uint64_t> size = path ? file_size(game.mod_files, *path) : std::nullopt;
  return number(size ? static_cast<double>(*size) : -1);
}

CommandResult get_file_time(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  std::vector<ArrayElement> elements;
  // With no time to report the map stays empty, so the script still receives an array and not a
  // number.
  if (const std::optional<CivilTime> t = file_time(game.mod_files, sup_arg_text(args, 0).value_or(std::string()), selector(args)))
    for (auto& [key, value] : file_time_map(*t)) elements.emplace_back(script::ArrayKey(key), ScriptValue::str(std::move(value)));
  return string_map(game, std::move(elements));
}

CommandResult get_file_time_text(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<double> style = sup_arg_number(args, 2);
  // NaN is ruled out before the cast. Only a whole part of 1 puts the month first, so 1.5 does
  // too; a missing style or any other number puts the day first.
  const bool month_first = style && !std::isnan(*style) && saturate_cast<std::int32_t>(*style) == 1;
  const std::optional<CivilTime> t = file_time(game.mod_files, sup_arg_text(args, 0).value_or(std::string()), selector(args));
  if (!t) return text({});
  return text(format_file_time(*t, month_first ? "%m/%d/%Y  %H:%M" : "%d/%m/%Y  %H:%M"));
}

// Every call appends the whole load order again, so the log grows with
// each: the run pays for the bytes read and written, and one that cannot
// leaves the log as it was.
// The log only grows, a load order a call: each call appends its lines in
// place rather than copying the whole log again. The run still pays for the
// log's bytes, as for a log written whole.
CommandResult dump_load_order(Game& game, const DispatchCall&) {
  std::string lines;
  const std::vector<std::string>& plugins = game.data.plugin_names;
  // Each line starts with the plugin's position in hexadecimal, at least two digits wide, so the
  // eleventh plugin is written as "0A" and its name.
  for (std::size_t i = 0; i < plugins.size(); ++i) lines += fmt::format("{:02X} {}\r\n", i, plugins[i]);
  // Bytes already held in written_bytes are measured first, and the game root is read only when
  // there are none. The log's content is not used, just its size for the charge; a log that cannot
  // be read counts as 0.
  const auto held = game.mod_files.written_bytes.find(game_root_key(LOAD_ORDER_LOG));
  const std::size_t log_size = held != game.mod_files.written_bytes.end()
                                   ? held->second.size()
                                   : read_game_root_bytes(game.mod_files, LOAD_ORDER_LOG).value_or(FileBytes{}).size();
  // Has to come before the append, since a refused charge must leave the log alone. A log of 1000
  // bytes and 200 bytes of new lines cost 1200, and the next call costs 1400.
  if (!charge_work(game, log_size + lines.size())) return number(0);
  const auto* raw = reinterpret_cast<const std::uint8_t*>(lines.data());
  // Takes each byte of the lines as one Latin-1 character, so plugin names with bytes above 127 do
  // not have to be valid UTF-8.
  ziz::ignore(append_game_root_text(game.mod_files, LOAD_ORDER_LOG, latin1_to_string({raw, lines.size()})),
              "the command answers 0, written or not");
  return number(0);
}

// No dialog can open: the callback is called at once with no choice made,
// on the calling script's own reference, not on a reference the call was
// written on.
CommandResult dialog_box(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> receiver = call.context.self_ref;
  // Only a reference with a nonzero id is queued as a callback, with the number 0 and an empty
  // text as its arguments. The command answers an empty text in either case.
  if (!args.empty())
    if (const auto* r = args[0].as_ref(); r != nullptr && r->id != 0)
      queue_call_next_frame(game, args[0], receiver, {ScriptValue::num(0), ScriptValue::str({})});
  return text({});
}

CommandResult mod_versions(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  std::vector<ScriptValue> values;
  // Gives one "ERROR" for each element of the array passed in, so three mods bring back three
  // values. Only the count is used, not the keys or contents. No argument, one that is not an
  // array, or an id with no entry leads to an empty array.
  if (!args.empty())
    if (const auto* a = args[0].as_array())
      if (const script::ArrayEntry* entry = script::array_get(game.arrays, a->id))
        values.assign(entry->entries.size(), ScriptValue::str("ERROR"));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

// The desktop and web commands: no version can be looked up, no text
// pasted or fetched.
CommandResult version_error(Game&, const DispatchCall&) { return text("ERROR"); }
CommandResult no_text(Game&, const DispatchCall&) { return text({}); }
// Makes a new empty list on each call, so two calls do not hand out the same array.
CommandResult no_list(Game& game, const DispatchCall&) {
  return CommandResult{ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, {}))};
}
// The rest open, copy, look up or draw nothing.
CommandResult nothing_done(Game&, const DispatchCall&) { return number(0); }

// Several names share one handler where the answer is the same, so changing nothing_done, no_text,
// no_list, version_error or dialog_box changes every command listed with it.
constexpr ModuleCommand COMMANDS[] = {
    {"getfilesize", get_file_size},
    {"getfiletime", get_file_time},
    {"getfiletimestr", get_file_time_text},
    {"excelreadfloat", excel_read_float},
    {"excelreadstring", excel_read_string},
    {"excelgetcellvaluetype", excel_get_cell_value_type},
    {"excelwritefloat", excel_write_float},
    {"excelwritestring", excel_write_string},
    {"excelerasecell", excel_erase_cell},
    {"excelerasesheet", excel_erase_sheet},
    {"excelgetworksheetcount", excel_get_worksheet_count},
    {"excelgetrowcount", excel_get_row_count},
    {"excelgetcolcount", excel_get_col_count},
    {"excelsetsheetname", excel_set_sheet_name},
    {"excelarraytofile", excel_array_to_file},
    {"excelarrayfromfile", excel_array_from_file},
    {"jsonisfilevalid", json_is_file_valid},
    {"jsongetvalue", json_get_value_command},
    {"texttoqrcode", text_to_qr_code_command},
    {"capturescreenshot", capture_screenshot},
    {"capturescreenshotalt", capture_screenshot_alt},
    {"deletescreenshot", delete_screenshot_command},
    {"dumploadorder", dump_load_order},
    {"openfiledialogbox", dialog_box},
    {"openfolderdialogbox", dialog_box},
    {"openfolder", nothing_done},
    {"opennexusmodpage", nothing_done},
    {"opennexususerpage", nothing_done},
    {"isprogramrunning", nothing_done},
    {"stringtoclipboard", nothing_done},
    {"clipboardtostring", no_text},
    {"getwindowsfonts", no_list},
    {"getuserwindowslanguage", no_text},
    {"getnvseonlineversion", nothing_done},
    {"isnexusapikeyvalid", nothing_done},
    {"getnexusmodversion", version_error},
    {"getnexusmodversionapi", version_error},
    {"getnexusmodversionmulti", mod_versions},
    {"getpastebinrawtextarray", no_list},
    {"getpastebinrawtextstring", no_text},
    {"getgithublatestreleasetag", version_error},
    {"drawgraphicstoddstextureandsave", nothing_done},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// The count has to be raised or lowered together with the rows above, or the build stops here.
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 42);

}  // namespace

// Taken from the same table the calls are run from, so the published names cannot drift from the
// handlers.
constinit const CommandNames SUP_FILE_NAMES = PACKED.names();

std::span<const ModuleCommand> sup_file_command_list() { return COMMANDS; }

CommandResult sup_file_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
