#pragma once
// Refuses paths inside the PC game's own user folders (its saves and INI
// files under "My Games", its local application data), so that the mod-file
// commands that scripts drive never touch them.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/save/known_folders.hpp"

namespace ziz::save {

struct FolderRefusal {
  std::filesystem::path path;  // as given
  std::string reason;
  friend bool operator==(const FolderRefusal&, const FolderRefusal&) = default;
};

// The guarded folders in the order they are tested: Documents/My Games/
// FalloutNV, then LocalAppData/FalloutNV; a known folder that is absent is
// skipped.
std::vector<std::filesystem::path> game_user_folders(const KnownFolders& folders);

// The text two paths are compared by: absolute, the longest existing leading
// part resolved by the file system and the rest appended, "." and ".."
// folded, '/' separated, no trailing '/', Unicode lower case. Without a
// current folder a relative path stays relative. A NUL character ends the
// path, as it does for the system calls that open it.
std::string path_comparison_key(const std::filesystem::path& path,
                                const std::optional<std::filesystem::path>& current_folder);

// Whether a path's key lies in a folder's key: equal to it, or below it at
// a whole component ("d:/game/data" holds "d:/game/data/x", not
// "d:/game/datax"). The empty key is the file system's root and holds all.
bool key_inside(std::string_view key, std::string_view folder_key);

// Nothing when the path may be used; a refusal naming the first guarded
// folder it lies in otherwise.
[[nodiscard]] std::expected<void, FolderRefusal> check_outside_game_folders(
    const std::filesystem::path& path, const KnownFolders& folders,
    const std::optional<std::filesystem::path>& current_folder);

// The same against the running user's folders and the process's current
// folder.
[[nodiscard]] std::expected<void, FolderRefusal> check_outside_game_folders(const std::filesystem::path& path);

}  // namespace ziz::save
