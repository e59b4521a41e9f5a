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
