#pragma once
// The files of a folder pattern for GetDirectoryFiles: "folder\name" with
// '?' and '*' in the name, matched by characters ignoring ASCII case.

#include <string>
#include <string_view>
#include <vector>

namespace ziz::game {

// The pattern uses '\' only. "{folder}\{entry}" for each entry that matches,
// "." and ".." among them, sorted by the lower-cased text; a name without
// wildcards gives the whole text back when that file or a non-empty folder
// exists.
std::vector<std::string> directory_files(std::string_view pattern);

}  // namespace ziz::game
