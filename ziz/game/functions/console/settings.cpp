// Console commands that change or read settings.

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/functions/console/handlers.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"

namespace ziz::game::console {

namespace {

// Strings are shown in quotes but without escapes. A value that is neither a number nor a string
// shows only its size.
std::string setting_value_text(const snap::Setting& s) {
  return std::visit(
      []<class T>(const T& v) -> std::string {
        if constexpr (std::is_same_v<T, float>) return shortest_text(v);
        else if constexpr (std::is_same_v<T, std::int32_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<T, std::string>) return fmt::format("\"{}\"", v);
        else return fmt::format("{} bytes", v.size());
      },
      s);
}

}  // namespace

// The kind of the present value decides how the words are read, so a setting keeps its type. An
// unknown name is refused, never created.
Result<ConsoleLines> set_game_setting(Game& game, const ConsoleCall&, ConsoleWords words) {
  if (words.size() < 2) return fail("setgs <setting> <value>");
  const std::string& name = words[0];
  const snap::Setting* current = sim::game_setting(game.sim, name);
  if (current == nullptr) return fail("No game setting {}", name);
  // Copied because the store below may overwrite what current points to, and the report needs the
  // old value.
  const snap::Setting old = *current;
  snap::Setting value;
  if (std::holds_alternative<float>(old)) {
    auto f = read_number<float>(words[1]);
    if (!f) return fail("{} takes a number", name);
    value = *f;
  } else if (std::holds_alternative<std::int32_t>(old)) {
    // Read as a double so that a number too large for 32 bits still parses and is then clamped:
    // 3000000000 is stored as 2147483647.
    auto d = read_number<double>(words[1]);
    if (!d) return fail("{} takes a whole number", name);
    value = saturate_cast<std::int32_t>(*d);
  } else if (std::holds_alternative<std::string>(old)) {
    std::string joined;
    // All words after the name belong to the text, joined by single spaces. Quotes come off only
    // after joining, since the opening and closing ones may sit in different words.
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (i > 1) joined += ' ';
      joined += words[i];
    }
    value = std::string(strip_quotes(joined));
  } else {
    return fail("{}: its value is not read by this engine", name);
  }
  if (auto r = sim::set_game_setting(game.sim, name, value); !r) return fail_text(r.error().message());
  return ConsoleLines{fmt::format("{}: {} -> {}", name, setting_value_text(old), setting_value_text(value))};
}

Result<ConsoleLines> set_string_setting(Game& game, const ConsoleCall& call, ConsoleWords words) {
  // A missing name and an unknown one get the same usage line. Past the kind check the work is
  // set_game_setting's, including the refusal when no text follows the name.
  const snap::Setting* current = words.empty() ? nullptr : sim::game_setting(game.sim, words[0]);
  if (current == nullptr) return fail("SetStringSetting <settig> <text>");
  if (!std::holds_alternative<std::string>(*current)) return fail("{} is not a string setting", words[0]);
  return set_game_setting(game, call, words);
}

Result<ConsoleLines> ini_setting(Game&, const ConsoleCall&, ConsoleWords) {
  return fail("INI settings are not built: the engine keeps no store of the original's INI values");
}

}  // namespace ziz::game::console
