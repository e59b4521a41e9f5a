/*
 * Answers script commands that read or overwrite the game's INI settings, each found by the key in
 * the first argument. Reads go through ini_setting_text, while writes go through setting_of
 * straight to the table entry. The two can differ: a display size held by the game answers its
 * setting before the table does, so a write may succeed without changing what is read. COMMANDS
 * ties the names to the handlers, for the command table and for direct calls alike.
 */
#include "ziz/game/extender/ini_setting_commands.hpp"

#include <cctype>
#include <optional>
#include <string>

#include "ziz/base/number_text.hpp"
#include "ziz/game/data/ini_settings.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

// The tests compare this text literally, so a change here needs the same change there.
constexpr std::string_view NO_SUCH_SETTING = "GetStringIniSetting: no such INI setting";

using answers::number;

// The table entry of a key the INI texts define, the table built first.
std::string* setting_of(Game& game, const std::string& key) {
  // Has to run before the lookup, which dereferences game.ini_settings without a check of its own.
  ini_setting_index(game.ini_settings, game.data.ini_texts);
  auto it = game.ini_settings->find(key);
  return it == game.ini_settings->end() ? nullptr : &it->second;
}

}  // namespace

namespace {

using Args = std::span<const ScriptValue>;

CommandResult get_numeric_ini_setting(Game& game, const DispatchCall& call) {
  const std::optional<std::string> key = ini_key_argument(call.args);
  const std::optional<std::string> text = key ? ini_setting_text(game, *key) : std::nullopt;
  const std::optional<double> x = text ? parse_f64(*text) : std::nullopt;
  // A missing key, an unknown setting and a text that is no number all end here as -1, so a script
  // can't tell them from a setting of -1.
  return number(x.value_or(-1));
}

CommandResult set_numeric_ini_setting(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  // A text is refused even when it spells a number: "5" answers 0 and leaves the setting alone.
  if (args.size() < 2 || !args[1].is_num()) return number(0);
  const std::optional<std::string> key = ini_key_argument(args);
  std::string* setting = key ? setting_of(game, *key) : nullptr;
  // Unknown keys are not added; a set only overwrites an entry the INI texts already made.
  if (setting == nullptr) return number(0);
  *setting = number_setting_text(std::get<ScriptValue::Num>(args[1].v).value);
  return number(1);
}

CommandResult get_string_ini_setting(Game& game, const DispatchCall& call) {
  const std::optional<std::string> key = ini_key_argument(call.args);
  std::optional<std::string> text = key ? ini_setting_text(game, *key) : std::nullopt;
  // Any text could be a real setting's value, so absence is told by a failure and not by a special
  // answer.
  if (!text) return CommandResult{CommandResult::Failed{std::string(NO_SUCH_SETTING)}};
  return CommandResult{ScriptValue::str(std::move(*text))};
}

CommandResult set_string_ini_setting(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<std::string> key = ini_key_argument(args);
  if (!key || args.size() < 2 || !args[1].is_str()) return number(0);
  // The answer is 0 whether or not the text was stored, unlike the numeric set, which answers 1 on
  // success.
  if (std::string* setting = setting_of(game, *key)) *setting = std::get<ScriptValue::Str>(args[1].v).text;
  return number(0);
}

constexpr ModuleCommand COMMANDS[] = {
    {"getnumericinisetting", get_numeric_ini_setting},
    {"setnumericinisetting", set_numeric_ini_setting},
    {"getstringinisetting", get_string_ini_setting},
    {"setstringinisetting", set_string_ini_setting},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);

}  // namespace

constinit const CommandNames INI_SETTING_COMMAND_NAMES = PACKED.names();

std::span<const ModuleCommand> ini_setting_command_list() { return COMMANDS; }

CommandResult ini_setting_module(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

CommandResult ini_setting_commands(Game& game, std::string_view name, std::span<const ScriptValue> args) {
  // The handlers listed here read nothing of the call but its arguments, so the blank context and
  // the fixed fields don't affect their answers.
  const CommandContext none;
  return run_listed_command(COMMANDS, game, DispatchCall{none, name, false, 0, std::nullopt, args});
}

}  // namespace ziz::game
