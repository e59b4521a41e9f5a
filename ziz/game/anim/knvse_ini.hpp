#pragma once
// Reading the animation extender's INI settings when a game is built.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/data/file_access.hpp"
#include "ziz/game/state/knvse_ini_settings.hpp"

namespace ziz::game {

inline constexpr std::string_view KNVSE_INI = "NVSE\\Plugins\\kNVSE.ini";

// The INI through the file-access roots, else the host's copy; no file
// gives empty lists.
KnvseIni read_knvse_ini();
// The legacy animation time paths of an INI file's bytes.
std::vector<std::string> parse_knvse_ini(const FileBytes& bytes);
// Lower case, '\' separators, no empty or blank-padded folders, no leading "meshes".
std::string normalize_anim_path(std::string_view path);

}  // namespace ziz::game
