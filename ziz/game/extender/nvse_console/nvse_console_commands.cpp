/*
 * Lets scripts use the game console: each row of COMMANDS pairs a name with a function wrapped by
 * console_command. The wrapper turns the call's arguments into texts, runs the function and sends
 * the Printed it returns to the game's console output. The functions reach the game through
 * handler, by_name or evaluate, and console_line chooses among these for a whole typed line; a few
 * change game or module state directly. Failures travel in Printed::error, so the calling script
 * still gets its 0.
 */
#include "ziz/game/extender/nvse_console/nvse_console_commands.hpp"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/extender/ini_setting_commands.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/functions/console/commands.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/functions/console_refs.hpp"
#include "ziz/game/runs/compile.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

using script::CommandResult;
using script::ScriptValue;

namespace nvse_console {

std::optional<std::string> value_text(const ScriptValue& value) {
  if (const auto* x = value.as_num()) return shortest_text(x->value);
  // Padded with zeros to eight digits: id 0x14 gives "00000014".
  if (const auto* r = value.as_ref()) return fmt::format("{:08X}", r->id);
  if (const auto* s = value.as_str()) return s->text;
  return std::nullopt;
}

}  // namespace nvse_console

namespace {

// What one command printed, or the error that ended it.
struct Printed {
  // Shown only while the echo is on, and ignored when error is set.
  std::vector<std::string> lines;
  // Shown whether or not the echo is on.
  std::optional<std::string> error;
};

// Takes the lines over without copying them; of an error only its message is kept.
Printed from_lines(Result<ConsoleLines> result) {
  if (!result) return {{}, result.error().message};
  return {std::move(*result), std::nullopt};
}

// The outcome of a successful run is dropped, so these commands return no lines of their own, even
// with the echo on; only a failure leaves something to print.
Printed by_name(Game& game, std::optional<FormId> receiver, std::string_view function,
                const std::vector<std::string>& texts, std::string_view label) {
  const Result<CommandOutcome> run = run_vanilla_command_by_name(game, receiver, function, texts, label);
  if (!run) return {{}, run.error().message};
  return {};
}

Printed handler(Game& game, std::optional<FormId> receiver, std::string_view command,
                const std::vector<std::string>& words) {
  // The lookup can come back empty, so it is tested before the call; an unknown name becomes an
  // error text.
  const std::optional<ConsoleHandler> h = console_command_by_name(command);
  if (!h) return {{}, fmt::format("no console command {}", command)};
  return from_lines((*h)(game, ConsoleCall{receiver, game.active_quest}, words));
}

// Takes the whole line rather than its parsed words, since the evaluator does its own reading. The
// receiver becomes the context's self reference.
Printed evaluate(Game& game, std::optional<FormId> receiver, const std::string& line) {
  RunContext context;
  context.self_reference = receiver;
  auto run = console_eval(game, line, context);
  if (!run) return {{}, std::move(run.error())};
  return {std::move(*run), std::nullopt};
}

// A value word of "set ... to ..." the direct setter takes: a number, or no
// arithmetic at all.
bool plain_value(std::string_view word) {
  // Tested before the operator search, because a number may itself hold an operator character:
  // "-5" must count as a value, not as arithmetic.
  if (parse_f64(word)) return true;
  // "4+1" holds a '+' and is left to the evaluator; a bare word without operators passes, and the
  // setter judges it.
  return word.find_first_of("+-*/%()<>=&|") == std::string_view::npos;
}

// Picks the route for one line. The tests run from the most specific to the most general, and the
// first match wins, so moving one changes which code answers a name that several of them know.
Printed console_line(Game& game, const std::string& line) {
  const std::optional<ConsoleLine> parsed = parse_console_line(line);
  // A line that does not parse, such as the empty one, prints nothing and is no error.
  if (!parsed) return {};
  std::optional<FormId> receiver;
  // A reference that does not resolve raises no error at this point: the receiver stays empty and
  // the chosen route runs without one.
  if (parsed->reference)
    if (const Result<FormId> r = resolve_console_ref(game, *parsed->reference)) receiver = *r;
  if (iequals(parsed->command, "set") && !parsed->reference) {
    // "set GameMonth to 4" gives the three words GameMonth, to, 4 and goes to the direct setter.
    // "set GameMonth to 4+1" has the same shape but fails plain_value, and "set GameMonth from 5"
    // lacks the "to"; both are evaluated.
    if (parsed->args.size() == 3 && iequals(parsed->args[1], "to") && plain_value(parsed->args[2]))
      return from_lines(console_set_variable(game, ConsoleCall{std::nullopt, game.active_quest}, parsed->args));
    return evaluate(game, receiver, line);
  }
  // Console handlers come before the evaluator and the functions, so a name known to several of
  // them runs as a console command.
  if (console_command_by_name(parsed->command)) return handler(game, receiver, parsed->command, parsed->args);
  if (needs_console_eval(game, line, parsed->command, parsed->args)) return evaluate(game, receiver, line);
  // The command word is lower-cased for this lookup, so the set has to hold its names in lower
  // case.
  if (game.data.script_library.script_var_names.contains(ascii_lowercase(parsed->command)))
    return evaluate(game, receiver, line);
  // The last resort: a name nobody knows ends here, and its failure becomes the printed error.
  return by_name(game, receiver, parsed->command, parsed->args, "Console");
}

// Gives an empty text for whatever is neither a non-empty text nor a number, which get_ini_setting
// takes to mean that there is no setting.
std::string answer_text(const CommandResult& result) {
  if (const auto* v = std::get_if<ScriptValue>(&result.v)) {
    if (const auto* s = v->as_str(); s != nullptr && !s->text.empty()) return s->text;
    if (const auto* x = v->as_num()) return shortest_text(x->value);
  }
  return {};
}

// The printed name is the first argument as the script gave it, or empty when there is none.
Printed get_ini_setting(Game& game, std::span<const ScriptValue> args) {
  const std::string name = !args.empty() ? nvse_console::value_text(args[0]).value_or("") : std::string();
  const std::string text = answer_text(ini_setting_commands(game, "getstringinisetting", args));
  // A setting that exists with an empty value is reported like a missing one: "sEmpty=" prints "No
  // INI setting sEmpty:Display".
  if (text.empty()) return {{fmt::format("No INI setting {}", name)}, std::nullopt};
  return {{fmt::format("{} = {}", name, text)}, std::nullopt};
}

// Chooses between the numeric and the text setter by the value, not by the setting's name. The
// setter's answer is dropped, so nothing is printed from it.
void set_ini_setting(Game& game, std::span<const ScriptValue> args) {
  std::optional<double> number;
  if (args.size() >= 2) {
    if (const auto* x = args[1].as_num()) {
      number = x->value;
    } else if (const std::optional<std::string> text = nvse_console::value_text(args[1])) {
      // A text that reads as a number counts as one: " 2.5 " is trimmed and stored as 2.5, while
      // "abc" leaves number empty and goes to the text setter.
      number = parse_f64(trim_ascii_space(*text));
    }
  }
  if (number) {
    // A number is found only when there are at least two arguments, so args[0] exists here.
    // Arguments past the second are not passed on.
    const std::vector<ScriptValue> two{args[0], ScriptValue::num(*number)};
    (void)ini_setting_commands(game, "setnumericinisetting", two);
  } else {
    (void)ini_setting_commands(game, "setstringinisetting", args);
  }
}

// ---- the commands ------------------------------------------------------------------

// The arguments as the console reads them, the arrays left out.
using Texts = std::vector<std::string>;

Printed console_command_line(Game& game, const DispatchCall& call, const Texts&) {
  const std::span<const ScriptValue> args = call.args;
  // The array test has to come before the dereference, since value_text gives none for an array.
  // No argument or an array makes an empty line, which prints nothing.
  const std::string line = !args.empty() && !args[0].is_array() ? *nvse_console::value_text(args[0]) : std::string();
  return console_line(game, line);
}
// Passes no words, so any arguments the script gave are ignored.
Printed show_inventory(Game& game, const DispatchCall& call, const Texts&) {
  return handler(game, call.receiver, "ShowInventory", {});
}
// The receiver is left out on purpose of the call's shape: a script may call this on a reference,
// but the handler sees none.
Printed show_quest_vars(Game& game, const DispatchCall&, const Texts& texts) {
  return handler(game, std::nullopt, "ShowQuestVars", texts);
}
Printed show_vars(Game& game, const DispatchCall& call, const Texts& texts) {
  return handler(game, call.receiver, "ShowVars", texts);
}
Printed save_game(Game& game, const DispatchCall&, const Texts& texts) {
  return handler(game, std::nullopt, "SaveGame", texts);
}
Printed load_game(Game& game, const DispatchCall&, const Texts& texts) {
  return handler(game, std::nullopt, "LoadGame", texts);
}
Printed quit_game(Game& game, const DispatchCall&, const Texts&) { return handler(game, std::nullopt, "QuitGame", {}); }
Printed set_game_setting(Game& game, const DispatchCall&, const Texts& texts) {
  return handler(game, std::nullopt, "SetGameSetting", texts);
}
Printed close_all_menus(Game& game, const DispatchCall&, const Texts&) {
  return handler(game, std::nullopt, "CloseAllMenus", {});
}
Printed toggle_collision(Game& game, const DispatchCall& call, const Texts&) {
  return by_name(game, call.receiver, "ToggleCollision", {}, "Con_TCL");
}
Printed toggle_fly_cam(Game& game, const DispatchCall& call, const Texts& texts) {
  return by_name(game, call.receiver, "ToggleFlyCam", texts, "Con_TFC");
}
Printed toggle_menus(Game& game, const DispatchCall& call, const Texts&) {
  return by_name(game, call.receiver, "ToggleMenus", {}, "Con_ToggleMenus");
}
Printed set_camera_fov(Game& game, const DispatchCall& call, const Texts& texts) {
  return by_name(game, call.receiver, "SetCameraFOV", texts, "con_SetCameraFOV");
}
Printed set_ufo_cam_speed_mult(Game& game, const DispatchCall& call, const Texts& texts) {
  return by_name(game, call.receiver, "SetUFOCamSpeedMult", texts, "Con_SetUFOCamSpeedMult");
}
Printed toggle_foot_ik(Game& game, const DispatchCall&, const Texts&) {
  // Each call adds its own entry and none are merged: two calls leave two.
  game.toggle_requests.push_back(12);
  return {};
}
Printed set_console_output_file(Game& game, const DispatchCall& call, const Texts&) {
  const std::optional<std::string> file = call.args.empty() ? std::nullopt : nvse_console::value_text(call.args[0]);
  auto& output_file = module_state(game).console_output_file;
  // No argument, an array and an empty text all clear the file name; anything else replaces it.
  if (file && !file->empty()) output_file = *file;
  else output_file.reset();
  return {};
}
Printed refresh_ini(Game& game, const DispatchCall&, const Texts&) {
  // Drops the settings in memory, including values set by scripts. The next read loads them again
  // from the INI texts.
  game.ini_settings.reset();
  return {};
}
Printed get_ini_setting_command(Game& game, const DispatchCall& call, const Texts&) {
  return get_ini_setting(game, call.args);
}
Printed set_ini_setting_command(Game& game, const DispatchCall& call, const Texts&) {
  set_ini_setting(game, call.args);
  return {};
}
// con_tdt, con_setvel and con_saveini do nothing.
Printed does_nothing(Game&, const DispatchCall&, const Texts&) { return {}; }

// Every command answers 0; what it printed reaches the console when the echo
// is on, an error always, under the command's name.
template <Printed (*F)(Game&, const DispatchCall&, const Texts&)>
CommandResult console_command(Game& game, const DispatchCall& call) {
  // Arrays are skipped, not replaced by a blank, so a position in texts can differ from the one in
  // call.args. Commands that depend on an argument's position read call.args instead.
  Texts texts;
  for (const ScriptValue& a : call.args)
    if (std::optional<std::string> t = nvse_console::value_text(a)) texts.push_back(std::move(*t));
  Printed printed = F(game, call, texts);
  // An error replaces the lines: when both are present, only the error is printed.
  if (printed.error) {
    game.console_output.push_back(fmt::format("Script error: {}: {}", call.name, *printed.error));
  } else if (const ExtenderModuleState* side = module_state_if(game); side != nullptr && side->console_echo) {
    // Without module state the echo counts as off, and the lines are discarded.
    for (std::string& line : printed.lines) game.console_output.push_back(std::move(line));
  }
  return CommandResult{ScriptValue::num(0)};
}

// Every row goes through console_command, which keeps argument reading, echo and error printing
// the same for all. The packed names are made from this table too, so a row added here brings its
// name along.
constexpr ModuleCommand COMMANDS[] = {
    {"console", console_command<console_command_line>},
    {"con_inv", console_command<show_inventory>},
    {"con_sqv", console_command<show_quest_vars>},
    {"con_showvars", console_command<show_vars>},
    {"con_save", console_command<save_game>},
    {"con_loadgame", console_command<load_game>},
    {"con_quitgame", console_command<quit_game>},
    {"con_setgamesetting", console_command<set_game_setting>},
    {"con_closeallmenus", console_command<close_all_menus>},
    {"con_tcl", console_command<toggle_collision>},
    {"con_tfc", console_command<toggle_fly_cam>},
    {"con_togglemenus", console_command<toggle_menus>},
    {"con_setcamerafov", console_command<set_camera_fov>},
    {"con_setufocamspeedmult", console_command<set_ufo_cam_speed_mult>},
    {"con_tfik", console_command<toggle_foot_ik>},
    {"con_scof", console_command<set_console_output_file>},
    {"con_refreshini", console_command<refresh_ini>},
    {"con_getinisetting", console_command<get_ini_setting_command>},
    {"con_setinisetting", console_command<set_ini_setting_command>},
    {"con_tdt", console_command<does_nothing>},
    {"con_setvel", console_command<does_nothing>},
    {"con_saveini", console_command<does_nothing>},
};

// The size is worked out from the same table at compile time, so the storage follows when rows are
// added or removed.
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

// constinit requires constant initialization, so code that runs during static initialization
// already finds the names in place.
constinit const CommandNames NVSE_CONSOLE_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_console_command_list() { return COMMANDS; }

CommandResult nvse_console_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
