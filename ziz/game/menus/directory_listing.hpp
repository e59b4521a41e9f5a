#pragma once
// The names a folder listing of the Data folders gives a script: a path
// whose last part holds '*' or '?' lists the folder's files that match it,
// any other path gives itself when it names a file or a folder with files.

#include <string>
#include <string_view>
#include <vector>

namespace ziz::game {

// `path` is relative to the Data folders with '\' between its parts; an
// empty path or one ending in '\' gives nothing. Matches are sorted by
// their bytes and given with their folder in front.
std::vector<std::string> directory_file_names(std::string_view path);

}  // namespace ziz::game
