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
  if (const auto* r = value.as_ref()) return fmt::format("{:08X}", r->id);
  if (const auto* s = value.as_str()) return s->text;
  return std::nullopt;
}

}  // namespace nvse_console

namespace {

// What one command printed, or the error that ended it.
struct Printed {
  std::vector<std::string> lines;
  std::optional<std::string> error;
};

Printed from_lines(Result<ConsoleLines> result) {
  if (!result) return {{}, result.error().message};
  return {std::move(*result), std::nullopt};
}

Printed by_name(Game& game, std::optional<FormId> receiver, std::string_view function,
                const std::vector<std::string>& texts, std::string_view label) {
  const Result<CommandOutcome> run = run_vanilla_command_by_name(game, receiver, function, texts, label);
  if (!run) return {{}, run.error().message};
  return {};
}

Printed handler(Game& game, std::optional<FormId> receiver, std::string_view command,
                const std::vector<std::string>& words) {
  const std::optional<ConsoleHandler> h = console_command_by_name(command);
  if (!h) return {{}, fmt::format("no console command {}", command)};
  return from_lines((*h)(game, ConsoleCall{receiver, game.active_quest}, words));
}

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
  if (parse_f64(word)) return true;
  return word.find_first_of("+-*/%()<>=&|") == std::string_view::npos;
}

Printed console_line(Game& game, const std::string& line) {
  const std::optional<ConsoleLine> parsed = parse_console_line(line);
  if (!parsed) return {};
  std::optional<FormId> receiver;
  if (parsed->reference)
    if (const Result<FormId> r = resolve_console_ref(game, *parsed->reference)) receiver = *r;
  if (iequals(parsed->command, "set") && !parsed->reference) {
    if (parsed->args.size() == 3 && iequals(parsed->args[1], "to") && plain_value(parsed->args[2]))
      return from_lines(console_set_variable(game, ConsoleCall{std::nullopt, game.active_quest}, parsed->args));
    return evaluate(game, receiver, line);
  }
  if (console_command_by_name(parsed->command)) return handler(game, receiver, parsed->command, parsed->args);
  if (needs_console_eval(game, line, parsed->command, parsed->args)) return evaluate(game, receiver, line);
  if (game.data.script_library.script_var_names.contains(ascii_lowercase(parsed->command)))
    return evaluate(game, receiver, line);
  return by_name(game, receiver, parsed->command, parsed->args, "Console");
}

std::string answer_text(const CommandResult& result) {
  if (const auto* v = std::get_if<ScriptValue>(&result.v)) {
    if (const auto* s = v->as_str(); s != nullptr && !s->text.empty()) return s->text;
    if (const auto* x = v->as_num()) return shortest_text(x->value);
  }
  return {};
}

Printed get_ini_setting(Game& game, std::span<const ScriptValue> args) {
  const std::string name = !args.empty() ? nvse_console::value_text(args[0]).value_or("") : std::string();
  const std::string text = answer_text(ini_setting_commands(game, "getstringinisetting", args));
  if (text.empty()) return {{fmt::format("No INI setting {}", name)}, std::nullopt};
  return {{fmt::format("{} = {}", name, text)}, std::nullopt};
}

void set_ini_setting(Game& game, std::span<const ScriptValue> args) {
  std::optional<double> number;
  if (args.size() >= 2) {
    if (const auto* x = args[1].as_num()) {
      number = x->value;
    } else if (const std::optional<std::string> text = nvse_console::value_text(args[1])) {
      number = parse_f64(trim_ascii_space(*text));
    }
  }
  if (number) {
    const std::vector<ScriptValue> two{args[0], ScriptValue::num(*number)};
    (void)ini_setting_commands(game, "setnumericinisetting", two);
  } else {
    (void)ini_setting_commands(game, "setstringinisetting", args);
  }
}

}  // namespace

CommandResult nvse_console_commands(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                    std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  if (!NVSE_CONSOLE_NAMES.find(name)) return CommandResult{CommandResult::NotMine{}};
  std::vector<std::string> texts;
  for (const ScriptValue& a : args)
    if (std::optional<std::string> t = nvse_console::value_text(a)) texts.push_back(std::move(*t));
  const std::string_view n = name;
  Printed printed;
  if (n == "console") {
    const std::string line = !args.empty() && !args[0].is_array() ? *nvse_console::value_text(args[0]) : std::string();
    printed = console_line(game, line);
  } else if (n == "con_inv") {
    printed = handler(game, receiver, "ShowInventory", {});
  } else if (n == "con_sqv") {
    printed = handler(game, std::nullopt, "ShowQuestVars", texts);
  } else if (n == "con_showvars") {
    printed = handler(game, receiver, "ShowVars", texts);
  } else if (n == "con_save") {
    printed = handler(game, std::nullopt, "SaveGame", texts);
  } else if (n == "con_loadgame") {
    printed = handler(game, std::nullopt, "LoadGame", texts);
  } else if (n == "con_quitgame") {
    printed = handler(game, std::nullopt, "QuitGame", {});
  } else if (n == "con_setgamesetting") {
    printed = handler(game, std::nullopt, "SetGameSetting", texts);
  } else if (n == "con_closeallmenus") {
    printed = handler(game, std::nullopt, "CloseAllMenus", {});
  } else if (n == "con_tcl") {
    printed = by_name(game, receiver, "ToggleCollision", {}, "Con_TCL");
  } else if (n == "con_tfc") {
    printed = by_name(game, receiver, "ToggleFlyCam", texts, "Con_TFC");
  } else if (n == "con_togglemenus") {
    printed = by_name(game, receiver, "ToggleMenus", {}, "Con_ToggleMenus");
  } else if (n == "con_setcamerafov") {
    printed = by_name(game, receiver, "SetCameraFOV", texts, "con_SetCameraFOV");
  } else if (n == "con_setufocamspeedmult") {
    printed = by_name(game, receiver, "SetUFOCamSpeedMult", texts, "Con_SetUFOCamSpeedMult");
  } else if (n == "con_tfik") {
    game.toggle_requests.push_back(12);
  } else if (n == "con_scof") {
    const std::optional<std::string> file = args.empty() ? std::nullopt : nvse_console::value_text(args[0]);
    auto& output_file = module_state(game).console_output_file;
    if (file && !file->empty()) output_file = *file;
    else output_file.reset();
  } else if (n == "con_refreshini") {
    game.ini_settings.reset();
  } else if (n == "con_getinisetting") {
    printed = get_ini_setting(game, args);
  } else if (n == "con_setinisetting") {
    set_ini_setting(game, args);
  }
  // con_tdt, con_setvel and con_saveini do nothing.
  if (printed.error) {
    game.console_output.push_back(fmt::format("Script error: {}: {}", name, *printed.error));
  } else if (const ExtenderModuleState* side = module_state_if(game); side != nullptr && side->console_echo) {
    for (std::string& line : printed.lines) game.console_output.push_back(std::move(line));
  }
  return CommandResult{ScriptValue::num(0)};
}

}  // namespace ziz::game
