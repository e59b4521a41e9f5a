#pragma once
// Paths and UTF-8 text. Every path made from text goes through `path_of`:
// a narrow string would be read in the Windows ANSI code page there, so
// "Documents Ü" would name another folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace ziz {

// The path that UTF-8 text names.
std::filesystem::path path_of(std::string_view utf8);

// A path as UTF-8 text; what does not decode becomes U+FFFD.
std::string path_text(const std::filesystem::path& p);

}  // namespace ziz
