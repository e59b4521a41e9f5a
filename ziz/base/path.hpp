#pragma once
// Paths and UTF-8 text. Every path made from text goes through `path_of`:
// a narrow string would be read in the Windows ANSI code page there, so
// "Documents Ü" would name another folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ziz {

// The path that UTF-8 text names.
std::filesystem::path path_of(std::string_view utf8);

// A path as UTF-8 text; what does not decode becomes U+FFFD.
std::string path_text(const std::filesystem::path& p);

// The longest path text the system opens, in its own units (bytes on POSIX,
// UTF-16 units on Windows); no longer path, nor any longer prefix of it
// without "..", names a file.
std::size_t longest_opened_path();

// A path that names its own root or drive, as the system reads it when it
// opens it: on Windows its full path name, in which the system has folded
// "." and "..", joined runs of separators and dropped the trailing periods
// (and, at the end, spaces) that it drops from names, with a drive path
// behind "\\?\" or "\\.\" as the plain drive path. A path that depends on the
// caller's current folder, and any path elsewhere, as it stands.
std::filesystem::path system_full_path(const std::filesystem::path& path);

// Where an existing file or folder lies on disk, every link followed; on
// Windows also by its long names where a short name was given, and without
// the "\\?\" the system puts ahead of such a path. Nothing when the system
// cannot open it.
std::optional<std::filesystem::path> path_on_disk(const std::filesystem::path& path);

// A path grown one component at a time. The library's appending operator
// parses the whole path again on Windows, so a path of n components made
// with it costs n squared there; this keeps the text and makes the path
// once. A component is appended as `/=` would append a relative one.
class PathBuilder {
 public:
  explicit PathBuilder(const std::filesystem::path& base);
  void append(const std::filesystem::path& name);
  // The text so far, in the system's units.
  const std::filesystem::path::string_type& native() const { return text_; }
  std::filesystem::path path() const { return std::filesystem::path(text_); }

 private:
  std::filesystem::path::string_type text_;
  bool root_name_only_ = false;  // "C:" takes "x" as "C:x"
};

}  // namespace ziz
