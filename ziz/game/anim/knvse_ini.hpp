#pragma once
// The animation extender's INI settings that the game keeps: the legacy
// animation time paths, read once when a game is built.

#include <cstdint>
#include <string>
#include <vector>

namespace ziz::game {

struct KnvseIni {
  std::vector<std::string> paths;         // normalised, in order of first appearance
  std::vector<std::string> active_paths;  // a copy of `paths` taken when built
  std::uint64_t revision = 0;
  bool loaded = false;  // built by `read_knvse_ini`, file or not
  friend bool operator==(const KnvseIni&, const KnvseIni&) = default;
};

}  // namespace ziz::game

#include <string_view>

#include "ziz/game/files/file_access.hpp"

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
