#pragma once
// The files that scripts write while a game runs, and the readers that see
// them first. Every write lives in the game's store at once; with a write
// folder it is also put on disk below that folder (a temporary file renamed
// over the target, so a reader never meets half a file). Data files are named
// relative to the Data folder, game-root files relative to the game folder;
// these go below the write folder's "GameRoot".
//
// The mod-file commands build on this header and on file_access.hpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/files/ini_text.hpp"
#include "ziz/game/state/mod_file_state.hpp"

namespace ziz::game {

// How a text file is kept on disk. INI, line and array files are read one
// byte a character, so they are written that way too; JSON files are UTF-8.
enum class FileEncoding : std::uint8_t { latin1, utf8 };

// A written file larger than this, or a store that would grow past the
// second figure, is refused.
inline constexpr std::size_t MOD_FILE_WRITE_LIMIT = std::size_t{64} << 20;
inline constexpr std::size_t MOD_FILE_STORE_LIMIT = std::size_t{256} << 20;

inline constexpr std::string_view GAME_ROOT_FOLDER = "GameRoot";

// "<root>\" and the path's key: never the key of a Data file.
std::string game_root_key(std::string_view path);

// Each answers whether the file was stored; a refused path, a location the
// mod files may not write, a failed disk write or a file past the limits
// leave the store as it was.
bool write_data_text(ModFileState& state, std::string_view path, std::string_view text,
                     FileEncoding encoding = FileEncoding::latin1);
bool write_game_root_text(ModFileState& state, std::string_view path, std::string_view text,
                          FileEncoding encoding = FileEncoding::latin1);
bool write_game_root_bytes(ModFileState& state, std::string_view path, FileBytes bytes);
// Add the text at the end of a game-root or a Data file, after the
// separator when the file holds some text already; a missing file is made.
// On disk the bytes go at the end of the file in place, so an append costs
// what it adds; the path, the locations and the limits are those of a
// write. An append past a limit, or one that fails on disk, changes nothing.
Result<void> append_game_root_text(ModFileState& state, std::string_view path, std::string_view text,
                                   std::string_view separator = {}, FileEncoding encoding = FileEncoding::latin1);
Result<void> append_data_text(ModFileState& state, std::string_view path, std::string_view text,
                              std::string_view separator = {}, FileEncoding encoding = FileEncoding::latin1);

// A Data file as text: the store, the config folder, the roots (exact
// names), the host; ISO-8859-1 from disk.
std::optional<std::string> read_data_text(const ModFileState& state, std::string_view path);
// A game-root file: the store, the write folder's GameRoot, the game folder.
std::optional<std::string> read_game_root_text(const ModFileState& state, std::string_view path);
// The same as bytes; "data\..." also finds Data files.
std::optional<FileBytes> read_game_root_bytes(const ModFileState& state, std::string_view path);
// The bytes as UTF-8 without a byte-order mark, invalid sequences replaced.
std::optional<std::string> read_game_root_utf8(const ModFileState& state, std::string_view path);

struct GameRootFileInfo {
  std::uint64_t size = 0;
  std::optional<std::filesystem::path> location;
  friend bool operator==(const GameRootFileInfo&, const GameRootFileInfo&) = default;
};
std::optional<GameRootFileInfo> game_root_file_info(const ModFileState& state, std::string_view path);

// Bytes as UTF-8, each invalid sequence as U+FFFD.
std::string utf8_replacing_invalid(std::string_view bytes);

}  // namespace ziz::game
