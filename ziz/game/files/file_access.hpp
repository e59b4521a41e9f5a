#pragma once
// The file-access layer: where the side files that scripts and plugins name
// relative to the game's Data folder live. The settings are process-wide and
// start unset, so that every lookup finds nothing until a program sets roots.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ziz::game {

using FileBytes = std::vector<std::uint8_t>;

struct FileRoot {
  std::string path;
  std::uint8_t flag = 0;
};

struct FileSettings {
  std::uint32_t mode = 0;
  std::size_t disk_root_count = 0;
  std::vector<FileRoot> roots;  // the last one is the game's Data folder
  std::shared_ptr<const std::function<bool(std::string_view)>> host_has_file;
  std::shared_ptr<const std::function<std::optional<FileBytes>(std::string_view)>> host_read_file;
  std::shared_ptr<const std::function<std::vector<std::string>(std::string_view)>> host_list_folder;
};

// A copy of the settings, taken under their lock.
FileSettings file_settings();
void set_file_settings(FileSettings settings);

// The roots to search on disk, in order.
std::vector<FileRoot> search_roots(const FileSettings& settings);

// The root joined with a relative path; none for a path that begins with a
// separator, holds ':' or a "." or ".." piece.
std::optional<std::filesystem::path> check_relative_path(std::string_view root, std::string_view path);

// A file or folder below the root whose pieces match the path's without
// regard to ASCII case.
std::optional<std::filesystem::path> locate_in_root(std::string_view root, std::string_view path);

// The bytes of a Data file from the first root that has it.
std::optional<FileBytes> find_mod_file(std::string_view path);

// The ".ini" files directly in a folder, by their lower-cased names in
// order, as texts of one byte a character without a byte-order mark. A
// name found under an earlier root hides the same name under a later one.
std::vector<std::pair<std::string, std::string>> read_ini_files(std::string_view folder);

// Bytes as ISO-8859-1 text; a text without its leading byte-order mark.
std::string latin1_to_string(const FileBytes& bytes);
std::string strip_bom(std::string text);

}  // namespace ziz::game
