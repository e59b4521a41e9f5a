#pragma once
// What the importer asks of the system: whole files read and written (always
// in binary mode, through `std::filesystem::path`, so that names are wide on
// Windows), a folder's entries made durable, the console and the command
// line. A POSIX and a Windows implementation stand behind it; everything else
// (listing, renaming, removing folders) is `std::filesystem`.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ziz/base/result.hpp"

namespace kzr::dizaviriz {

// Paths and UTF-8 texts, whatever the system's narrow code page.
std::filesystem::path path_from_text(std::string_view utf8);
// The path as written, separators untouched; invalid sequences replaced.
std::string path_text(const std::filesystem::path& path);

// The system's text for an error code, as the player sees it.
std::string error_text(const std::error_code& ec);

// The whole file. The error is the system's text.
ziz::Result<std::string> read_file(const std::filesystem::path& path);

// Creates or replaces the file with `bytes` and flushes it to the disk
// before returning, so that a rename that follows never publishes a file
// whose bytes are not all there.
ziz::Result<void> write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Makes the creations, renames and removals of a folder's entries durable
// (POSIX: the folder is synced; Windows: the renames already are).
ziz::Result<void> sync_folder(const std::filesystem::path& path);

// An open file for reading in binary mode, owned by the caller.
ziz::Result<std::FILE*> open_for_reading(const std::filesystem::path& path);

// The program's arguments after its name, as UTF-8.
std::vector<std::string> command_line_args(int argc, char** argv);

// The output and error streams, one text at a time, flushed at once.
class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
};

Console& standard_console();

}  // namespace kzr::dizaviriz
