/*
 * Finds a value in a parsed table by folding section and key as the table does; the pointer lives
 * as long as the entry.
 */
#include "ziz/game/formats/tweaks_ini.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/game/state/utilities.hpp"

namespace ziz::game {

const std::string* tweaks_ini_value(const TweaksIni& ini, std::string_view section, std::string_view key) {
  auto it = ini.find({ascii_lowercase(trim_white_space(section)), ascii_lowercase(trim_white_space(key))});
  return it == ini.end() ? nullptr : &it->second;
}

}  // namespace ziz::game
