#pragma once
// One value of the tweaks plugin's parsed INI files.

#include <optional>
#include <string>
#include <string_view>

#include "ziz/game/formats/tweaks.hpp"

namespace ziz::game {

// The value stored under the section and key, both trimmed of white space
// and compared in ASCII lower case; null when there is none.
const std::string* tweaks_ini_value(const TweaksIni& ini, std::string_view section, std::string_view key);

}  // namespace ziz::game
