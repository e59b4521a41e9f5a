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

constexpr std::string_view NO_SUCH_SETTING = "GetStringIniSetting: no such INI setting";

using answers::number;

// The table entry of a key the INI texts define, the table built first.
std::string* setting_of(Game& game, const std::string& key) {
  ini_setting_index(game.ini_settings, game.data.ini_texts);
  auto it = game.ini_settings->find(key);
  return it == game.ini_settings->end() ? nullptr : &it->second;
}

}  // namespace

CommandResult ini_setting_commands(Game& game, std::string_view name, std::span<const ScriptValue> args) {
  if (name == "getnumericinisetting") {
    const std::optional<std::string> key = ini_key_argument(args);
    const std::optional<std::string> text = key ? ini_setting_text(game, *key) : std::nullopt;
    const std::optional<double> x = text ? parse_f64(*text) : std::nullopt;
    return number(x.value_or(-1));
  }
  if (name == "setnumericinisetting") {
    if (args.size() < 2 || !args[1].is_num()) return number(0);
    const std::optional<std::string> key = ini_key_argument(args);
    std::string* setting = key ? setting_of(game, *key) : nullptr;
    if (setting == nullptr) return number(0);
    *setting = number_setting_text(std::get<ScriptValue::Num>(args[1].v).value);
    return number(1);
  }
  if (name == "getstringinisetting") {
    const std::optional<std::string> key = ini_key_argument(args);
    std::optional<std::string> text = key ? ini_setting_text(game, *key) : std::nullopt;
    if (!text) return CommandResult{CommandResult::Failed{std::string(NO_SUCH_SETTING)}};
    return CommandResult{ScriptValue::str(std::move(*text))};
  }
  if (name == "setstringinisetting") {
    const std::optional<std::string> key = ini_key_argument(args);
    if (!key || args.size() < 2 || !args[1].is_str()) return number(0);
    if (std::string* setting = setting_of(game, *key)) *setting = std::get<ScriptValue::Str>(args[1].v).text;
    return number(0);
  }
  return CommandResult{CommandResult::NotMine{}};
}

CommandResult ini_setting_module(Game& game, const CommandContext&, std::string_view name, bool, FormId,
                                 std::optional<FormId>, std::span<const ScriptValue> args) {
  return ini_setting_commands(game, name, args);
}

}  // namespace ziz::game
