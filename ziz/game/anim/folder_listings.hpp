#pragma once
// One folder below the game root as the side-file readers see it: what the
// file-access roots hold there, then what the host lists. Neither descends
// into subfolders; names that differ only in ASCII case are one entry.

#include <string>
#include <string_view>
#include <vector>

namespace ziz::game {

struct FolderFile {
  std::string name;  // as found
  std::string path;  // the file on disk, or the folder, '\' and the name for the host's
  bool from_host = false;
  friend bool operator==(const FolderFile&, const FolderFile&) = default;
};

// The folder's plain files; the host's names only when the host's layer
// stands in for some of the roots.
std::vector<FolderFile> list_folder_files(std::string_view folder);
// Every entry of the folder, files and subfolders, then the host's names.
std::vector<std::string> list_folder_names(std::string_view folder);

}  // namespace ziz::game
