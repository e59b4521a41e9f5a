#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/state/ini_values.hpp"

namespace ziz::game {

using FileBytes = std::vector<std::uint8_t>;

struct KarmaTitles;

// A game's written files and the parsed side files that scripts can change.
// Empty in every new or loaded game; not saved.
struct ModFileState {
  // One key in both maps for each written file: a Data file's key is its
  // `backslash_path`, a game-root file's "<root>\" and the same.
  HashMap<std::string, std::string> written_texts;
  HashMap<std::string, FileBytes> written_bytes;
  std::size_t written_size = 0;  // bytes held in `written_bytes`
  // The TTW INI's karma titles, read on first use; a write of that file
  // empties it.
  std::unique_ptr<const KarmaTitles> ttw_ini;
  // INI files' settings by file key.
  HashMap<std::string, IniValues> ini_values;
  // JSON documents by file key.
  HashMap<std::string, JsonValue> json_documents;

  ModFileState();
  ModFileState(ModFileState&&) noexcept;
  ModFileState& operator=(ModFileState&&) noexcept;
  ~ModFileState();
};

}  // namespace ziz::game
