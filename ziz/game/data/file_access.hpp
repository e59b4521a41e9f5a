#pragma once
// The file-access layer: where the loose files that scripts and plugins name
// relative to the game's Data folder live, and the path rules every reader
// and writer of them keeps. Paths come from mod scripts, so each one is
// checked here before any disk is touched: no leading separator, no drive or
// stream (':'), no "." or ".." piece, no NUL, and on Windows no device name
// and no piece that the system would trim to another name.
//
// The settings are process-wide and start unset: every lookup then finds
// nothing and nothing is written. A host installs them whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

using FileBytes = std::vector<std::uint8_t>;

struct ModFileState;

using ExistsHook = std::function<bool(std::string_view path)>;
using ReadHook = std::function<std::optional<FileBytes>(std::string_view path)>;
// Takes a folder key, gives the keys of the host's files below it, each
// beginning with the key and '\'.
using ListHook = std::function<std::vector<std::string>(std::string_view folder_key)>;

struct FileSettings {
  // Searched in order; the last is the game's Data folder and its parent the
  // game folder, neither of which is ever written.
  std::vector<std::filesystem::path> roots;
  // With the exists hook: paths with a folder part, and folder walks, search
  // only the first n roots and the last one.
  std::optional<std::size_t> folder_root_count;
  std::vector<std::string> archives;  // the host's loaded archive names
  std::optional<std::filesystem::path> config_folder;  // stands in for "config\"
  std::optional<std::filesystem::path> write_folder;   // without it nothing is written
  std::shared_ptr<const ExistsHook> exists_hook;
  std::shared_ptr<const ReadHook> read_hook;
  std::shared_ptr<const ListHook> list_hook;
};

// A copy of the installed settings (callbacks shared); the empty settings
// when none are installed.
FileSettings file_settings();
// Replaces the whole record at once.
void set_file_settings(FileSettings settings);

// ---- path rules -------------------------------------------------------------------

// The key of a game path: '/' as '\', leading '\' dropped, A to Z lowered.
std::string backslash_path(std::string_view path);

// The root joined with a script's relative path piece by piece; nothing for
// a refused path. An empty path gives the root.
std::optional<std::filesystem::path> check_relative_path(const std::filesystem::path& root, std::string_view path);

// The existing folder or file the path names below the root, each piece
// tried exactly first, then matched without ASCII case in listing order.
std::optional<std::filesystem::path> find_folder_ignoring_case(const std::filesystem::path& root, std::string_view path);
std::optional<std::filesystem::path> find_file_ignoring_case(const std::filesystem::path& root, std::string_view path);

// A file or folder below the root, each piece tried exactly, then without
// ASCII case.
std::optional<std::filesystem::path> locate_in_root(const std::filesystem::path& root, std::string_view path);

// The look-ups without case keep each folder's names, listed again when the
// folder's last-write time moves. A writer of this layer tells them what it
// made or removed, so that its own changes cost no listing.
void note_entry_made(const std::filesystem::path& path);
void note_entry_removed(const std::filesystem::path& path);

// Whether the mod-file commands may create, write or remove the path: it
// lies below the write folder (links resolved), outside the game's user
// folders and outside the game folder (the last root's parent). A root that
// cannot be compared refuses; so do unset settings.
bool may_write_path(const std::filesystem::path& path);

// ---- roots ------------------------------------------------------------------------

// The roots searched for paths with a folder part and for folder walks.
std::vector<std::filesystem::path> search_roots(const FileSettings& settings);
// Every root for a bare file name, else `search_roots`.
std::vector<std::filesystem::path> roots_for_path(const FileSettings& settings, std::string_view path);
bool has_host_file_hook(const FileSettings& settings);

std::optional<std::filesystem::path> last_root();
std::vector<std::string> loaded_archive_names();

// ---- reading through the roots and the host ---------------------------------------

// Files larger than this are not read whole: they count as unreadable.
inline constexpr std::uintmax_t MOD_FILE_READ_LIMIT = std::uintmax_t{256} << 20;

// The whole file (a plain file after links), or nothing.
std::optional<FileBytes> read_file_bytes(const std::filesystem::path& path);

// Whether the host or a root has the file.
bool mod_file_exists(std::string_view path);
// The read hook's bytes, or nothing.
std::optional<FileBytes> host_read_file(std::string_view path);
// The host's files below a folder, relative to it.
std::vector<std::string> host_folder_listing(const FileSettings& settings, std::string_view folder);

// A Data file's bytes from the first root whose `locate_in_root` reads.
std::optional<FileBytes> find_mod_file(std::string_view path);
// The same, else the read hook's copy.
std::optional<FileBytes> find_mod_file_or_host(std::string_view path);
// A Data file's bytes by `find_file_ignoring_case` in each root, else the
// host's copy when the exists hook says it has one.
std::optional<FileBytes> read_mod_file(std::string_view path);

// Whether the bytes hold the text stored as its 32-bit little-endian length
// and its bytes (how NIF files keep strings).
bool contains_prefixed_string(std::span<const std::uint8_t> bytes, std::string_view text);

// ---- folders ----------------------------------------------------------------------

// Folder walks stop descending this deep below their folder.
inline constexpr std::size_t FOLDER_WALK_DEPTH_LIMIT = 64;

// Every file of a Data folder across the roots and the host, as relative
// names ('\' between levels, case as found), each once, sorted without ASCII
// case. Earlier roots win over later ones.
std::vector<std::string> walk_mod_folder(std::string_view folder, bool recursive);

struct IniFile {
  std::string name;  // as found
  std::string text;  // ISO-8859-1 decoded, byte-order mark removed
  friend bool operator==(const IniFile&, const IniFile&) = default;
};

// The ".ini" files directly in a Data folder, below the given roots.
std::vector<IniFile> read_ini_files_on_disk(std::span<const std::filesystem::path> roots, std::string_view folder);
// The same across the search roots and the host, sorted without ASCII case.
std::vector<IniFile> read_ini_files(std::string_view folder);
// `read_ini_files` with the INI files written into the folder in this game
// in place of those of the same name.
std::vector<IniFile> ini_files_with_written(const ModFileState& state, std::string_view folder);

// ---- texts ------------------------------------------------------------------------

// Bytes read as ISO-8859-1, written as UTF-8.
std::string latin1_to_string(std::span<const std::uint8_t> bytes);
// The reverse for the files that are kept in ISO-8859-1: characters up to
// U+00FF as one byte, others as their UTF-8 bytes, stray bytes as they are.
FileBytes string_to_latin1(std::string_view text);
// The text without one leading byte-order mark, raw or read as ISO-8859-1.
std::string strip_bom(std::string text);

// An argument as text: a number in its shortest form, a string copied;
// nothing past the end, for a reference or an array.
std::optional<std::string> arg_text(std::span<const script::ScriptValue> args, std::size_t index);
// A value as the mod files write it: whole numbers below 10^15 as integers,
// references as eight hexadecimal digits, arrays as the empty text.
std::string value_text(const script::ScriptValue& value);

}  // namespace ziz::game
