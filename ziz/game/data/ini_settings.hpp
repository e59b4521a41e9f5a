#pragma once
// The game's INI settings and the emulated tweaks plugin's settings, as the
// extender's INI-setting commands and mods' scripts query them by name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

using IniSettings = HashMap<std::string, std::string>;

// Lines past this count in one text are not read.
inline constexpr std::size_t MAX_INI_LINES = 65536;

// Each line of an INI text cut at line feeds, without its carriage return.
// Every line may add a setting, so lines past MAX_INI_LINES are not read: a
// huge file of short lines would otherwise hold millions of them. A long
// line costs only its length.
template <class F>
void each_ini_line(std::string_view text, F&& f) {
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start <= text.size() && lines < MAX_INI_LINES) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++lines;
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    f(raw);
  }
}

// Builds the index from the INI texts once: "key:section" in ASCII lower
// case to the value text (trimmed, case kept); a later line replaces an
// earlier one. Headers, comments and lines without '=' add nothing.
void ini_setting_index(std::optional<IniSettings>& slot, std::span<const std::string> texts);

// A setting of the tweaks plugin by section and name (any ASCII case);
// none while the emulation is off and for a setting it does not know.
std::optional<double> tweaks_setting(const Game& game, std::string_view name, std::string_view section);

// The first argument when it is a text holding ':', lowered in A to Z.
std::optional<std::string> ini_key_argument(std::span<const script::ScriptValue> args);

// The setting's text: the display size set at run time for
// "isize w:display" and "isize h:display", else the game's INI settings.
std::optional<std::string> ini_setting_text(Game& game, std::string_view key);

// A number as a setting value stores it: whole numbers below 10^15 as
// integers, others as their shortest decimal text without an exponent.
std::string number_setting_text(double value);

}  // namespace ziz::game
